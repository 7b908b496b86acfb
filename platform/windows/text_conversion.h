// UTF-8 <-> UTF-16 for the wide Win32 calls. Invalid UTF-8 becomes U+FFFD; a text the system
// cannot measure gives the empty string. Both read up to the first NUL.
#pragma once

#include <string>

std::wstring utf8ToWide(const std::string& text);
std::string wideToUtf8(const std::wstring& text);
