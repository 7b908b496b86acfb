// Small string and path helpers, byte by byte (no notion of text encodings).
#pragma once

#include <string>
#include <vector>

// Cuts text at every delimiter. Empty pieces between delimiters or before a leading one are kept;
// a trailing delimiter adds no piece and an empty text gives none.
std::vector<std::string> split(const std::string& text, char delimiter);

// Suffix test that ignores letter case ("Film.CUBE" ends with ".cube").
bool ends_with(std::string text, std::string suffix);

// Removes every occurrence of each character of the NUL-terminated `characters` from text.
void removeCharsFromString(std::string& text, const char* characters);

// {folder, file name, separator}. The separator is '/' when the path holds one, else '\'.
// isFolder: the whole path (minus one trailing separator) is the folder and the file name is "".
// A path without the separator gives {"", path, "/"}.
std::vector<std::string> getCurrentFolderAndFilePaths(std::string path, bool isFolder);
