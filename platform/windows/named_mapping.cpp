// The shared records on Windows: named file-mapping objects backed by the paging file, under the
// record's name unchanged, so the desktop application opens the same object. A mapping that
// already exists keeps its contents (a LUT the application left waiting stays). A record that
// cannot be made writes the system's error number to the standard error stream and stays
// unmapped: the host process goes on, and the exchange reports itself unavailable.
#include <windows.h>

#include <iostream>

#include "bridge/shared_records.h"

template <typename T>
MemoryMappingFile<T>::MemoryMappingFile(const std::string& name, int32_t size, bool create, bool noLock)
    : filePath(name), mappedSize(size), noLock(noLock) {
    if (size < 1 || static_cast<size_t>(size) < sizeof(T)) {
        fail("Record size too small for mapping:");
        return;
    }
    open(create);
}

template <typename T>
MemoryMappingFile<T>::~MemoryMappingFile() {
    cleanup();
}

template <typename T>
bool MemoryMappingFile<T>::open(bool create) {
    const DWORD protection = create ? PAGE_READWRITE : PAGE_READONLY;
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, protection, 0,
                                        static_cast<DWORD>(mappedSize), filePath.c_str());
    if (mapping == nullptr) return fail(std::to_string(GetLastError()));
    mappingHandle = mapping;
    // An existing, smaller object of this name cannot give a view of the record's size.
    void* view = MapViewOfFile(mapping, create ? FILE_MAP_ALL_ACCESS : FILE_MAP_READ, 0, 0,
                               static_cast<SIZE_T>(mappedSize));
    if (view == nullptr) return fail(std::to_string(GetLastError()));
    mappedData = static_cast<T*>(view);
    return true;
}

template <typename T>
bool MemoryMappingFile<T>::fail(const std::string& what) {
    std::cerr << what << std::endl;
    cleanup();
    return false;
}

template <typename T>
void MemoryMappingFile<T>::cleanup() {
    if (mappedData != nullptr) {
        UnmapViewOfFile(mappedData);
        mappedData = nullptr;
    }
    if (mappingHandle != nullptr) {
        CloseHandle(mappingHandle);
        mappingHandle = nullptr;
    }
}

template class MemoryMappingFile<ImageMapping>;
template class MemoryMappingFile<LutMapping>;
