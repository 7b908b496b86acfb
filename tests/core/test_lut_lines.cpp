/*
 * Checks the line classifiers and readers for cube-style and 3dl-style table text against tables
 * of sample lines and against std::sscanf. A cube data line must hold exactly three numbers, with
 * optional signs, fractions and exponents, separated by any run of blanks or tabs. The 3dl checks
 * judge the same lines in a macOS and a Windows form and count the samples on mesh lines. A
 * randomised test then requires scanThreeFloats to return the same count as sscanf with "%f %f %f"
 * and bit-identical values.
 */
#include "core/lut_lines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace {

// Compares bit patterns rather than values, so -0 and 0 differ; the readers must reproduce
// sscanf's exact float, sign of zero included.
bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

TEST(CubeLines, DataLineTest)
{
    // Ten characters of prefix plus kMaxDataLineLength - 10 threes gives a line of exactly
    // kMaxDataLineLength characters, which must still be accepted, while one more character must
    // be refused.
    const std::string longest = "0.1 0.2 0." + std::string(kMaxDataLineLength - 10, '3');
    const struct {
        std::string line;
        bool data;
    } cases[] = {
        {"-0.0123 0.5 1.0", true},
        {".5 .5 .5", true},
        {"1e-05 0.5 0.5", true},
        {"0 0 0", true},
        {"0.1 0.2 0.3\r", true},            // judged without its carriage return
        {longest, true},                    // 127 characters
        {longest + "3", false},             // 128
        // Shapes real writers produce: indented, padded, tab-separated, capital exponents.
        {" 0.1 0.2 0.3", true},
        {"0.1 0.2 0.3 ", true},
        {"0.1  0.2   0.3", true},
        {"0.1\t0.2\t0.3", true},
        {"\t 0.1 \t0.2 0.3 \t\r", true},
        {"1E-05 0.5 0.5", true},
        {"1.5e3 -2E-2 5.", true},
        // '+' wherever '-' may stand: numpy's savetxt and C's "%e" write it in every exponent.
        {"1e+05 0.5 0.5", true},
        {"1.000000000000000000e+00 5.000000000000000000e-01 -2.500000000000000000e+01", true},
        {"+0.5 +.5 1E+2", true},
        // Still not data.
        {"", false},
        {"\r", false},
        {"   ", false},
        {"0.1 0.2 0.3 # note", false},
        {"#0.1 0.2 0.3", false},
        {"0.1 0.2", false},
        {"0.1 0.2 0.3 0.4", false},
        {"0.1 0.2 0.3\r\r", false},
        {"1e+ 0.2 0.3", false},
        {"++1 0.2 0.3", false},
        {"+-1 0.2 0.3", false},
        {"1+5 0.2 0.3", false},
        {"+ 0.2 0.3", false},
        {"0.1 0.2 abc", false},
        {"LUT_3D_SIZE 2", false},
        {"- 0.2 0.3", false},
        {". 0.2 0.3", false},
        {"1-2 0.2 0.3", false},
        {"--1 0.2 0.3", false},
        {"1e 0.2 0.3", false},
        {"1e- 0.2 0.3", false},
        {"1..2 0.2 0.3", false},
        {"0.1,0.2,0.3", false},
        {std::string("0.1 0.2 0.3\0", 12), false},
    };
    // The line is printed in quotes so that leading or trailing blanks show in a failure message.
    for (const auto& c : cases) EXPECT_EQ(isDataLineCube(c.line), c.data) << "'" << c.line << "'";
}

TEST(CubeLines, DataLineValuesAreThoseOfPercentF)
{
    // These lines reach magnitudes beyond float range in both directions, more digits than a float
    // holds, a trailing point, negative zero and explicit plus signs; each must read to the same
    // bits that %f gives.
    const char* lines[] = {" 0.1 0.2 0.3", "1E-05\t-2.5e2 .75", "1e40 1e-50 -1e-40", "0.333333333333333333 5. -0",
                           "1.000000000000000000e+00 +5.0E+00 -2.5e+01", "+1e+40 +0 1e+0"};
    for (const char* line : lines) {
        float got[3], want[3];
        ASSERT_TRUE(readDataLineCube(line, got)) << line;
        // sscanf is the reference here, so a row only counts when sscanf also reads three values
        // from it.
        ASSERT_EQ(std::sscanf(line, "%f %f %f", &want[0], &want[1], &want[2]), 3);
        for (int k = 0; k < 3; ++k) EXPECT_TRUE(sameBits(got[k], want[k])) << line << " #" << k;
    }
}

TEST(CubeLines, KeywordLineHoldsACharacterOutsideNumbers)
{
    EXPECT_TRUE(isKeywordLineCube("LUT_3D_SIZE 33"));
    EXPECT_TRUE(isKeywordLineCube("TITLE \"x\""));
    // A trailing carriage return is a character outside numbers, so a line the data test accepts
    // can still be a keyword line: the two checks are not exclusive.
    EXPECT_TRUE(isKeywordLineCube("0.1 0.2 0.3\r"));
    EXPECT_FALSE(isKeywordLineCube(""));
    EXPECT_FALSE(isKeywordLineCube("0.1 -0.2 .3"));
}

TEST(ThreeDlLines, DataLineTestInBothPlatformForms)
{
    // Four characters of prefix plus kMaxDataLineLength - 4 threes gives a line of exactly the
    // limit, accepted in both forms; one more character is refused in both.
    const std::string longest = "1 2 " + std::string(kMaxDataLineLength - 4, '3');
    const struct {
        std::string line;
        // The two forms differ only on trailing text after the third number (macOS accepts it,
        // Windows refuses it) and on a leading minus sign (Windows alone accepts it).
        bool mac;
        bool windows;
    } cases[] = {
        {"0 512 1023", true, true},
        {"0 512 1023 4095", true, true},   // four numbers: an entry
        {"0 512 1023abc", true, false},    // trailing letters
        {"0 512 1023 words", true, false},
        {"0 512 1023\r", true, true},      // judged without its carriage return
        // Blanks and tabs separate, leading, trailing and repeated: such files would load black.
        {" 0 512 1023", true, true},
        {"0\t512\t1023", true, true},
        {"\t 0  512\t\t1023 \t", true, true},
        {"  0 512 1023 4095\r", true, true},
        // A data line starts with three numbers.
        {"0 512", false, false},
        {"0 512 abc", false, false},
        {"0abc 512 1023", false, false},
        {"0,5 512 1023", false, false},
        {"   ", false, false},
        {"0 512 1023 #", false, false},
        {"", false, false},
        {"-1 2 3", false, true},
        {longest, true, true},
        {longest + "3", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isDataLine3dlMac(c.line), c.mac) << "'" << c.line << "'";
        EXPECT_EQ(isDataLine3dlWindows(c.line), c.windows) << "'" << c.line << "'";
    }
    EXPECT_EQ(isDataLine3dl(" 0 1 2"), isDataLine3dlMac(" 0 1 2"));  // this build uses the macOS form
}

TEST(ThreeDlLines, MeshLine)
{
    const struct {
        std::string line;
        // Expected sample count, or 0 when the line is not a mesh line: five pieces or fewer, or a
        // '#' among them, while pieces of letters still count.
        int size;
    } cases[] = {
        {"0 64 128 192 256 320 384 448 512 576 640 704 768 832 896 960 1023", 17},
        {"0 64 128 192 256 320 384 448 512 576 640 704 768 832 896 960 1023\r", 17},
        {"0 1 2 3 4 5", 6},
        {"0  1 2 3 4 5 \r", 6},        // empty pieces and a lone carriage return do not count
        {"0 1 2 3 4", 0},              // five samples
        {"0 1 2 3 4 \r", 0},
        {"Mesh 4 12", 0},
        {"# 0 1 2 3 4 5 6", 0},
        {"0 1 2 3 4 5 #", 0},
        {"", 0},
        {"a b c d e f", 6},            // the values of the pieces are not used
        // Blanks and tabs separate, leading, trailing and repeated.
        {"0\t64\t128\t192\t256\t320", 6},
        {"\t0 1 2  3\t\t4 5 \t", 6},
        {"0\t1\t2\t3\t4\t5\r", 6},
        {"0\t1\t2\t3\t4\t\r", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(meshSize3dl(c.line), c.size) << "'" << c.line << "'";
}

TEST(ScanThreeFloats, AgreesWithSscanfOnAnyText)
{
    // Holds every character a float can contain, plus a few letters, blanks, tabs and carriage
    // returns, so random lines often hit partial numbers such as "1e+" or "-.".
    const char alphabet[] = " -+.0123456789eExn\t\r";
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> length(0, 24);
    // Subtracting 2 keeps the terminating NUL of the array out of the picks.
    std::uniform_int_distribution<int> pick(0, sizeof alphabet - 2);
    for (int round = 0; round < 200000; ++round) {
        std::string line(length(random), ' ');
        for (char& c : line) c = alphabet[pick(random)];
        // Both arrays start at -7, so slots past the count read must stay untouched by both
        // readers.
        float got[3] = {-7, -7, -7}, want[3] = {-7, -7, -7};
        const int gotCount = scanThreeFloats(line, got);
        int wantCount = std::sscanf(line.c_str(), "%f %f %f", &want[0], &want[1], &want[2]);
        // sscanf returns EOF, a negative value, when the input ends before the first conversion,
        // as on an empty or all-blank line; scanThreeFloats reports 0 then.
        if (wantCount < 0) wantCount = 0;
        ASSERT_EQ(gotCount, wantCount) << "'" << line << "'";
        for (int k = 0; k < 3; ++k) ASSERT_TRUE(sameBits(got[k], want[k])) << "'" << line << "' #" << k;
    }
}

TEST(ScanThreeFloats, ReadsTheUsualShapes)
{
    float v[3] = {0, 0, 0};
    EXPECT_EQ(scanThreeFloats("1023 0 4095", v), 3);
    EXPECT_EQ(v[0], 1023.0f);
    EXPECT_EQ(v[2], 4095.0f);
    // Only the first three numbers are read; later numbers and words are ignored.
    EXPECT_EQ(scanThreeFloats("12 34 56 78 extra", v), 3);
    EXPECT_EQ(v[2], 56.0f);
    float partial[3] = {0, 0, 0};
    // Reading stops at the first failed conversion, as with sscanf, and the count covers only the
    // slots written.
    EXPECT_EQ(scanThreeFloats("5 6 x", partial), 2);
    EXPECT_EQ(partial[2], 0.0f);  // left alone
}
