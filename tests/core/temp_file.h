// A file in the temporary folder with given contents, removed when the object goes.
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

class TempFile {
public:
    explicit TempFile(const std::string& contents, const std::string& extension = ".cube")
    {
        // The process id and this shared counter keep names distinct across objects and across
        // concurrent test processes.
        static std::atomic<int> counter{0};
        path_ = (std::filesystem::temp_directory_path() /
                 ("kolvane_core_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + extension))
                    .string();
        // The temporary stream closes at the end of this statement, so the file is written in full
        // before the constructor returns.
        std::ofstream(path_, std::ios::binary) << contents;
    }
    ~TempFile()
    {
        // Removal errors are ignored, so the destructor never throws.
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};
