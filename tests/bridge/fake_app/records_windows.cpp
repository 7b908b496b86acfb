// The records are named mappings of the paging file; presets go to TEMP.
#include <windows.h>

#include <cstdlib>

#include "tests/bridge/fake_app/records.h"

std::string tempFolder() {
    const char* value = std::getenv("TEMP");
    return std::string(value ? value : ".") + "\\";
}

unsigned char* mapRecord(const std::string& name, size_t size) {
    HANDLE mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, name.c_str());
    if (mapping == nullptr) return nullptr;
    // The view keeps the object alive for the rest of this short-lived process.
    return static_cast<unsigned char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, size));
}
