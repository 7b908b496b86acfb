#include "gallery/folder_listing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <deque>
#include <memory>

namespace {

// File systems that report no entry type get a stat of the entry instead.
bool isFolder(const std::string& folder, const dirent& entry) {
    if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_DIR;
    struct stat info {};
    return ::lstat((folder + "/" + entry.d_name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

std::vector<std::string> findFiltersAndFolders(const std::string& folder) {
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir) return {};
    std::deque<std::string> names;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name.empty() || name[0] == '.') continue;
        if (isFolder(folder, *entry)) names.push_front(name);
        if (name.find(".cube") != std::string::npos || name.find(".3dl") != std::string::npos) names.push_back(name);
    }
    return {names.begin(), names.end()};
}
