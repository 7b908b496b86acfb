#include "core/base64.h"

// 'A'..'Z' 0..25, 'a'..'z' 26..51, '0'..'9' 52..61, '+' and '-' 62, '/' and '_' 63, else 255.
const unsigned char from_base64[128] = {
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,  // 0..15
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,  // 16..31
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,  62, 255,  62, 255,  63,  // 32..47
     52,  53,  54,  55,  56,  57,  58,  59,  60,  61, 255, 255, 255, 255, 255, 255,  // 48..63
    255,   0,   1,   2,   3,   4,   5,   6,   7,   8,   9,  10,  11,  12,  13,  14,  // 64..79
     15,  16,  17,  18,  19,  20,  21,  22,  23,  24,  25, 255, 255, 255, 255,  63,  // 80..95
    255,  26,  27,  28,  29,  30,  31,  32,  33,  34,  35,  36,  37,  38,  39,  40,  // 96..111
     41,  42,  43,  44,  45,  46,  47,  48,  49,  50,  51, 255, 255, 255, 255, 255,  // 112..127
};

namespace {

constexpr unsigned kNotInAlphabet = 255;

unsigned valueAt(const std::string& text, std::size_t i)
{
    if (i >= text.size()) return 0;  // missing characters of a short last group
    const unsigned char c = static_cast<unsigned char>(text[i]);
    return c < 128 ? from_base64[c] : kNotInAlphabet;
}

}  // namespace

std::vector<unsigned char> base64_decodeu(const std::string& text)
{
    std::vector<unsigned char> bytes;
    bytes.reserve(text.size() * 3 / 4 + 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const unsigned a = valueAt(text, i), b = valueAt(text, i + 1);
        const unsigned c = valueAt(text, i + 2), d = valueAt(text, i + 3);
        bytes.push_back(static_cast<unsigned char>(((a & 63) << 2) | ((b & 48) >> 4)));
        bytes.push_back(static_cast<unsigned char>(((b & 15) << 4) | ((c & 60) >> 2)));
        bytes.push_back(static_cast<unsigned char>(((c & 3) << 6) | (d & 63)));
    }
    return bytes;
}
