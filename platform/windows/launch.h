// What the Windows form of starting the desktop application uses besides startKolvane.
#pragma once

#include <cstdint>
#include <string>

// The process id of the first running process whose executable name is exactly name, or 0.
uint32_t findProcessByName(const char* name);

// True when the registered application version is at least 1.5; otherwise shows the version
// message and returns false.
bool checkDesktopAppVersion();

// The parameter text of the application: "-plugin " and, for a non-empty argument, the argument
// quoted so that the application's C runtime splits it back into exactly that one argument.
std::string pluginParameters(const std::string& argument);
