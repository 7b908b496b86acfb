#include "bridge/owned_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        if (fd >= 0) ::close(fd);
        fd = other.release();
    }
    return *this;
}

UniqueFd::~UniqueFd() {
    if (fd >= 0) ::close(fd);
}

int UniqueFd::release() {
    int taken = fd;
    fd = -1;
    return taken;
}

UniqueFd openOwnedFile(const std::string& path, int flags, bool create) {
    int openFlags = flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
    if (create) openFlags |= O_CREAT;
    // Never block on a planted FIFO: the check below refuses it right after.
    UniqueFd file(::open(path.c_str(), openFlags | O_NONBLOCK, 0600));
    if (!file.valid()) return file;
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        return UniqueFd();
    }
    int fileFlags = ::fcntl(file.get(), F_GETFL);
    if (fileFlags == -1 || ::fcntl(file.get(), F_SETFL, fileFlags & ~O_NONBLOCK) == -1) return UniqueFd();
    return file;
}
