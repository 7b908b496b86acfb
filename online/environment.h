// The process environment as UTF-8 text, one form per build: the C library's (environment_posix.cpp)
// or the system's wide one (the Windows build's form in platform/windows).
#pragma once

#include <optional>
#include <string>

// The value of the variable name; nothing when it is not set (an empty value is set).
std::optional<std::string> environmentText(const char* name);
