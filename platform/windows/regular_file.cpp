// LUT files are opened by their UTF-16 name, so any path the user chose opens; text mode drops
// the carriage return of each CRLF line end before the reader sees the line.
#include "core/regular_file.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "platform/windows/text_conversion.h"

int openRegularFile(const std::string& path, unsigned long long& size)
{
    // Checked before opening (no device is ever opened) and again on the descriptor.
    const std::wstring wide = utf8ToWide(path);
    struct _stat64 info {};
    if (_wstat64(wide.c_str(), &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) return -1;
    const int fd = _wopen(wide.c_str(), _O_RDONLY | _O_TEXT | _O_NOINHERIT);
    if (fd < 0) return -1;
    if (_fstat64(fd, &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG || info.st_size < 0) {
        _close(fd);
        return -1;
    }
    size = static_cast<unsigned long long>(info.st_size);
    return fd;
}
