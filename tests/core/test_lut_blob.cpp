/*
 * Builds LUT records in memory byte by byte and checks how the Lut constructor that takes a raw
 * buffer and a length accepts or rejects them. Each blob holds a 32-bit N at offset 12 and three
 * bytes per entry from offset 88, so a record of size N needs 88 + 3·N³ bytes. The tests cover the
 * size rules, how entry bytes become floats, and what a rejected record reports.
 */
#include "core/lut.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A blob of `size` bytes declaring N = n, entries filled from `entry`, the rest of the header noise.
std::vector<unsigned char> blob(std::size_t size, int32_t n, unsigned char headerFill = 0xAB)
{
    // Every byte starts as the header fill; the loop below then writes N into bytes 12 to 15, low
    // byte first.
    std::vector<unsigned char> bytes(size, headerFill);
    const uint32_t raw = static_cast<uint32_t>(n);
    for (int i = 0; i < 4; ++i) bytes[12 + i] = static_cast<unsigned char>(raw >> (8 * i));
    // Entry bytes get i·7 mod 256, so the table varies and does not depend on the header fill.
    for (std::size_t i = 88; i < size; ++i) bytes[i] = static_cast<unsigned char>(i * 7);
    return bytes;
}

Lut decode(const std::vector<unsigned char>& bytes)
{
    return Lut(bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace

// Each case also checks the defaults (range 0 to 1, empty name), whether or not the record loads;
// for example N = 6 needs 88 + 3·216 = 736 bytes, which fits in 1000.
TEST(LutBlob, SizeRules)
{
    const struct {
        std::size_t size;
        int32_t n;
        bool loads;
    } cases[] = {
        {999, 2, false},               // under 1000 bytes, though N = 2 needs only 112
        {1000, 6, true},               // needs 736; the rest is ignored
        {1000, 7, false},              // needs 1117
        {88 + 3 * 35937, 33, true},    // exactly enough
        {88 + 3 * 35937 - 1, 33, false},
        {1000, 0, false},
        {1000, -1, false},
        {1000, INT32_MIN, false},
        {100000, INT32_MAX, false},    // no overflow in the size check
        {100000, 1 << 10, false},
        {88 + 3 * 257 * 257 * 257, 257, false},  // complete, but above the limit for downloads
    };
    for (const auto& c : cases) {
        const Lut lut = decode(blob(c.size, c.n));
        EXPECT_EQ(lut.isLoaded(), c.loads) << c.size << " bytes, N " << c.n;
        EXPECT_EQ(lut.getDimSize(), c.loads ? c.n : 0);
        EXPECT_EQ(lut.getData() != nullptr, c.loads);
        EXPECT_EQ(lut.getInputRange0(), 0.0f);
        EXPECT_EQ(lut.getInputRange1(), 1.0f);
        EXPECT_EQ(lut.getName(), "");
    }
}

TEST(LutBlob, EntriesAreBytesOver255InTableOrder)
{
    std::vector<unsigned char> bytes = blob(1000, 2);
    const unsigned char entries[8][3] = {{255, 0, 128}, {1, 2, 3}, {10, 20, 30}, {0, 0, 0},
                                         {255, 255, 255}, {9, 8, 7}, {100, 50, 25}, {3, 2, 1}};
    for (int m = 0; m < 8; ++m)
        for (int k = 0; k < 3; ++k) bytes[88 + 3 * m + k] = entries[m][k];
    const Lut lut = decode(bytes);
    ASSERT_TRUE(lut.isLoaded());
    const float* t = lut.getData();
    // The first entry {255, 0, 128} gives 1, 0 and 128/255 ≈ 0.50196; each entry takes four
    // floats, the fourth being 1, in the same order as in the blob.
    EXPECT_EQ(t[0], 1.0f);
    EXPECT_EQ(t[1], 0.0f);
    EXPECT_NEAR(t[2], 0.50196f, 1e-5f);
    for (int m = 0; m < 8; ++m) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(t[4 * m + k], float(entries[m][k]) / 255.0f) << m << "," << k;
        EXPECT_EQ(t[4 * m + 3], 1.0f);
    }
}

TEST(LutBlob, UninterpretedHeaderBytesDoNotMatter)
{
    // Only the header fill differs, and all 216 = 6³ entries of four floats are compared byte for
    // byte.
    const Lut a = decode(blob(1000, 6, 0x00));
    const Lut b = decode(blob(1000, 6, 0xFF));
    ASSERT_TRUE(a.isLoaded() && b.isLoaded());
    EXPECT_EQ(0, std::memcmp(a.getData(), b.getData(), sizeof(float) * 4 * 216));
}

TEST(LutBlob, NoBufferGivesTheEmptyRecord)
{
    // A null buffer with a large length and a real buffer with a negative length both give an
    // unloaded record.
    EXPECT_FALSE(Lut(nullptr, 5000).isLoaded());
    const std::vector<unsigned char> bytes = blob(1000, 2);
    EXPECT_FALSE(Lut(bytes.data(), -1).isLoaded());
}
