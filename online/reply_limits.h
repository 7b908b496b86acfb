// How large a reply of the online library may be, and how deep and long a listing may be: a hostile
// or broken service gets no more of the host's memory and time than what these replies can hold.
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
// The most entries a listing may hold: every element of its array counts, whatever it names and
// whether or not it is shown.
constexpr size_t kListingEntries = 10000;

// What one pass over a listing's JSON text finds, before it is parsed.
struct ListingScan {
    // Never nests arrays and objects deeper than maxDepth (brackets inside strings do not count)
    // and never closes one it did not open. Other faults are the parser's.
    bool nestingWithin = true;
    // The elements of the top-level array (0 when the text is no array), counted up to the point
    // where the nesting went too deep.
    size_t entries = 0;
};
ListingScan scanListing(const std::string& text, int maxDepth);
