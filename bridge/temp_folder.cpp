#include "bridge/temp_folder.h"

#include <cstdlib>

std::string temporaryFolder() {
    const char* dir = std::getenv("TMPDIR");
    if (dir == nullptr || *dir == '\0') return "/tmp/";
    std::string folder(dir);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder != "/") folder += '/';
    return folder;
}
