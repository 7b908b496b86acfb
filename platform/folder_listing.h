// The LUT files of a local folder, for "Next LUT" and "Previous LUT". Each platform folder
// implements it in its system's way (names and order differ between the builds).
#pragma once

#include <string>
#include <vector>

// File names (no folder) in the order the platform lists them; empty when the folder cannot be
// read.
std::vector<std::string> findFilters(const std::string& folder);
