// Reading the desktop application's preset file back.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// The whole file (at most the size it had when it was opened), or nothing when it cannot be
// opened. Writes the number of bytes read and a line feed to the standard output stream. Only a
// regular file of this user is read, never through a symbolic link.
std::optional<std::vector<unsigned char>> ReadAllBytes(const char* path);

// The file's size in bytes truncated to 32 bits; -1 when it cannot be opened or is not a regular file.
int32_t filesize(const char* path);
