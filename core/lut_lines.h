// How the LUT file readers classify and parse single lines of .cube and .3dl files.
#pragma once

#include <string_view>

// Longest line (without its line feed) that can be a data line in either format.
constexpr std::size_t kMaxDataLineLength = 127;

// .cube: a non-empty line holding a character other than those of " -.0123456789".
bool isKeywordLineCube(std::string_view line);

// .cube: after dropping one final carriage return, at most 127 characters of blanks, tabs and
// " +-.0123456789eE" forming exactly three numbers (leading, trailing and repeated blanks or tabs
// allowed). Writers indent, pad, use capital exponents and signed exponents (1.0e+00), and such
// lines are real data.
bool isDataLineCube(std::string_view line);
// The same test, also giving the line's three numbers (read as "%f" reads them) when it passes.
bool readDataLineCube(std::string_view line, float out[3]);

// .3dl data-line test in its two platform forms; isDataLine3dl is the one this build uses.
// Both: after dropping one final carriage return, non-empty, at most 127 characters, no '#', and
// starting with three numbers apart by blanks or tabs (leading, trailing and repeated ones
// allowed); later numbers are not looked at. macOS form: the first number starts with a digit,
// and anything may follow the third. Windows form: only blanks, tabs and " -.0123456789".
bool isDataLine3dlMac(std::string_view line);
bool isDataLine3dlWindows(std::string_view line);
bool isDataLine3dl(std::string_view line);

// .3dl mesh line: the number of samples it lists, or 0 when the line is not a mesh line (it has a
// '#', or fewer than 6 pieces apart by blanks or tabs that are not a lone carriage return).
int meshSize3dl(std::string_view line);

// Reads up to three numbers as sscanf(line, "%f %f %f") does; returns how many were read.
int scanThreeFloats(std::string_view line, float out[3]);
