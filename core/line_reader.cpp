#include "core/line_reader.h"

#include <cstring>

#include "core/text_file.h"

namespace {
constexpr std::size_t kBufferSize = 1 << 16;
}

LineReader::LineReader(const std::string& path) : file(openTextFile(path))
{
    if (file) buffer.resize(kBufferSize);
}

bool LineReader::refill()
{
    begin = 0;
    end = file ? std::fread(buffer.data(), 1, buffer.size(), file.get()) : 0;
    return end > 0;
}

bool LineReader::next(std::string_view& line)
{
    carry.clear();
    for (;;) {
        if (begin == end && !refill()) {
            if (carry.empty()) return false;
            line = carry;
            return true;
        }
        const char* start = buffer.data() + begin;
        const void* feed = std::memchr(start, '\n', end - begin);
        if (feed == nullptr) {
            carry.append(start, end - begin);
            begin = end;
            continue;
        }
        const std::size_t length = static_cast<const char*>(feed) - start;
        begin += length + 1;
        if (carry.empty()) {
            line = std::string_view(start, length);
        } else {
            carry.append(start, length);
            line = carry;
        }
        return true;
    }
}
