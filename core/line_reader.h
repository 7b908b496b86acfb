// Reads a text file line by line into views, without allocating per line.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class LineReader {
public:
    explicit LineReader(const std::string& path);

    bool isOpen() const { return file != nullptr; }

    // The next line without its line feed; false at the end of the file. The view stays valid
    // until the next call. A last line without a line feed still counts, an empty one does not.
    bool next(std::string_view& line);

private:
    bool refill();

    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, FileCloser> file;
    std::vector<char> buffer;
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string carry;  // a line that spans two buffer fills
};
