// The two calls of the native file dialog that the effect uses, with that library's result values.
// Each platform folder implements them; the Linux layer shows GTK 3 choosers.
#pragma once

extern "C" {

typedef char nfdchar_t;

typedef enum {
    NFD_ERROR = 0,   // no dialog could be shown, or it failed
    NFD_OKAY = 1,    // the user chose; *outPath holds the path
    NFD_CANCEL = 2,  // the user closed the dialog without a choice
} nfdresult_t;

// Asks for one existing file. filterList: groups separated by ';', extensions within a group by
// ',' (for instance "3dl;cube;"); null or empty shows every file. defaultPath may be null.
// On NFD_OKAY *outPath is a malloc'd UTF-8 path that the caller releases with free().
nfdresult_t NFD_OpenDialog(const nfdchar_t* filterList, const nfdchar_t* defaultPath, nfdchar_t** outPath);

// Asks for one folder; the same conventions.
nfdresult_t NFD_PickFolder(const nfdchar_t* defaultPath, nfdchar_t** outPath);
}
