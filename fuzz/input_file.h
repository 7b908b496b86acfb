// The file readers take paths: each fuzz input is written to one temporary file per process.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

class FuzzInputFile {
public:
    explicit FuzzInputFile(const char* extension)
        : path_("/tmp/kolvane_fuzz_" + std::to_string(getpid()) + extension)
    {
    }
    ~FuzzInputFile() { std::remove(path_.c_str()); }

    // Replaces the file's contents; false when it cannot be written.
    bool write(const uint8_t* data, size_t size)
    {
        std::FILE* f = std::fopen(path_.c_str(), "wb");
        if (f == nullptr) return false;
        const bool complete = size == 0 || std::fwrite(data, 1, size, f) == size;
        return std::fclose(f) == 0 && complete;
    }

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A declared size may reach the largest table (8.5 GB of zeroed, mostly untouched memory); the
// default allocation limit of the fuzzer (its RSS limit) would report that as a failure.
inline void raiseAllocationLimit(int* argc, char*** argv)
{
    static std::vector<char*> args;
    static char limit[] = "-malloc_limit_mb=16384";
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + 1, limit);  // before user flags, so a flag given later still wins
    args.push_back(nullptr);
    *argc += 1;
    *argv = args.data();
}
