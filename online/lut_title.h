// Titles of the online library's LUTs: a title is joined to its folder to name the LUT, so it must
// stay one name, never a path and never a local LUT file's name.
#pragma once

#include <string>

// False for a title that is empty, "." or "..", holds "/", "\" or a NUL byte (the name is kept
// NUL-terminated), or ends in ".cube" or ".3dl" in any letter case (the name of a local file).
// Such LUT entries are left out of every listing; folder and link entries are not judged by it.
bool isPlainLutTitle(const std::string& title);
