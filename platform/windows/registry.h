// The desktop application's settings under HKEY_CURRENT_USER: read and written as text through
// the wide registry calls (UTF-8 on our side), so names outside ASCII survive.
#pragma once

#include <string>

constexpr const char* kApplicationKey = "Software\\Kolvane";

// The value's bytes as text: at most 1024 bytes, the last byte dropped and the rest cut at the
// first NUL, so a REG_DWORD 1 reads as the one byte 0x01 and a REG_DWORD 0 as "". Missing,
// unreadable or longer values read as "".
std::string getRegistryValue(const std::string& subKey, const std::string& valueName);

// Writes value as REG_SZ, creating the key when it does not exist. False when nothing was written.
bool setValueInReg(const std::string& subKey, const std::string& valueName, const std::string& value);
