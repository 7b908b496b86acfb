#include <windows.h>

#include "host/fxhost/plugin_path.h"
#include "platform/windows/text_conversion.h"

namespace fxhost {

std::string defaultPluginPath() {
    wchar_t self[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (n == 0 || n == MAX_PATH) return "KolvanePlugin.dll";
    std::wstring path(self, n);
    path.erase(path.find_last_of(L"\\/"));                // the program's folder, bin
    path.erase(path.find_last_of(L"\\/") + 1);            // the build folder
    return wideToUtf8(path + L"lib\\KolvanePlugin.dll");
}

}  // namespace fxhost
