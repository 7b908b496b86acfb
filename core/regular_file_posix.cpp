#include "core/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int openRegularFile(const std::string& path, unsigned long long& size)
{
    // Checked before opening, so that no device is ever opened (opening some has side effects),
    // and again on the descriptor, since the path may have been swapped in between. O_NONBLOCK
    // keeps a FIFO swapped in at that moment from blocking the open.
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
        ::close(fd);
        return -1;
    }
    size = static_cast<unsigned long long>(info.st_size);
    return fd;
}
