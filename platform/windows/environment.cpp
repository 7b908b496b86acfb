// The Windows form of the environment: the process's own block through the wide call, so a value
// set by the host after this DLL loaded is seen, and a value outside the ANSI code page survives.
#include "online/environment.h"

#include <windows.h>

#include "platform/windows/text_conversion.h"

std::optional<std::string> environmentText(const char* name) {
    const std::wstring wideName = utf8ToWide(name);
    SetLastError(ERROR_SUCCESS);
    const DWORD needed = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (needed == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();  // set, and empty
    }
    std::wstring value(needed, L'\0');
    const DWORD written = GetEnvironmentVariableW(wideName.c_str(), value.data(), needed);
    if (written == 0 || written >= needed) return std::string();  // changed in between: read as empty
    value.resize(written);
    return wideToUtf8(value);
}
