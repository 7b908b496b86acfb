// The LUT Manager's folder picker (the shell's folder dialog) and its callback.
#pragma once

#include <windows.h>

#include <string>

// Shows "Browse for folder..." owned by owner with start selected; the chosen folder as UTF-8, or
// "" when cancelled or the item has no file-system path.
std::string browseForFolder(HWND owner, std::string start);

// Once the dialog has opened (BFFM_INITIALIZED): writes "path: " and the start folder (data, a
// UTF-16 text) as one line to the standard output and selects that folder. Always returns 0.
int CALLBACK browseFolderCallback(HWND dialog, UINT message, LPARAM parameter, LPARAM data);
