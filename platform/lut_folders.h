// Listing a LUT folder: each platform lists folders its own way. Names come back bare (no folder
// part); callers join them to the folder with the separator they use.
#pragma once

#include <string>
#include <vector>

// The LUT files of folder for "Next LUT" and "Previous LUT".
std::vector<std::string> findFilters(std::string folder);

// The sub-folders of folder, then its LUT files, for the LUT Manager's grid.
std::vector<std::string> findFiltersAndFolders(std::string folder);
