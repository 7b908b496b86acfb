#include "bridge/shared_records.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>

#include "bridge/owned_file.h"
#include "bridge/record_file.h"
#include "bridge/temp_folder.h"

template <typename T>
MemoryMappingFile<T>::MemoryMappingFile(const std::string& name, int32_t size, bool create, bool noLock)
    : filePath(temporaryFolder() + name), mappedSize(size), noLock(noLock) {
    if (size < 1 || static_cast<size_t>(size) < sizeof(T)) {
        fail("Record size too small for file:");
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
    UniqueFd file = openOwnedFile(filePath, create ? O_RDWR : O_RDONLY, create);
    if (!file.valid()) return fail("Could not open file:");
    fileDescriptor = file.release();

    struct stat info {};
    if (::fstat(fileDescriptor, &info) == -1) return fail("Could not fstat file:");
    fileSize = info.st_size;

    if (create) {
        if (const char* failure = prepareRecordFile(fileDescriptor, mappedSize, fileSize)) return fail(failure);
    } else {
        // Without create the file is only read: it is neither emptied nor stretched, and reading a
        // page past the end of a shorter file would end the process.
        if (!lockShared(fileDescriptor)) return fail("Could not lock file:");
        if (fileSize < mappedSize) return fail("File is shorter than the record:");
    }

    void* view = ::mmap(nullptr, static_cast<size_t>(mappedSize), create ? PROT_READ | PROT_WRITE : PROT_READ,
                        MAP_SHARED, fileDescriptor, 0);
    if (view == MAP_FAILED) return fail("Error mapping file to buffer:");
    mappedData = static_cast<T*>(view);

    if (!noLock && ::madvise(view, static_cast<size_t>(mappedSize), MADV_RANDOM) != 0 &&
        ::mlock(view, static_cast<size_t>(mappedSize)) != 0) {
        return fail("Error in madvise or mlock:");
    }
    return true;
}

template <typename T>
bool MemoryMappingFile<T>::fail(const std::string& what) {
    std::cerr << "MemoryMappingFile fail! " << what << filePath << std::endl;
    cleanup();
    return false;
}

template <typename T>
void MemoryMappingFile<T>::cleanup() {
    if (mappedData != nullptr) {
        // Unlocking a range that was only advised is harmless; a failure leaves nothing to undo.
        if (!noLock && ::munlock(mappedData, static_cast<size_t>(mappedSize)) != 0) {
            std::cerr << "MemoryMappingFile fail! ERROR in munlock" << std::endl;
        }
        if (::munmap(mappedData, static_cast<size_t>(mappedSize)) != 0) {
            std::cerr << "MemoryMappingFile fail! ERROR in munmap" << std::endl;
        }
        mappedData = nullptr;
    }
    if (fileDescriptor != -1) {
        ::close(fileDescriptor);
        fileDescriptor = -1;
    }
}

template class MemoryMappingFile<ImageMapping>;
template class MemoryMappingFile<LutMapping>;
