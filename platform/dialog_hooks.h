// Test seam of the platform dialogs. The plug-in exports KolvaneSetDialogHooks so that a host
// (the stand-in host, the tests) can answer message boxes and file choosers instead of a person.
// Without hooks the real dialogs of the platform layer are shown.
#pragma once

extern "C" {

struct KolvaneDialogHooks {
    void* ctx;
    // A message box: returns the selection (0 OK, 1 Cancel, 2 Yes, 3 No, 4 None).
    int (*messageBox)(void* ctx, const char* title, const char* message, int style, int buttons);
    // File and folder choosers: return 1 for a choice (*outPath = malloc'd UTF-8 path the caller
    // frees), 2 for cancel, 0 for an error.
    int (*openDialog)(void* ctx, const char* filterList, const char* defaultPath, char** outPath);
    int (*pickFolder)(void* ctx, const char* defaultPath, char** outPath);
};

// Installs (a copy of) the hooks; null restores the real dialogs.
typedef void (*KolvaneSetDialogHooksFunc)(const KolvaneDialogHooks* hooks);
__attribute__((visibility("default"))) void KolvaneSetDialogHooks(const KolvaneDialogHooks* hooks);
}
