// The preferences file shared with the desktop application: a text image of its registry key,
// $HOME/.config/KolvaneMac/reg.xml, worked on line by line (never parsed as XML). Every operation
// reads HOME and the file afresh and reports no failure: a value that cannot be read reads as "".
#pragma once

#include <string>
#include <vector>

// $HOME/.config/KolvaneMac/reg.xml; "" when HOME is unset or empty (then nothing is read or written).
std::string preferencesFilePath();

// The text after the first '>' of the first line naming "key" (in double quotes) up to the next
// '<' or '>', with the five XML entities read back ("&amp;" is "&"). When the key is missing: with addIfMissing a missing file is first made from the
// template, and the empty value line of email, PersonalAccountPassword or FavoriteLUTFolder is
// inserted below the application key line.
std::string getValueFromReg(const std::string& key, bool addIfMissing);

// Values are written as they are, except that one holding '&', '<', '>' or '"' is written with
// the XML escapes of those four, so it reads back whole. A file that holds a password is readable
// by its owner alone.

// {email, password} of the saved online login.
std::vector<std::string> getLoginPassword();
void saveLoginPassword(const std::string& email, const std::string& password);

// The LUT Manager's favourite folder.
std::string getMarkerFolder();
void setMarkerFolder(const std::string& folder);

// The desktop application's Presets folder next to its executable; "" without one.
std::string getPresetsPath();
