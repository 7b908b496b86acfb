// Files of the temporary folder on Windows: TEMP is the user's own folder, so opening by the
// UTF-16 path is enough. Always binary: presets are bytes, never text.
#include "bridge/owned_file.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/windows/text_conversion.h"

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        if (fd >= 0) _close(fd);
        fd = other.release();
    }
    return *this;
}

UniqueFd::~UniqueFd() {
    if (fd >= 0) _close(fd);
}

int UniqueFd::release() {
    const int out = fd;
    fd = -1;
    return out;
}

UniqueFd openOwnedFile(const std::string& path, int flags, bool create) {
    const int mode = flags | _O_BINARY | _O_NOINHERIT | (create ? _O_CREAT : 0);
    return UniqueFd(_wopen(utf8ToWide(path).c_str(), mode, _S_IREAD | _S_IWRITE));
}

UniqueFd openRegularFile(const std::string& path) {
    UniqueFd file(_wopen(utf8ToWide(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT));
    struct _stat64 info {};
    if (!file.valid() || _fstat64(file.get(), &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) return UniqueFd();
    return file;
}

bool readToOpenedSize(int fd, std::string& bytes) {
    struct _stat64 info {};
    if (_fstat64(fd, &info) != 0) return false;
    const long long position = _lseeki64(fd, 0, SEEK_CUR);
    const long long left = info.st_size - (position > 0 ? position : 0);
    if (left <= 0) return true;
    const size_t start = bytes.size();
    bytes.resize(start + static_cast<size_t>(left));
    size_t done = 0;
    bool ok = true;
    while (done < static_cast<size_t>(left)) {
        const unsigned chunk = static_cast<unsigned>(std::min<size_t>(static_cast<size_t>(left) - done, 1u << 30));
        const int n = _read(fd, &bytes[start + done], chunk);
        if (n < 0) ok = false;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    bytes.resize(start + done);
    return ok;
}
