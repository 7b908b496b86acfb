// The Windows temporary folder: TEMP and one backslash; without TEMP the system's own temporary
// folder (which already ends in a backslash).
#include "bridge/temp_folder.h"

#include <windows.h>

#include <cstdlib>

#include "platform/windows/text_conversion.h"

std::string temporaryFolder() {
    if (const char* temp = std::getenv("TEMP"); temp != nullptr && *temp != '\0') return std::string(temp) + "\\";
    wchar_t buffer[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
    if (n == 0 || n > MAX_PATH) return ".\\";
    return wideToUtf8(std::wstring(buffer, n));
}
