// The LUT name as the "Path to LUT:" control draws it.
#pragma once

#include <cstddef>

#include "host/api/ae_suites.h"

// The text buffer: the converted name and its terminating 0.
constexpr std::size_t kNameTextUnits = 256;

// Converts UTF-8 text into out (kNameTextUnits units), cut to fit, always terminated.
void copyConvertStringLiteralIntoUTF16(const char* text, DRAWBOT_UTF16Char* out);
