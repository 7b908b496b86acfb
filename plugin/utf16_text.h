// UTF-8 to UTF-16 for the text the host draws.
#pragma once

#include <cstddef>
#include <cstdint>

// Converts the NUL-terminated UTF-8 text into out, which holds `capacity` units (at least 1),
// cutting it so that the text and its terminating 0 fit; a character that needs two units is never
// cut in half. Malformed bytes become U+FFFD. Returns the number of units before the terminator.
std::size_t utf8ToUtf16(const char* text, uint16_t* out, std::size_t capacity);
