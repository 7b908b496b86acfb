// The PiPL resource's bytes, written out by hand from the property table.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "plugin/pipl.h"

namespace {

// Rebuilds the resource independently, so that a change to the property table has to be made in
// both places.
std::vector<uint8_t> expectedResource() {
    std::vector<uint8_t> out;
    auto raw = [&](const std::string& s) { out.insert(out.end(), s.begin(), s.end()); };
    auto bytes = [&](std::initializer_list<uint8_t> b) { out.insert(out.end(), b); };
    // Every property: vendor '8BIM' and its key as little-endian words, id 0, data length.
    auto header = [&](const std::string& reversedKey, uint8_t length) {
        raw("MIB8");
        raw(reversedKey);
        bytes({0, 0, 0, 0, length, 0, 0, 0});
    };

    // The 12 in this header is the property count, the same number the walk in the next test
    // counts.
    bytes({1, 0, 0, 0, 0, 0, 12, 0, 0, 0});
    header("dnik", 4);
    raw("TKFe");
    // Length 20 is one count byte, the 15 characters and 4 zero bytes.
    header("eman", 20);
    bytes({15});
    raw("Kolvane Plug-in");
    bytes({0, 0, 0, 0});
    // Likewise 12 here is 1 + 7 characters + 4 zero bytes.
    header("gtac", 12);
    bytes({7});
    raw("Kolvane");
    bytes({0, 0, 0, 0});
    header("4668", 16);
    raw("EntryPointFunc");
    bytes({0, 0});
    header("RVPe", 4);
    bytes({2, 0, 0, 0});
    header("RVSe", 4);
    bytes({13, 0, 17, 0});
    header("REVe", 4);
    bytes({0x01, 0x00, 0x08, 0x00});
    // Only 2 bytes of data are declared but 4 are written, because each property's data is padded
    // up to a multiple of four.
    header("FNIe", 2);
    bytes({0, 0, 0, 0});
    header("OLGe", 4);
    bytes({0x40, 0x04, 0x40, 0x00});
    header("2LGe", 4);
    bytes({0x40, 0x94, 0x00, 0x00});
    header("ANMe", 20);
    bytes({15});
    raw("Kolvane Plug-in");
    bytes({0, 0, 0, 0});
    header("LFea", 4);
    bytes({8, 0, 0, 0});
    return out;
}

TEST(PiPLResource, MatchesThePropertyTableByteForByte) {
    const std::vector<uint8_t> actual = buildPiPLResource();
    const std::vector<uint8_t> expected = expectedResource();
    ASSERT_EQ(actual.size(), expected.size());
    // The sizes are asserted first, so this byte loop never reads past either vector.
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(actual[i], expected[i]) << "at byte " << i;
}

TEST(PiPLResource, EveryPropertyStartsOnItsOwnFourBytePadding) {
    // After the 10-byte header, each property is 16 bytes of header and padded data.
    const std::vector<uint8_t> r = buildPiPLResource();
    size_t at = 10;
    int properties = 0;
    while (at < r.size()) {
        ASSERT_EQ(std::string(r.begin() + at, r.begin() + at + 4), "MIB8");
        // The length is read as a little-endian word at offset 12 of each property; the top byte
        // is widened to uint32_t before shifting so that it is not shifted into a signed int.
        const uint32_t length = r[at + 12] | r[at + 13] << 8 | r[at + 14] << 16 | uint32_t(r[at + 15]) << 24;
        // Skips the 16-byte property header plus the length rounded up to four, e.g. length 2
        // moves 16 + 4 = 20 bytes.
        at += 16 + (length + 3) / 4 * 4;
        ++properties;
    }
    // Landing exactly on the end proves no trailing bytes and no property that runs past the end.
    EXPECT_EQ(at, r.size());
    EXPECT_EQ(properties, 12);
}

}  // namespace
