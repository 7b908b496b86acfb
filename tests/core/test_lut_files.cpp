/*
 * Tests the .cube and .3dl readers of Lut and the format dispatch in loadFromFile, using text in
 * temporary files and stored fixtures. In every failing case tested here the readers give an
 * unloaded Lut with no table and size 0, including a file that cannot be opened or one with too
 * few entries. They also fill a caller-owned preset string from the lines after a "#64BLOB" line,
 * unless told to stop there. entry() reads tables with red fastest; .cube lines already come in
 * that order, while .3dl lines come with blue fastest and get reordered.
 */
#include "core/base64.h"
#include "core/lut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "tests/core/temp_file.h"

namespace {

// Folder of the stored fixture files, supplied as a compile-time definition.
const std::string kFixtures = KOLVANE_CORE_FIXTURES;

// The eight entries of a 2^3 identity-like table, one per line, red fastest.
const char* const kEightLines =
    "0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";

// stopAtBlob defaults to true and the preset string is thrown away; both helpers return whatever
// the reader gives.
Lut readCubeText(const std::string& text, bool stopAtBlob = true)
{
    TempFile file(text);
    std::string blob;
    return Lut::loadFromFileCUBE(file.path(), blob, stopAtBlob);
}

Lut read3dlText(const std::string& text, bool stopAtBlob = true)
{
    TempFile file(text, ".3dl");
    std::string blob;
    return Lut::loadFromFileKVN(file.path(), blob, stopAtBlob);
}

// Reads entry (r, g, b) from the float table: four floats per entry, blue slowest and red fastest.
std::array<float, 4> entry(const Lut& lut, int r, int g, int b)
{
    const int n = lut.getDimSize();
    const float* e = lut.getData() + ((b * n + g) * n + r) * 4;
    return {e[0], e[1], e[2], e[3]};
}

// A .3dl file: mesh line, then one line per entry with blue varying fastest.
std::string make3dl(int n, const std::function<std::string(int r, int g, int b)>& line)
{
    std::string text;
    // The mesh line lists n samples 0, 64, 128, …; the tests expect the size to equal that count.
    for (int i = 0; i < n; ++i) text += std::to_string(i * 64) + (i + 1 < n ? " " : "\n");
    // Data lines come red slowest and blue fastest, so the line index is (r·n + g)·n + b.
    for (int r = 0; r < n; ++r)
        for (int g = 0; g < n; ++g)
            for (int b = 0; b < n; ++b) text += line(r, g, b) + "\n";
    return text;
}

std::string withoutLineFeeds(std::string text)
{
    // Predicts a preset string collected from .3dl lines, which comes out joined without line
    // feeds.
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    return text;
}

}  // namespace

// ---- .cube -----------------------------------------------------------------------------------

TEST(CubeReader, ReadsSizeEntriesAndNamesTheLutWithItsPath)
{
    // The TITLE line is not data and takes no entry.
    TempFile file(std::string("TITLE \"two\"\nLUT_3D_SIZE 2\n") + kEightLines);
    std::string blob = "untouched";
    const Lut lut = Lut::loadFromFileCUBE(file.path(), blob, true);
    ASSERT_TRUE(lut.isLoaded());
    EXPECT_EQ(lut.getDimSize(), 2);
    // The name is the path as given, and with no blob line the caller's string is left alone.
    EXPECT_EQ(lut.getName(), file.path());
    EXPECT_EQ(lut.getInputRange0(), 0.0f);
    EXPECT_EQ(lut.getInputRange1(), 1.0f);
    EXPECT_EQ(blob, "untouched");
    // Red varies fastest both in the file and in the table, so line m lands at entry m.
    for (int b = 0; b < 2; ++b)
        for (int g = 0; g < 2; ++g)
            for (int r = 0; r < 2; ++r)
                EXPECT_EQ(entry(lut, r, g, b), (std::array<float, 4>{float(r), float(g), float(b), 1.0f}));
}

TEST(CubeReader, SizeLineRules)
{
    // Every header is followed by the eight entries, so a valid size of 2 loads, and any rejected
    // size line leaves the size at 0.
    const struct {
        std::string header;
        int size;
    } cases[] = {
        {"LUT_3D_SIZE 2\n", 2},
        {"LUT_3D_SIZE 2 \n", 2},              // a trailing blank adds no piece
        {"LUT_3D_SIZE 2\r\n", 2},
        {"LUT_3D_SIZE 2abc\n", 2},            // reading stops at the first non-digit
        {"LUT_3D_SIZE +2\n", 2},
        {"LUT_3D_SIZE  2\n", 0},              // two blanks: three pieces
        {" LUT_3D_SIZE 2\n", 0},              // keywords start in the first column
        {"LUT_3D_SIZE\n", 0},
        {"LUT_3D_SIZE 0\n", 0},
        {"LUT_3D_SIZE -2\n", 0},
        {"LUT_3D_SIZE abc\n", 0},
        {"LUT_3D_SIZE 257\n", 0},             // above the limit for files
        {"LUT_3D_SIZE 4294967298\n", 0},      // does not fit an int (would wrap to 2)
        {"LUT_3D_SIZE 99999999999999999999999\n", 0},
        {"LUT_3D_SIZE 5\nLUT_3D_SIZE 2\n", 2},  // a later size line replaces an earlier one
        {"LUT_3D_SIZE 2\nLUT_3D_SIZE 4294967298\n", 0},
        {"", 0},
    };
    // Size 0 and not loaded go together; a later unusable size line overrides a valid earlier one,
    // and an empty header gives 0.
    for (const auto& c : cases) {
        const Lut lut = readCubeText(c.header + kEightLines);
        EXPECT_EQ(lut.getDimSize(), c.size) << c.header;
        EXPECT_EQ(lut.isLoaded(), c.size > 0) << c.header;
    }
}

TEST(CubeReader, SizeLineMayFollowTheData)
{
    const Lut lut = readCubeText(std::string(kEightLines) + "LUT_3D_SIZE 2\n");
    ASSERT_TRUE(lut.isLoaded());
    EXPECT_EQ(entry(lut, 1, 0, 1), (std::array<float, 4>{1, 0, 1, 1}));
}

TEST(CubeReader, InputRange)
{
    const struct {
        std::string line;
        float low, high;
    } cases[] = {
        {"LUT_3D_INPUT_RANGE -0.1 1.1\n", -0.1f, 1.1f},
        {"LUT_3D_INPUT_RANGE 0.0 4.5\r\n", 0.0f, 4.5f},
        {"LUT_3D_INPUT_RANGE abc 2\n", 0.0f, 2.0f},     // text that is not a number reads as 0
        {"LUT_3D_INPUT_RANGE  0.5 2\n", 0.0f, 1.0f},    // four pieces: ignored
        {"LUT_3D_INPUT_RANGE 0.5\n", 0.0f, 1.0f},
    };
    // A range line must split into exactly three pieces; otherwise the default 0 to 1 stays and
    // the LUT still loads.
    for (const auto& c : cases) {
        const Lut lut = readCubeText("LUT_3D_SIZE 2\n" + c.line + kEightLines);
        ASSERT_TRUE(lut.isLoaded()) << c.line;
        EXPECT_EQ(lut.getInputRange0(), c.low) << c.line;
        EXPECT_EQ(lut.getInputRange1(), c.high) << c.line;
    }
}

TEST(CubeReader, MissingEntriesGiveNoTableAndExtraLinesAreIgnored)
{
    // A truncated file (an interrupted download) would otherwise render mostly black.
    const Lut shortLut = readCubeText("LUT_3D_SIZE 2\n0.5 0.5 0.5\n0.25 0.25 0.25\n");
    // Two entries out of eight give no table at all, rather than a partly filled one.
    EXPECT_FALSE(shortLut.isLoaded());
    EXPECT_EQ(shortLut.getData(), nullptr);
    EXPECT_EQ(shortLut.getDimSize(), 0);
    // Skipping 6 characters drops "0 0 0\n" and leaves seven entries.
    EXPECT_FALSE(readCubeText(std::string("LUT_3D_SIZE 2\n") + (kEightLines + 6)).isLoaded());  // seven

    const Lut longLut = readCubeText(std::string("LUT_3D_SIZE 2\n") + kEightLines + "0.5 0.5 0.5\n");
    // The ninth data line is ignored, so the last entry still holds 1 1 1, not 0.5.
    EXPECT_EQ(entry(longLut, 1, 1, 1), (std::array<float, 4>{1, 1, 1, 1}));
}

TEST(CubeReader, TruncatedFileGivesTheEmptyLut)
{
    // A 9^3 file cut short after a line or in the middle of one, and the same file whole.
    std::string text = "TITLE \"cut\"\nLUT_3D_SIZE 9\n";
    // 729 = 9³ lines of 27 characters each.
    for (int m = 0; m < 729; ++m) text += "0.500000 0.250000 0.125000\n";
    EXPECT_TRUE(readCubeText(text).isLoaded());
    // The cuts drop the last line whole, end 10 characters before the file's end, halve the file,
    // or stop 14 characters into the first data line after the 26-byte header.
    for (std::size_t cut : {text.size() - 27, text.size() - 10, text.size() / 2, std::size_t(40)}) {
        TempFile file(text.substr(0, cut));
        std::string blob;
        EXPECT_FALSE(Lut::loadFromFileCUBE(file.path(), blob, false).isLoaded()) << cut;
    }
}

TEST(CubeReader, TinyFilesDeclaringHugeSizesCostNothing)
{
    // 29 bytes declaring 666^3 entries (above the limit), and sizes within the limit with one
    // entry: none of them gets a table.
    std::string blob;
    const Lut huge = Lut::loadFromFileCUBE(kFixtures + "/size_666.cube", blob, false);
    EXPECT_FALSE(huge.isLoaded());
    EXPECT_EQ(huge.getData(), nullptr);
    // Sizes 256, 200 and 129 are within the limit, but a single entry falls far short, and getData
    // must stay null.
    for (int size : {256, 200, 129}) {
        const Lut lut = readCubeText("LUT_3D_SIZE " + std::to_string(size) + "\n0.25 0.5 0.5\n");
        EXPECT_FALSE(lut.isLoaded()) << size;
        EXPECT_EQ(lut.getData(), nullptr) << size;
    }
}

TEST(CubeReader, LinesThatAreNotDataAreSkippedWithoutTakingAnEntry)
{
    // 10 + 118 = 128 characters.
    const std::string tooLong = "0.5 0.5 0." + std::string(118, '5');  // 128 characters
    // The too-long line, the line with a trailing note and the DOMAIN_MIN line are all skipped;
    // 0.25 0.5 0.75 becomes entry 0 and the seven lines after it fill entries 1 to 7.
    const Lut lut = readCubeText("LUT_3D_SIZE 2\n" + tooLong + "\n0.1 0.2 0.3 # note\nDOMAIN_MIN 0 0 0\n" +
                                 "0.25 0.5 0.75\n" + (kEightLines + 6));
    ASSERT_TRUE(lut.isLoaded());
    EXPECT_EQ(entry(lut, 0, 0, 0), (std::array<float, 4>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(entry(lut, 1, 0, 0), (std::array<float, 4>{1, 0, 0, 1}));
}

TEST(CubeReader, ReadsExponentsWithAnExplicitSign)
{
    // numpy's savetxt default ("%.18e"): every number carries "e+00" or "e-01".
    std::string text = "LUT_3D_SIZE 2\n";
    char line[128];
    for (int b = 0; b < 2; ++b)
        for (int g = 0; g < 2; ++g)
            for (int r = 0; r < 2; ++r) {
                // %.18e writes every value with a signed exponent; 20.0 for blue 1 gives the e+01
                // checked below.
                std::snprintf(line, sizeof line, "%.18e %.18e %.18e\n", 0.1 + 0.9 * r, 0.25 * g, 20.0 * b);
                text += line;
            }
    ASSERT_NE(text.find("e+01"), std::string::npos);
    const Lut lut = readCubeText(text);
    ASSERT_TRUE(lut.isLoaded());
    for (int b = 0; b < 2; ++b)
        for (int g = 0; g < 2; ++g)
            for (int r = 0; r < 2; ++r)
                EXPECT_EQ(entry(lut, r, g, b),
                          (std::array<float, 4>{float(0.1 + 0.9 * r), float(0.25 * g), float(20.0 * b), 1.0f}));
}

TEST(CubeReader, ReadsIndentedPaddedAndCapitalExponentLinesAsData)
{
    // Such files would otherwise load as an all-black table.
    for (const char* name : {"indented.cube", "padded.cube"}) {
        std::string blob;
        const Lut lut = Lut::loadFromFileCUBE(kFixtures + "/" + name, blob, true);
        ASSERT_TRUE(lut.isLoaded()) << name;
        for (int b = 0; b < 2; ++b)
            for (int g = 0; g < 2; ++g)
                for (int r = 0; r < 2; ++r) {
                    const auto e = entry(lut, r, g, b);
                    EXPECT_FLOAT_EQ(e[0], 0.1f + 0.8f * r) << name;
                    EXPECT_FLOAT_EQ(e[1], 0.05f + 0.9f * g) << name;
                    EXPECT_FLOAT_EQ(e[2], 0.2f + 0.6f * b) << name;
                    EXPECT_EQ(e[3], 1.0f);
                }
    }
}

TEST(CubeReader, GradingToolShapedFileWithCrlfDomainAndScientificNotation)
{
    // 33^3, TITLE and DOMAIN lines, CRLF endings, small values in exponent form (lower and upper
    // case), generated here rather than stored (about 1 MB).
    const int n = 33;
    // Values drop steeply towards 0: red 1 gives 0.98/32768 ≈ 2.99e-05, which %.6g writes in
    // exponent form.
    auto value = [](int i, int k) { return std::pow(i / 32.0, 3.0 + k) * 0.98; };
    std::string text = "TITLE \"Film Look 33\"\r\n# generated\r\nDOMAIN_MIN 0.0 0.0 0.0\r\n"
                       "DOMAIN_MAX 1.0 1.0 1.0\r\nLUT_3D_SIZE 33\r\n\r\n";
    std::vector<std::string> written;
    char line[128];
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r) {
                // Odd r + g picks lower-case %g and even picks upper-case %G, so both exponent
                // letters appear.
                std::snprintf(line, sizeof line, (r + g) % 2 ? "%.6g %.6g %.6g" : "%.6G %.6G %.6G", value(r, 0),
                              value(g, 1), value(b, 2));
                written.push_back(line);
                text += line;
                text += "\r\n";
            }
    EXPECT_NE(text.find("e-05"), std::string::npos);
    EXPECT_NE(text.find("E-05"), std::string::npos);

    const Lut lut = readCubeText(text);
    ASSERT_TRUE(lut.isLoaded());
    ASSERT_EQ(lut.getDimSize(), n);
    for (std::size_t m = 0; m < written.size(); ++m) {
        float want[3];
        // The expected floats come from sscanf of the very line that was written, so the reader
        // must match that conversion exactly; entries are compared in file order.
        ASSERT_EQ(std::sscanf(written[m].c_str(), "%f %f %f", &want[0], &want[1], &want[2]), 3);
        const float* got = lut.getData() + 4 * m;
        ASSERT_EQ(got[0], want[0]) << written[m];
        ASSERT_EQ(got[1], want[1]) << written[m];
        ASSERT_EQ(got[2], want[2]) << written[m];
        ASSERT_EQ(got[3], 1.0f);
    }
}

TEST(CubeReader, PresetTextAfterBlobLine)
{
    const std::string path = kFixtures + "/preset_blob.cube";
    std::string blob = "caller's";
    // With stopAtBlob false, the fixture's text after its blob line is collected into blob and
    // replaces the caller's value.
    Lut lut = Lut::loadFromFileCUBE(path, blob, false);
    ASSERT_TRUE(lut.isLoaded());
    EXPECT_EQ(blob, "S29sdmFuZSBwcmVzZXQh");
    // The collected text must base64-decode to the expected bytes.
    const std::vector<unsigned char> preset = base64_decodeu(blob);
    EXPECT_EQ(std::string(preset.begin(), preset.end()), "Kolvane preset!");

    blob = "caller's";
    // With stopAtBlob true, reading ends at the blob line; the LUT still loads and the caller's
    // string is kept.
    lut = Lut::loadFromFileCUBE(path, blob, true);
    EXPECT_TRUE(lut.isLoaded());
    EXPECT_EQ(blob, "caller's");

    // A file without a blob line, read with stopAtBlob false, leaves the string empty.
    const Lut plain = Lut::loadFromFileCUBE(kFixtures + "/indented.cube", blob, false);
    EXPECT_TRUE(plain.isLoaded());
    EXPECT_EQ(blob, "");
}

TEST(CubeReader, BlobLineContributions)
{
    // After the first #64BLOB line, each line adds its text minus a leading #: "AAAA", "BBBB",
    // then "64BLOB" from the second blob line. The first blob line adds nothing of its own.
    TempFile file(std::string("LUT_3D_SIZE 2\n") + kEightLines + "#64BLOB first line is not text\n#AAAA\nBBBB\n#64BLOB\n");
    std::string blob;
    Lut::loadFromFileCUBE(file.path(), blob, false);
    EXPECT_EQ(blob, "AAAABBBB64BLOB");
}

TEST(CubeReader, SizeAfterBlobLineCountsOnlyWhenReadingOn)
{
    const std::string text = std::string("#64BLOB\n#AAAA\nLUT_3D_SIZE 2\n") + kEightLines;
    // With stopAtBlob true, the size line after the blob line is never read, so the LUT fails to
    // load; when reading on, the size and entries still count.
    EXPECT_FALSE(readCubeText(text, true).isLoaded());
    EXPECT_TRUE(readCubeText(text, false).isLoaded());
}

TEST(CubeReader, QuotedPathOpensAndTheNameHasNoQuotes)
{
    TempFile file(std::string("LUT_3D_SIZE 2\n") + kEightLines);
    std::string blob;
    // Surrounding quotes are removed both for opening the file and for the stored name.
    const Lut lut = Lut::loadFromFileCUBE("\"" + file.path() + "\"", blob, true);
    ASSERT_TRUE(lut.isLoaded());
    EXPECT_EQ(lut.getName(), file.path());
}

TEST(CubeReader, MissingFileGivesTheEmptyLut)
{
    std::string blob = "kept";
    // The name stays empty and the caller's string is untouched.
    const Lut lut = Lut::loadFromFileCUBE("/nonexistent/folder/none.cube", blob, false);
    EXPECT_FALSE(lut.isLoaded());
    EXPECT_EQ(lut.getData(), nullptr);
    EXPECT_EQ(lut.getName(), "");
    EXPECT_EQ(blob, "kept");
}

// ---- dispatch ----------------------------------------------------------------------------------

TEST(LoadFromFile, DispatchesByFormat)
{
    TempFile cube(std::string("LUT_3D_SIZE 2\n") + kEightLines);
    // The lambda ignores its arguments; every entry is 1 2 3.
    TempFile threeDl(make3dl(6, [](int r, int g, int b) { return "1 2 3"; }), ".3dl");
    std::string blob;
    // Format 0 reads .cube and 1 reads .3dl; the .3dl reader rejects a .cube file, and any other
    // format number gives the empty LUT.
    EXPECT_EQ(Lut::loadFromFile(cube.path(), blob, true, 0).getDimSize(), 2);
    EXPECT_EQ(Lut::loadFromFile(threeDl.path(), blob, true, 1).getDimSize(), 6);
    EXPECT_FALSE(Lut::loadFromFile(cube.path(), blob, true, 1).isLoaded());  // a .cube has no mesh line
    for (int format : {2, -1, 100}) EXPECT_FALSE(Lut::loadFromFile(cube.path(), blob, false, format).isLoaded());
}

// ---- .3dl ----------------------------------------------------------------------------------------

TEST(ThreeDlReader, TwelveBitFileWithSeventeenSampleMesh)
{
    std::string blob;
    const Lut lut = Lut::loadFromFileKVN(kFixtures + "/twelve_bit_17.3dl", blob, true);
    ASSERT_TRUE(lut.isLoaded());
    ASSERT_EQ(lut.getDimSize(), 17);
    EXPECT_EQ(lut.getInputRange0(), 0.0f);
    EXPECT_EQ(lut.getInputRange1(), 1.0f);
    for (int r = 0; r < 17; ++r)
        for (int g = 0; g < 17; ++g)
            for (int b = 0; b < 17; ++b) {
                const auto e = entry(lut, r, g, b);
                // The fixture's values reach 4095, so all are divided by 4095; red r·256 + 7 is
                // capped at 4095.
                ASSERT_EQ(e[0], float(std::min(4095, r * 256 + 7) / 4095.0));
                ASSERT_EQ(e[1], float(g * 240 / 4095.0));
                ASSERT_EQ(e[2], float(b * 255 / 4095.0));
                ASSERT_EQ(e[3], 1.0f);
            }
}

TEST(ThreeDlReader, FileOrderHasBlueFastest)
{
    // Line n carries the number n, so each table entry shows which line filled it.
    int lineNumber = 0;
    const Lut lut = read3dlText(make3dl(17, [&](int, int, int) {
        // Taking the count modulo 1000 keeps every value below 1024 over 4913 = 17³ lines, so the
        // file stays 10-bit and values are divided by 1023.
        const std::string v = std::to_string(lineNumber++ % 1000);
        return v + " " + v + " " + v;
    }));
    ASSERT_EQ(lut.getDimSize(), 17);
    // 289 = 17², so table entry 289 is blue 1, which is the second file line because blue varies
    // fastest in the file.
    EXPECT_EQ(lut.getData()[289 * 4], float(1 / 1023.0));  // second line: red 0, green 0, blue 1
    EXPECT_EQ(lut.getData()[17 * 4], float(17 / 1023.0));  // 18th line: red 0, green 1, blue 0
    EXPECT_EQ(lut.getData()[1 * 4], float(289 / 1023.0));  // 290th line: red 1, green 0, blue 0
}

TEST(ThreeDlReader, SampleDepthIsTakenFromTheLargestValue)
{
    // The largest value is 1023, which means 10-bit samples: 512 becomes 512/1023.
    const Lut tenBit = read3dlText(make3dl(6, [](int r, int g, int b) { return r == 5 ? "1023 0 512" : "0 0 0"; }));
    EXPECT_EQ(entry(tenBit, 5, 0, 0)[0], 1.0f);
    EXPECT_EQ(entry(tenBit, 5, 0, 0)[2], float(512 / 1023.0));

    // A single value of 1024 switches the whole file to 12-bit and divides every value by 4095,
    // including those at 1023.
    const Lut twelveBit = read3dlText(make3dl(6, [](int r, int g, int b) {
        return r == 5 && g == 5 && b == 5 ? "1024 0 0" : "1023 0 512";
    }));
    EXPECT_EQ(entry(twelveBit, 5, 5, 5)[0], float(1024 / 4095.0));
    EXPECT_EQ(entry(twelveBit, 0, 0, 0)[0], float(1023 / 4095.0));
    EXPECT_EQ(entry(twelveBit, 0, 0, 0)[2], float(512 / 4095.0));
}

TEST(ThreeDlReader, MeshSearchSkipsLinesThatAreNotMeshLines)
{
    const std::string body = make3dl(6, [](int r, int g, int b) { return "1023 1023 1023 7"; });
    // The lines before the real mesh are passed over: a # comment with seven numbers, 3DMESH,
    // "Mesh 4 12" and a five-number line. The fourth number, 7, on each data line is ignored.
    const Lut lut = read3dlText("# comment 0 1 2 3 4 5 6\n3DMESH\nMesh 4 12\n0 1 2 3 4\n" + body);
    ASSERT_EQ(lut.getDimSize(), 6);
    EXPECT_EQ(entry(lut, 5, 5, 5), (std::array<float, 4>{1, 1, 1, 1}));
}

TEST(ThreeDlReader, FailuresGiveTheEmptyLut)
{
    std::string hugeMesh;
    // kMaxDimSize + 1 samples, one more than a mesh line may list.
    for (int i = 0; i < Lut::kMaxDimSize + 1; ++i) hugeMesh += std::to_string(i) + " ";
    const std::string cases[] = {
        "",
        "0 1 2 3 4\n1 2 3\n",           // five samples
        "# 0 1 2 3 4 5\n",
        hugeMesh + "\n1 2 3\n",          // more samples than a file may declare
        make3dl(6, [](int, int, int) { return "1 2 3"; }).substr(40),  // a mesh without its first samples
    };
    for (const auto& text : cases) {
        const Lut lut = read3dlText(text);
        EXPECT_FALSE(lut.isLoaded()) << text.substr(0, 40);
        EXPECT_EQ(lut.getDimSize(), 0);
    }
    std::string blob = "kept";
    EXPECT_FALSE(Lut::loadFromFileKVN("/nonexistent/none.3dl", blob, false).isLoaded());
    EXPECT_EQ(blob, "kept");
}

TEST(ThreeDlReader, OddLinesAreNotEntries)
{
    // The macOS-form test: a data line starts with three numbers, the first with a digit.
    const std::string body = make3dl(6, [](int, int, int) { return "0 0 1023"; });
    // Offset just past the mesh line.
    const std::size_t mesh = body.find('\n') + 1;
    // Of the five inserted lines, "-1 0 0", "1023 0" and "#0 0 0" are not entries, while "1023 0
    // 0" and "0 1023 0 extra words" become the first two. Each body line "0 0 1023\n" is 9
    // characters, so dropping 18 keeps 216 entries.
    const Lut lut = read3dlText(body.substr(0, mesh) + "-1 0 0\n1023 0\n#0 0 0\n1023 0 0\n0 1023 0 extra words\n" +
                                body.substr(mesh + 2 * 9));  // two entries fewer from the body
    ASSERT_EQ(lut.getDimSize(), 6);
    // Blue varies fastest in the file, so the first lines fill blue 0, 1 and 2; blue 2 gets the
    // first remaining body line, 0 0 1023.
    EXPECT_EQ(entry(lut, 0, 0, 0), (std::array<float, 4>{1, 0, 0, 1}));
    EXPECT_EQ(entry(lut, 0, 0, 1), (std::array<float, 4>{0, 1, 0, 1}));
    EXPECT_EQ(entry(lut, 0, 0, 2), (std::array<float, 4>{0, 0, 1, 1}));
}

TEST(ThreeDlReader, ShortFileGivesNoTable)
{
    // One entry missing, and the 2 KB file whose mesh line lists 812 samples (it cost gigabytes
    // and most of a minute): neither gets a table.
    const std::string body = make3dl(6, [](int, int, int) { return "512 512 512"; });
    EXPECT_TRUE(read3dlText(body).isLoaded());
    // Each "512 512 512\n" is 12 characters, so exactly one entry is removed.
    EXPECT_FALSE(read3dlText(body.substr(0, body.size() - 12)).isLoaded());
    std::string blob;
    const Lut huge = Lut::loadFromFileKVN(kFixtures + "/mesh_812.3dl", blob, false);
    EXPECT_FALSE(huge.isLoaded());
    EXPECT_EQ(huge.getData(), nullptr);
    // Within the limit, but with 40 entries for 256^3.
    std::string fewLines = "0";
    for (int i = 1; i < Lut::kMaxDimSize; ++i) fewLines += " " + std::to_string(i * 4);
    for (int i = 0; i < 40; ++i) fewLines += "\n1 2 3";
    EXPECT_FALSE(read3dlText(fewLines).isLoaded());
}

TEST(ThreeDlReader, BlanksAndTabsSeparateInMeshAndDataLines)
{
    // Written with a tab-separated mesh, indented and tab-separated data, trailing blanks and CRLF:
    // each such file would otherwise load black or not at all.
    const struct {
        const char* meshSeparator;
        const char* format;
    } cases[] = {
        {"\t", "%d\t%d\t%d\r"},
        {" ", "  %d %d %d  "},
        {"  \t", "\t%d \t%d\t\t%d\t"},
        {" ", "%d %d %d\t0\t0"},  // later numbers are ignored
    };
    for (const auto& c : cases) {
        // The mesh line starts with a tab and lists 0 to 1000 in steps of 200; values up to 1000
        // stay 10-bit, so each is divided by 1023.
        std::string text = "\t";
        for (int i = 0; i < 6; ++i) text += std::to_string(i * 200) + c.meshSeparator;
        text += "\n";
        char line[64];
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b) {
                    std::snprintf(line, sizeof line, c.format, r * 200, g * 200, b * 200);
                    text += std::string(line) + "\n";
                }
        const Lut lut = read3dlText(text);
        ASSERT_EQ(lut.getDimSize(), 6) << c.format;
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    ASSERT_EQ(entry(lut, r, g, b), (std::array<float, 4>{float(r * 200 / 1023.0), float(g * 200 / 1023.0),
                                                                        float(b * 200 / 1023.0), 1.0f}))
                        << c.format;
    }
}

TEST(ThreeDlReader, PresetTextBeforeTheMeshOrAfterTheLastEntry)
{
    const std::string body = make3dl(6, [](int, int, int) { return "0 0 0"; });
    // Each case gives the file text and the preset string expected after reading on with
    // stopAtBlob false.
    const struct {
        std::string text;
        std::string blob;
    } cases[] = {
        // Every later line contributes, except the mesh line, which the mesh search takes.
        {"#64BLOB\n#AAAA\n" + body, "AAAA" + withoutLineFeeds(body.substr(body.find('\n')))},
        {body + "#64BLOB\n#AAAA\nBBBB\n", "AAAABBBB"},
        {"0 1 2 3 4 5\n#64BLOB\n#AAAA\n" + body.substr(body.find('\n') + 1), ""},  // while collecting it is a comment
        {body, ""},
    };
    for (const auto& c : cases) {
        TempFile file(c.text, ".3dl");
        std::string blob = "old";
        EXPECT_TRUE(Lut::loadFromFileKVN(file.path(), blob, false).isLoaded());
        // Comparing the first 100 characters and the length keeps failure messages short for the
        // long first case.
        EXPECT_EQ(blob.substr(0, 100), c.blob.substr(0, 100));
        EXPECT_EQ(blob.size(), c.blob.size());
    }
}

TEST(ThreeDlReader, StopAtBlobEndsReadingAtTheBlobLine)
{
    // The blob line comes before the mesh, so stopping there leaves no mesh: the LUT fails to load
    // and the string keeps "old".
    TempFile file("#64BLOB\n" + make3dl(6, [](int, int, int) { return "0 0 0"; }), ".3dl");
    std::string blob = "old";
    EXPECT_FALSE(Lut::loadFromFileKVN(file.path(), blob, true).isLoaded());
    EXPECT_EQ(blob, "old");
}
