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

bool isSign(char c) { return c == '-' || c == '+'; }

// Length of the decimal number at the start of s, or 0 when s does not start with one:
// sign? (digits ('.' digits*)? | '.' digits) ([eE] sign? digits)?  where sign is '-' or '+'
// (writers such as numpy's savetxt put '+' in every exponent).
std::size_t numberLength(std::string_view s)
{
    std::size_t i = 0;
    if (i < s.size() && isSign(s[i])) ++i;
    std::size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && isSign(s[j])) ++j;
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
    if (token[0] == '+') token.remove_prefix(1);  // from_chars takes no leading '+'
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

std::string_view withoutFinalCarriageReturn(std::string_view line)
{
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// Index just past the run of blanks and tabs that starts at i.
std::size_t skipSeparators(std::string_view line, std::size_t i)
{
    while (i < line.size() && isBlankOrTab(line[i])) ++i;
    return i;
}

// Blanks or tabs, then three numbers apart by runs of blanks or tabs. What follows the third
// number is left to the caller.
bool startsWithThreeNumbers(std::string_view line)
{
    std::size_t i = skipSeparators(line, 0);
    for (int k = 0; k < 3; ++k) {
        if (k > 0) {
            const std::size_t next = skipSeparators(line, i);
            if (next == i) return false;
            i = next;
        }
        const std::size_t length = numberLength(line.substr(i));
        if (length == 0) return false;
        i += length;
    }
    return true;
}

// The .cube data-line test; when out is given, also the three numbers of a line that passes.
bool cubeDataLine(std::string_view line, float* out)
{
    line = withoutFinalCarriageReturn(line);
    if (line.empty() || line.size() > kMaxDataLineLength) return false;
    std::string_view numbers[3];
    int count = 0;
    std::size_t i = 0;
    for (;;) {
        i = skipSeparators(line, i);
        if (i == line.size()) break;
        const std::size_t length = numberLength(line.substr(i));
        if (length == 0 || count == 3) return false;
        if (i + length < line.size() && !isBlankOrTab(line[i + length])) return false;
        numbers[count++] = line.substr(i, length);
        i += length;
    }
    if (count != 3) return false;
    if (out != nullptr)
        for (int k = 0; k < 3; ++k) out[k] = toFloat(numbers[k]);
    return true;
}

}  // namespace

bool isKeywordLineCube(std::string_view line)
{
    return !line.empty() && !hasOnlyNumberChars(line);
}

bool readDataLineCube(std::string_view line, float out[3])
{
    return cubeDataLine(line, out);
}

bool isDataLineCube(std::string_view line)
{
    return cubeDataLine(line, nullptr);
}

// Both forms: after dropping a final carriage return, non-empty, at most 127 characters, no '#',
// and three numbers first, apart by blanks or tabs (leading, trailing and repeated ones allowed).
static bool passesCommon3dlTest(std::string_view line)
{
    return !line.empty() && line.size() <= kMaxDataLineLength && line.find('#') == std::string_view::npos &&
           startsWithThreeNumbers(line);
}

bool isDataLine3dlMac(std::string_view line)
{
    line = withoutFinalCarriageReturn(line);
    return passesCommon3dlTest(line) && isDigit(line[skipSeparators(line, 0)]);
}

bool isDataLine3dlWindows(std::string_view line)
{
    line = withoutFinalCarriageReturn(line);
    if (!passesCommon3dlTest(line)) return false;
    for (char c : line)
        if (!isNumberChar(c) && c != '\t') return false;
    return true;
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
    // Pieces apart by runs of blanks and tabs; a lone carriage return (a CRLF line's end after a
    // separator) is not a sample.
    int samples = 0;
    for (std::size_t i = skipSeparators(line, 0); i < line.size();) {
        std::size_t end = i;
        while (end < line.size() && !isBlankOrTab(line[end])) ++end;
        if (line.substr(i, end - i) != "\r") ++samples;
        i = skipSeparators(line, end);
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
        const std::size_t length = numberLength(line.substr(i));
        if (length == 0) return scanWithSscanf(line, out);
        if (i + length < line.size() && !isSpace(line[i + length])) return scanWithSscanf(line, out);
        values[k] = toFloat(line.substr(i, length));
        i += length;
    }
    out[0] = values[0], out[1] = values[1], out[2] = values[2];
    return 3;
}
