// The local folder listing of the LUT Manager grid.
#pragma once

#include <string>
#include <vector>

// The names of a folder's sub-folders (in reverse enumeration order) followed by the names that
// contain ".cube" or ".3dl" (letter case counts), in enumeration order; names starting with "."
// are skipped. Nothing is sorted, and a folder whose name contains an extension is listed twice.
// A folder that cannot be opened lists nothing.
std::vector<std::string> findFiltersAndFolders(const std::string& folder);
