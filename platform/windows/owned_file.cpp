// Files of the temporary folder on Windows: TEMP is the user's own folder, so opening by the
// UTF-16 path is enough. Always binary: presets are bytes, never text.
#include "bridge/owned_file.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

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
