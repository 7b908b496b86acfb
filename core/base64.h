// Base64 decoding of the preset text carried by "#64BLOB" lines. Both alphabets (standard and
// URL-safe) are read; there is no padding rule: every group of four characters gives three bytes.
#pragma once

#include <string>
#include <vector>

// Character code -> six-bit value; 255 for characters outside both alphabets.
extern const unsigned char from_base64[128];

// A short last group counts its missing characters as 0 and still gives three bytes. Characters
// outside the alphabet (codes 128 and above included) enter the arithmetic as 255.
std::vector<unsigned char> base64_decodeu(const std::string& text);
