// LUT files are opened by their UTF-16 name, so any path the user chose opens; text mode drops
// the carriage return of each CRLF line end.
#include "core/text_file.h"

#include "platform/windows/text_conversion.h"

std::FILE* openTextFile(const std::string& path) {
    return _wfopen(utf8ToWide(path).c_str(), L"r");
}
