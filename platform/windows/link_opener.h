// Opening a link tile's address in the default web browser, through the shell: no command
// interpreter, the address one whole argument.
#pragma once

#include <windows.h>

#include <string>

// The shell's open call, ShellExecuteW by default; tests put a recorder in its place.
using ShellOpen = HINSTANCE(WINAPI*)(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder, INT show);

// ShellExecuteW "open" on address (UTF-8); the result is not looked at.
void openLink(const std::string& address, ShellOpen open = ShellExecuteW);
