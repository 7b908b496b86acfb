// The POSIX listings, in the order readdir gives, nothing sorted. An entry is listed by what it
// is, links followed: a folder whatever its name, a LUT when it is a regular file whose name ends
// in ".cube" or ".3dl" (letter case significant), nothing else. Hidden names, entries this process
// cannot read and links that lead nowhere (or round in a loop) are left out.
#include "platform/lut_folders.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <functional>
#include <memory>

namespace {

enum class EntryKind { Other, Folder, Lut };

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

bool endsWith(const char* name, const char* ending) {
    const size_t length = std::strlen(name), endingLength = std::strlen(ending);
    return length >= endingLength && std::strcmp(name + length - endingLength, ending) == 0;
}

bool hasLutEnding(const char* name) { return endsWith(name, ".cube") || endsWith(name, ".3dl"); }

// What the entry name of the open folder is, through any links.
EntryKind kindOf(int folderFd, const char* name) {
    struct stat info {};
    if (fstatat(folderFd, name, &info, 0) != 0) return EntryKind::Other;  // gone, a broken link, a loop
    if (S_ISDIR(info.st_mode))
        return faccessat(folderFd, name, R_OK | X_OK, 0) == 0 ? EntryKind::Folder : EntryKind::Other;
    if (S_ISREG(info.st_mode) && hasLutEnding(name))
        return faccessat(folderFd, name, R_OK, 0) == 0 ? EntryKind::Lut : EntryKind::Other;
    return EntryKind::Other;
}

// Calls each with every listed entry of folder, in enumeration order.
void forEachEntry(const std::string& folder, const std::function<void(const char*, EntryKind)>& each) {
    std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
    if (!dir) return;
    const int folderFd = dirfd(dir.get());
    while (const dirent* entry = readdir(dir.get())) {
        if (entry->d_name[0] == '.') continue;  // ".", ".." and hidden names
        // A plain file without a LUT ending needs no look at what it is.
        if (entry->d_type == DT_REG && !hasLutEnding(entry->d_name)) continue;
        const EntryKind kind = kindOf(folderFd, entry->d_name);
        if (kind != EntryKind::Other) each(entry->d_name, kind);
    }
}

}  // namespace

std::vector<std::string> findFilters(std::string folder) {
    std::vector<std::string> names;
    forEachEntry(folder, [&](const char* name, EntryKind kind) {
        if (kind == EntryKind::Lut) names.emplace_back(name);
    });
    return names;
}

// The sub-folders come in reverse enumeration order, then the LUT files in enumeration order.
std::vector<LutFolderEntry> findFiltersAndFolders(std::string folder) {
    std::deque<LutFolderEntry> entries;
    forEachEntry(folder, [&](const char* name, EntryKind kind) {
        if (kind == EntryKind::Folder) entries.push_front({name, true});
        else entries.push_back({name, false});
    });
    return {entries.begin(), entries.end()};
}
