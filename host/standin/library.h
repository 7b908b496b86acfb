// Loading a shared library and finding its symbols: each platform's own loader.
#pragma once

#include <string>

namespace standin {

// The loaded library, or null with the system's reason in why.
void* openLibrary(const std::string& path, std::string& why);
void* librarySymbol(void* library, const char* name);
void closeLibrary(void* library);

}  // namespace standin
