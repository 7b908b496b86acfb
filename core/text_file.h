// Opening a text file for reading: each platform opens paths its own way (the Windows build by
// the UTF-16 form of the UTF-8 path).
#pragma once

#include <cstdio>
#include <string>

// Null when the file cannot be opened. The caller closes it with fclose.
std::FILE* openTextFile(const std::string& path);
