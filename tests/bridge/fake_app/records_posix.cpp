// The records are files of TMPDIR (or /tmp).
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/bridge/fake_app/records.h"

// Trailing slashes are trimmed before one is added back, so TMPDIR "/a//" gives "/a/" and "/"
// stays "/"; unset or empty gives "/tmp/".
std::string tempFolder() {
    const char* value = std::getenv("TMPDIR");
    std::string dir = value ? value : "";
    if (dir.empty()) return "/tmp/";
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir == "/" ? dir : dir + "/";
}

unsigned char* mapRecord(const std::string& name, size_t size) {
    int fd = ::open((tempFolder() + name).c_str(), O_RDWR);
    if (fd < 0) return nullptr;
    // The shared view outlives the closed descriptor; a failed open and a failed map both give
    // null.
    void* view = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    return view == MAP_FAILED ? nullptr : static_cast<unsigned char*>(view);
}
