// "Choose LUT File" and the folder chooser on Windows: the host's dialog hooks answer when
// installed, otherwise the system dialogs. Paths come back as UTF-8 (malloc'd, as the callers
// free them).
#include <windows.h>

#include <commdlg.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/linux/hooks_state.h"
#include "platform/nfd.h"
#include "platform/windows/folder_picker.h"
#include "platform/windows/text_conversion.h"

namespace {

nfdresult_t handOver(const std::string& path, nfdchar_t** outPath) {
    if (path.empty()) return NFD_CANCEL;
    *outPath = static_cast<nfdchar_t*>(std::malloc(path.size() + 1));
    if (*outPath == nullptr) return NFD_ERROR;
    std::memcpy(*outPath, path.c_str(), path.size() + 1);
    return NFD_OKAY;
}

}  // namespace

extern "C" nfdresult_t NFD_OpenDialog(const nfdchar_t* filterList, const nfdchar_t* defaultPath,
                                      nfdchar_t** outPath) {
    *outPath = nullptr;
    KolvaneDialogHooks hooks;
    if (platform::currentDialogHooks(&hooks) && hooks.openDialog)
        return static_cast<nfdresult_t>(hooks.openDialog(hooks.ctx, filterList, defaultPath, outPath));

    // The system dialog has its own fixed filter for both LUT kinds.
    wchar_t file[1024] = {};
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = GetForegroundWindow();
    dialog.lpstrFilter = L"Cube (*.cube, *.3dl)\0*.cube;*.3dl\0";
    dialog.lpstrFile = file;
    dialog.nMaxFile = 1024;
    dialog.lpstrTitle = L"Select a Cube!";
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_DONTADDTORECENT;
    if (!GetOpenFileNameW(&dialog)) return NFD_CANCEL;
    return handOver(wideToUtf8(file), outPath);
}

extern "C" nfdresult_t NFD_PickFolder(const nfdchar_t* defaultPath, nfdchar_t** outPath) {
    *outPath = nullptr;
    KolvaneDialogHooks hooks;
    if (platform::currentDialogHooks(&hooks) && hooks.pickFolder)
        return static_cast<nfdresult_t>(hooks.pickFolder(hooks.ctx, defaultPath, outPath));
    return handOver(browseForFolder(GetForegroundWindow(), defaultPath ? defaultPath : ""), outPath);
}
