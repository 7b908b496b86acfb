// Listing a LUT folder: each platform lists folders its own way. Names come back bare (no folder
// part); callers join them to the folder with the separator they use.
#pragma once

#include <string>
#include <vector>

// One entry of a folder as the LUT Manager's grid shows it: a sub-folder or a LUT file.
struct LutFolderEntry {
    std::string name;
    bool isFolder = false;

    bool operator==(const LutFolderEntry& other) const {
        return name == other.name && isFolder == other.isFolder;
    }
};

// The LUT files of folder for "Next LUT" and "Previous LUT".
std::vector<std::string> findFilters(std::string folder);

// The sub-folders of folder, then its LUT files, for the LUT Manager's grid. Each entry says what
// it is, so a folder is never taken for a LUT by its name.
std::vector<LutFolderEntry> findFiltersAndFolders(std::string folder);
