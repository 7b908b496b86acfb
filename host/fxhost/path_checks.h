// The files named on fxhost's command line are checked by their type alone before anything opens
// them: opening a FIFO waits for its other end, and opening a device may act on it.
#pragma once

#include <filesystem>
#include <string>

namespace fxhost {

// Throws std::runtime_error "cannot read WHAT PATH: <why>" unless path names a regular file
// (links followed).
void checkFileToRead(const std::string& what, const std::filesystem::path& path);

// Throws std::runtime_error "cannot write WHAT PATH: <why>" unless path names a regular file or
// nothing yet, in an existing folder.
void checkFileToWrite(const std::string& what, const std::filesystem::path& path);

}  // namespace fxhost
