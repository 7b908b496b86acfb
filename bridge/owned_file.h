// Files of the shared temporary folder that only this user may own: the shared records and the
// preset file handed to the desktop application.
#pragma once

#include <string>

// An open file descriptor, closed when the object goes.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    ~UniqueFd();
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd; }
    bool valid() const { return fd >= 0; }
    int release();

private:
    int fd = -1;
};

// Opens path with flags (O_RDONLY, O_WRONLY or O_RDWR), never through a symbolic link. With create
// a missing file is made with mode 0600. A file that is not a regular file owned by this user is
// refused. A file opened for writing must have no second name (a hard link would carry what is
// written elsewhere) and is made private to the user (0600) if it was not. Returns an invalid
// descriptor on any failure.
UniqueFd openOwnedFile(const std::string& path, int flags, bool create);

// Opens path for reading when it is a regular file (following links), without ever blocking on a
// FIFO or a device. Invalid on any failure.
UniqueFd openRegularFile(const std::string& path);

// Reads an open file from its current position, never past the size it had when this was called:
// a file that grows while it is read (or a device) never makes the read go on. False on a read
// error; what was read is kept.
bool readToOpenedSize(int fd, std::string& bytes);
