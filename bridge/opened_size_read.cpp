// Reading an open file up to the size it had: plain descriptor calls, the same in both builds.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "bridge/owned_file.h"

bool readToOpenedSize(int fd, std::string& bytes) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return false;
    const off_t position = ::lseek(fd, 0, SEEK_CUR);
    const off_t left = info.st_size - (position > 0 ? position : 0);
    if (left <= 0) return true;
    const size_t start = bytes.size();
    bytes.resize(start + static_cast<size_t>(left));
    size_t done = 0;
    bool ok = true;
    while (done < static_cast<size_t>(left)) {
        ssize_t n = ::read(fd, &bytes[start + done], static_cast<size_t>(left) - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    bytes.resize(start + done);
    return ok;
}
