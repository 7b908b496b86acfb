// LoadLibraryW by the UTF-16 form of the path.
#include <windows.h>

#include "host/standin/library.h"
#include "platform/windows/text_conversion.h"

namespace standin {

void* openLibrary(const std::string& path, std::string& why) {
    HMODULE library = LoadLibraryW(utf8ToWide(path).c_str());
    if (!library) why = "system error " + std::to_string(GetLastError());
    return reinterpret_cast<void*>(library);
}

void* librarySymbol(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void closeLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

}  // namespace standin
