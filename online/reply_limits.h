// How large a reply of the online library may be, and how deep a listing may nest: a hostile or
// broken service gets no more of the host's memory and time than what these replies can hold.
#pragma once

#include <cstddef>
#include <string>

constexpr size_t kLoginReplyCap = 64 * 1024;
constexpr size_t kListingCap = 8 * 1024 * 1024;
constexpr size_t kPresetCap = 4 * 1024 * 1024;
constexpr size_t kIconCap = 8 * 1024 * 1024;
// A LUT blob's cap is what its header's edge size needs (Lut::blobSizeLimit).

// The deepest nesting of arrays and objects a listing may have.
constexpr int kListingDepth = 64;

// True when the JSON text never nests arrays and objects deeper than maxDepth (brackets inside
// strings do not count) and never closes one it did not open. Other faults are the parser's.
bool nestingWithin(const std::string& text, int maxDepth);
