// Reads text line by line into views, from a file or from text in memory, without allocating per
// line. Files come from outside (shared folders, downloads), so the reader is defensive: it opens
// regular files only and never reads more than the file held when it was opened.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class LineReader {
public:
    // Longest line handed out; the rest of a longer line is skipped. No line of either LUT format
    // comes near it, and it keeps a file made of one huge line from costing its size in memory.
    static constexpr std::size_t kMaxLineLength = std::size_t(1) << 20;

    // Opens path (following links) when it names a regular file; anything else (missing, a
    // folder, a FIFO, a device) leaves the reader not open. Reads stop at the size the file had
    // when it was opened, so a file that keeps growing cannot keep the reader going.
    explicit LineReader(const std::string& path);
    // Reads the lines of text held in memory; the text is not copied and must outlive the reader.
    explicit LineReader(std::string_view text);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    bool isOpen() const { return open; }

    // The next line without its line feed, cut to kMaxLineLength; false at the end. The view
    // stays valid until the next call. A last line without a line feed still counts, an empty one
    // does not.
    bool next(std::string_view& line);

    // Back to the first line, of the same file and within the same size; false when the file can
    // no longer be read from its start.
    bool rewind();

private:
    bool refill();

    bool open = false;
    int fd = -1;                        // -1 when reading from memory
    unsigned long long fileSize = 0;    // bytes the file held when opened
    unsigned long long unread = 0;      // of those, bytes not yet read
    std::vector<char> buffer;           // file mode: the last bytes read
    std::string_view chunk;             // the bytes being split into lines
    std::string_view text;              // memory mode: the whole text
    std::size_t begin = 0;              // first byte of chunk not yet handed out
    std::string carry;                  // a line that spans two buffer fills (cut to the limit)
};
