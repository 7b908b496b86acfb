// The POSIX listing: directory order as readdir gives it, no sorting; every name holding ".cube" or
// ".3dl" (letter case significant), hidden names left out. Entries are not tested for being files.
#include "platform/lut_folders.h"

#include <dirent.h>

#include <memory>

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace

std::vector<std::string> findFilters(std::string folder) {
    std::vector<std::string> names;
    std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
    if (!dir) return names;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name.empty() || name[0] == '.') continue;  // ".", ".." and hidden files
        if (name.find(".cube") != std::string::npos || name.find(".3dl") != std::string::npos) names.push_back(name);
    }
    return names;
}
