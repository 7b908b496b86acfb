#include "core/line_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "core/regular_file.h"

namespace {
constexpr std::size_t kBufferSize = 1 << 16;
}

LineReader::LineReader(const std::string& path)
{
    buffer.resize(kBufferSize);  // before opening: nothing to release if this throws
    fd = openRegularFile(path, fileSize);
    open = fd >= 0;
    unread = fileSize;
}

LineReader::LineReader(std::string_view memory) : open(true), chunk(memory), text(memory) {}

LineReader::~LineReader()
{
    if (fd >= 0) ::close(fd);
}

bool LineReader::refill()
{
    if (fd < 0 || unread == 0) return false;
    const std::size_t want = static_cast<std::size_t>(std::min<unsigned long long>(buffer.size(), unread));
    ssize_t got;
    do {
        got = ::read(fd, buffer.data(), want);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {  // a read error, or the file shrank since it was opened
        unread = 0;
        return false;
    }
    unread -= static_cast<unsigned long long>(got);
    chunk = std::string_view(buffer.data(), static_cast<std::size_t>(got));
    begin = 0;
    return true;
}

bool LineReader::next(std::string_view& line)
{
    carry.clear();
    bool spanning = false;  // part of the line came from an earlier fill
    auto keep = [this](std::string_view part) {
        if (carry.size() < kMaxLineLength) carry.append(part.substr(0, kMaxLineLength - carry.size()));
    };
    for (;;) {
        if (begin == chunk.size() && !refill()) {
            if (!spanning) return false;
            line = carry;
            return true;
        }
        const std::string_view rest = chunk.substr(begin);
        const void* feed = std::memchr(rest.data(), '\n', rest.size());
        if (feed == nullptr) {
            keep(rest);
            begin = chunk.size();
            spanning = true;
            continue;
        }
        const std::size_t length = static_cast<std::size_t>(static_cast<const char*>(feed) - rest.data());
        begin += length + 1;
        if (!spanning) {
            line = rest.substr(0, std::min(length, kMaxLineLength));
        } else {
            keep(rest.substr(0, length));
            line = carry;
        }
        return true;
    }
}

bool LineReader::rewind()
{
    carry.clear();
    begin = 0;
    if (fd < 0) {
        chunk = text;
        return open;
    }
    chunk = std::string_view();
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        unread = 0;
        return false;
    }
    unread = fileSize;
    return true;
}
