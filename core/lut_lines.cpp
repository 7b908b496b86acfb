#include "core/lut_lines.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlankOrTab(char c) { return c == ' ' || c == '\t'; }
// The characters that sscanf skips as white space.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The characters of " -.0123456789" (a plain loop: this runs on every line of a file).
bool isNumberChar(char c) { return isDigit(c) || c == ' ' || c == '-' || c == '.'; }

bool hasOnlyNumberChars(std::string_view line)
{
    for (char c : line)
        if (!isNumberChar(c)) return false;
    return true;
}

std::size_t countBlanks(std::string_view line)
{
    std::size_t blanks = 0;
    for (char c : line) blanks += c == ' ';
    return blanks;
}

// Length of the decimal number at the start of s, or 0 when s does not start with one:
// '-'? (digits ('.' digits*)? | '.' digits) ([eE] sign? digits)?  where sign is '-' (or '+' too
// when plusInExponent). A leading '+' is never part of it.
std::size_t numberLength(std::string_view s, bool plusInExponent)
{
    std::size_t i = 0;
    if (i < s.size() && s[i] == '-') ++i;
    std::size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '-' || (plusInExponent && s[j] == '+'))) ++j;
        const std::size_t exponentStart = j;
        while (j < s.size() && isDigit(s[j])) ++j;
        if (j == exponentStart) return 0;  // "1e" or "1e-": ambiguous for sscanf, not a number here
        i = j;
    }
    return i;
}

// Converts a number that numberLength accepted, with the rounding of strtof (and so of "%f").
float toFloat(std::string_view token)
{
    float value = 0.0f;
    const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
    if (result.ec == std::errc() && result.ptr == token.data() + token.size()) return value;
    // Out of range for from_chars: strtof gives the same infinity, zero or subnormal as sscanf.
    return std::strtof(std::string(token).c_str(), nullptr);
}

int scanWithSscanf(std::string_view line, float out[3])
{
    const std::string text(line);
    const int read = std::sscanf(text.c_str(), "%f %f %f", &out[0], &out[1], &out[2]);
    return read < 0 ? 0 : read;
}

}  // namespace

bool isKeywordLineCube(std::string_view line)
{
    return !line.empty() && !hasOnlyNumberChars(line);
}

bool readDataLineCube(std::string_view line, float out[3])
{
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.size() > kMaxDataLineLength) return false;
    float values[3];
    int count = 0;
    std::size_t i = 0;
    for (;;) {
        while (i < line.size() && isBlankOrTab(line[i])) ++i;
        if (i == line.size()) break;
        const std::size_t length = numberLength(line.substr(i), false);
        if (length == 0 || count == 3) return false;
        if (i + length < line.size() && !isBlankOrTab(line[i + length])) return false;
        values[count++] = toFloat(line.substr(i, length));
        i += length;
    }
    if (count != 3) return false;
    out[0] = values[0], out[1] = values[1], out[2] = values[2];
    return true;
}

bool isDataLineCube(std::string_view line)
{
    float values[3];
    return readDataLineCube(line, values);
}

static bool passesCommon3dlTest(std::string_view line)
{
    return !line.empty() && line.size() <= kMaxDataLineLength && line.find('#') == std::string_view::npos &&
           countBlanks(line) >= 2;
}

bool isDataLine3dlMac(std::string_view line)
{
    return passesCommon3dlTest(line) && isDigit(line[0]);
}

bool isDataLine3dlWindows(std::string_view line)
{
    return passesCommon3dlTest(line) && hasOnlyNumberChars(line);
}

bool isDataLine3dl(std::string_view line)
{
#ifdef _WIN32
    return isDataLine3dlWindows(line);
#else
    return isDataLine3dlMac(line);
#endif
}

int meshSize3dl(std::string_view line)
{
    if (line.empty() || line.find('#') != std::string_view::npos) return 0;
    int samples = 0;
    std::size_t start = 0;
    while (start <= line.size()) {
        std::size_t end = line.find(' ', start);
        if (end == std::string_view::npos) end = line.size();
        const std::string_view piece = line.substr(start, end - start);
        if (!piece.empty() && piece != "\r") ++samples;
        start = end + 1;
    }
    return samples >= 6 ? samples : 0;
}

int scanThreeFloats(std::string_view line, float out[3])
{
    // Fast path for the usual shape (three plain numbers apart by white space); anything unusual
    // goes through sscanf itself, so the result is always exactly what "%f %f %f" reads.
    float values[3];
    std::size_t i = 0;
    for (int k = 0; k < 3; ++k) {
        while (i < line.size() && isSpace(line[i])) ++i;
        const std::size_t length = numberLength(line.substr(i), true);
        if (length == 0) return scanWithSscanf(line, out);
        if (i + length < line.size() && !isSpace(line[i + length])) return scanWithSscanf(line, out);
        values[k] = toFloat(line.substr(i, length));
        i += length;
    }
    out[0] = values[0], out[1] = values[1], out[2] = values[2];
    return 3;
}
