// The Windows folder listings: the system's enumeration order, nothing sorted. Names are read
// through the wide calls and returned as UTF-8, so a name outside the ANSI code page survives.
#include <windows.h>

#include <functional>

#include "core/path_utils.h"
#include "platform/lut_folders.h"
#include "platform/windows/text_conversion.h"

namespace {

std::string separatorOf(const std::string& folder) {
    return folder.find('/') != std::string::npos ? "/" : "\\";
}

// Calls each with every entry the pattern matches, in enumeration order.
void forEachMatch(const std::string& pattern, const std::function<void(const WIN32_FIND_DATAW&)>& each) {
    WIN32_FIND_DATAW entry{};
    HANDLE search = FindFirstFileW(utf8ToWide(pattern).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        each(entry);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
}

bool isFolder(const WIN32_FIND_DATAW& entry) { return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

}  // namespace

std::vector<std::string> findFilters(std::string folder) {
    // Two searches with the system's wildcard match (no letter case): every .cube, then every .3dl.
    // The patterns match folders too; a folder is never a LUT.
    std::vector<std::string> names;
    for (const char* pattern : {"*.cube", "*.3dl"}) {
        forEachMatch(folder + separatorOf(folder) + pattern, [&](const WIN32_FIND_DATAW& entry) {
            if (!isFolder(entry)) names.push_back(wideToUtf8(entry.cFileName));
        });
    }
    return names;
}

std::vector<LutFolderEntry> findFiltersAndFolders(std::string folder) {
    std::vector<LutFolderEntry> entries;
    size_t folders = 0;
    forEachMatch(folder + separatorOf(folder) + "*", [&](const WIN32_FIND_DATAW& entry) {
        const std::wstring wide = entry.cFileName;
        if (wide == L"." || wide == L"..") return;
        const std::string name = wideToUtf8(wide);
        if (isFolder(entry)) entries.insert(entries.begin() + folders++, LutFolderEntry{name, true});
        else if (ends_with(name, ".3dl") || ends_with(name, ".cube")) entries.push_back(LutFolderEntry{name, false});
    });
    return entries;
}
