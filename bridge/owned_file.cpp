/*
 * Holds descriptors that close themselves, and opens files only after checking the file that was
 * opened. openOwnedFile demands a regular file this user owns, openRegularFile accepts any regular
 * file, and both clear non-blocking once the checks pass.
 */
#include "bridge/owned_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        if (fd >= 0) ::close(fd);
        // Taking other's descriptor through release leaves other at -1, so its destructor closes
        // nothing.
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

namespace {

// Opens without blocking on a planted FIFO; the caller's checks refuse it right after.
UniqueFd openNonBlocking(const std::string& path, int flags) {
    return UniqueFd(::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600));
}

bool clearNonBlocking(int fd) {
    int fileFlags = ::fcntl(fd, F_GETFL);
    return fileFlags != -1 && ::fcntl(fd, F_SETFL, fileFlags & ~O_NONBLOCK) != -1;
}

}  // namespace

UniqueFd openOwnedFile(const std::string& path, int flags, bool create) {
    UniqueFd file = openNonBlocking(path, flags | O_NOFOLLOW | (create ? O_CREAT : 0));
    if (!file.valid()) return file;
    struct stat info {};
    // fstat checks the file that was actually opened, not whatever the path names now.
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        return UniqueFd();
    }
    if ((flags & O_ACCMODE) != O_RDONLY) {
        // Writing demands a single link, so the bytes cannot also land in a file reached by
        // another name. Any mode other than 0600 is narrowed to 0600.
        if (info.st_nlink != 1) return UniqueFd();
        if ((info.st_mode & 07777) != 0600 && ::fchmod(file.get(), 0600) != 0) return UniqueFd();
    }
    if (!clearNonBlocking(file.get())) return UniqueFd();
    return file;
}

UniqueFd openRegularFile(const std::string& path) {
    UniqueFd file = openNonBlocking(path, O_RDONLY);
    if (!file.valid()) return file;
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || !clearNonBlocking(file.get())) {
        return UniqueFd();
    }
    return file;
}
