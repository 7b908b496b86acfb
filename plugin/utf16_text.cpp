/*
 * Converts UTF-8 to UTF-16 one code point at a time: decodeOne reads a character and moves the
 * shared index past it, and utf8ToUtf16 writes one or two units per character while room for the
 * terminator remains.
 */
#include "plugin/utf16_text.h"

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// Decodes one character at text[i]; advances i past it.
uint32_t decodeOne(const unsigned char* text, std::size_t& i) {
    const unsigned char lead = text[i++];
    if (lead < 0x80) return lead;
    if (lead == 0xC0 || lead == 0xC1 || lead > 0xF4) return kReplacement;  // never starts a character
    int extra = 0;
    uint32_t cp = 0;
    uint32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return kReplacement;
    }
    for (int k = 0; k < extra; ++k) {
        const unsigned char next = text[i];
        if ((next & 0xC0) != 0x80) return kReplacement;  // also stops at the terminator
        cp = (cp << 6) | (next & 0x3F);
        ++i;
    }
    // Overlong forms fail the minimum check: E0 80 80 decodes to 0, below 0x800. Values past
    // U+10FFFF and surrogate code points are also replaced.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
    return cp;
}

}  // namespace

std::size_t utf8ToUtf16(const char* text, uint16_t* out, std::size_t capacity) {
    if (capacity == 0) return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text ? text : "");
    std::size_t n = 0;
    std::size_t i = 0;
    while (bytes[i]) {
        const uint32_t cp = decodeOne(bytes, i);
        const std::size_t units = cp >= 0x10000 ? 2 : 1;
        // The +1 keeps room for the terminator. A pair that would not fit stops the loop before
        // either unit is written, so no half pair is left.
        if (n + units + 1 > capacity) break;
        if (units == 2) {
            out[n++] = static_cast<uint16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out[n++] = static_cast<uint16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out[n++] = static_cast<uint16_t>(cp);
        }
    }
    out[n] = 0;
    return n;
}
