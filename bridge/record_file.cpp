// The POSIX form of a record file (the Windows build keeps its records in named page-file mappings).
#include "bridge/record_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "bridge/launch.h"

namespace {

bool lockFile(int fd, int operation) {
    while (::flock(fd, operation) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

bool writeZeros(int fd, int64_t size) {
    const std::vector<char> zeros(1 << 20, 0);
    for (int64_t done = 0; done < size;) {
        const size_t chunk = static_cast<size_t>(std::min<int64_t>(size - done, static_cast<int64_t>(zeros.size())));
        const ssize_t n = ::pwrite(fd, zeros.data(), chunk, done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// Every byte of the record reads as zero afterwards; the file is never shorter than size meanwhile.
bool zeroFill(int fd, int64_t size, int64_t foundSize) {
    // Bytes past the record belong to no mapping: cutting them off is safe.
    if (foundSize > size && ::ftruncate(fd, size) != 0) return false;
    const int64_t filled = std::min(size, foundSize);
    if (filled <= 0) return true;
#ifdef FALLOC_FL_PUNCH_HOLE
    // Dropping the blocks is instant; writing zeros is the way on file systems that cannot.
    if (::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, filled) == 0) return true;
#endif
    return writeZeros(fd, filled);
}

}  // namespace

bool lockShared(int fd) {
    return lockFile(fd, LOCK_SH);
}

const char* prepareRecordFile(int fd, int64_t size, int64_t foundSize) {
    const bool alone = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (!alone && !lockShared(fd)) return "Could not lock file:";
    if (alone && !find_pids(kApplicationProcessName) && !zeroFill(fd, size, foundSize)) {
        return "Could not empty file:";
    }
    // A sparse file would take its blocks only when the mapping is written, and a full disk would
    // then end the process (SIGBUS).
    if (::posix_fallocate(fd, 0, size) != 0) return "Could not reserve space on disk for file:";
    if (alone && !lockShared(fd)) return "Could not lock file:";
    return nullptr;
}
