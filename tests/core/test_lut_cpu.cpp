/*
 * Tests the CPU trilinear lookup in both its forms: per 8-bit host pixel with a blend amount, and
 * over float or byte buffers with a channel count. Results are checked bit for bit against the
 * step-by-step reference from lut_reference.h and against hand-built tables. Tables hold four
 * floats per entry with red varying fastest, as getIndex lays them out. Identity tables map each
 * sample back to its own coordinates, so any lookup error shows as a changed pixel. Smaller tests
 * pin down the ColorLut arithmetic, clamp's argument order and NaN handling, and when an input
 * range counts as used.
 */
#include "core/color_lut.h"
#include "core/lut.h"
#include "core/lut_cpu.h"
#include "tests/core/lut_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

// Compares bit patterns, so a NaN matches a NaN with the same bits and 0 differs from −0, unlike
// with ==.
bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool operator==(const PF_Pixel& a, const PF_Pixel& b)
{
    return a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Entry (r, g, b) holds (r, g, b)/(n − 1) with alpha 1; for n = 1 the divisor is 1, so the single
// entry is black and nothing is divided by zero.
std::vector<float> identityTable(unsigned n)
{
    std::vector<float> t(4 * n * n * n);
    for (unsigned b = 0; b < n; ++b)
        for (unsigned g = 0; g < n; ++g)
            for (unsigned r = 0; r < n; ++r) {
                // getIndex takes blue, green, red in that order, which matches the index check in
                // the arithmetic test.
                const unsigned i = getIndex(n, b, g, r);
                const float last = n > 1 ? float(n - 1) : 1.0f;
                t[i] = r / last, t[i + 1] = g / last, t[i + 2] = b / last, t[i + 3] = 1.0f;
            }
    return t;
}

}  // namespace

TEST(ColorLutArithmetic, ScalesAndAddsComponentwise)
{
    // (1, 2, 3)·2 + (0.5, 0.25, −1) = (2.5, 4.25, 5).
    const ColorLut a(1, 2, 3), b(0.5f, 0.25f, -1);
    const ColorLut s = a * 2.0f + b;
    EXPECT_EQ(s.red, 2.5f);
    EXPECT_EQ(s.green, 4.25f);
    EXPECT_EQ(s.blue, 5.0f);
    // Blue 1, green 2, red 3 in a 33-sample table lands at ((1·33 + 2)·33 + 3)·4 floats.
    EXPECT_EQ(getIndex(33, 1, 2, 3), (33u * 33 + 2 * 33 + 3) * 4);
}

TEST(ColorLutArithmetic, ClampLimitsAndSendsNanToTheUpperBound)
{
    // The arguments are value, upper, lower; a NaN fails every comparison and ends at the upper
    // bound, 1.
    EXPECT_EQ(clamp(0.5f, 1.0f, 0.0f), 0.5f);
    EXPECT_EQ(clamp(-3.0f, 1.0f, 0.0f), 0.0f);
    EXPECT_EQ(clamp(7.0f, 1.0f, 0.0f), 1.0f);
    EXPECT_EQ(clamp(std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.0f), 1.0f);
    EXPECT_EQ(clamp(-std::numeric_limits<float>::infinity(), 1.0f, 0.0f), 0.0f);
}

TEST(HostPixelLookup, BlendZeroReturnsTheInputUnchanged)
{
    std::mt19937 random(1);
    const std::vector<float> table = randomTable(5, random);
    for (int v = 0; v < 256; ++v) {
        // The first field is alpha and the others vary at different rates with v, so a swapped
        // channel would show.
        PF_Pixel in{A_u_char(255 - v), A_u_char(v), A_u_char((v * 7) & 255), A_u_char((v * 13) & 255)};
        PF_Pixel out{};
        // With amount 0 the output must equal the input exactly, alpha included, even through a
        // random table.
        applyLutCPUTrilinear(&in, &out, table.data(), 0.0f, 1.0f, false, 5, 0.0f);
        EXPECT_TRUE(out == in) << v;
    }
}

TEST(HostPixelLookup, IdentityTableWithFullBlendKeepsEveryPixel)
{
    for (unsigned n : {2u, 17u, 33u, 64u}) {
        const std::vector<float> table = identityTable(n);
        for (int r = 0; r < 256; ++r)
            for (int g = 0; g < 256; g += 5)
                for (int b = 0; b < 256; b += 3) {
                    PF_Pixel px{9, A_u_char(r), A_u_char(g), A_u_char(b)};
                    const PF_Pixel in = px;
                    // Source and destination are the same pixel, so this also covers in-place use.
                    applyLutCPUTrilinear(&px, &px, table.data(), 0.0f, 1.0f, false, n, 1.0f);  // in place
                    ASSERT_TRUE(px == in) << "n " << n << " " << r << "," << g << "," << b;
                }
    }
}

TEST(HostPixelLookup, SaturatesInsteadOfWrapping)
{
    // Eight entries make a 2-sample table, so every corner holds the same out-of-range values and
    // any pixel reads them.
    std::vector<float> table(4 * 8);
    for (int e = 0; e < 8; ++e) {
        table[4 * e + 0] = 2.0f;   // 510 would wrap to 254
        table[4 * e + 1] = -0.5f;  // -128 would wrap to 128
        table[4 * e + 2] = 1.002f;  // 255.51 rounds to 256, which would wrap to 0
    }
    PF_Pixel px{200, 10, 20, 30};
    applyLutCPUTrilinear(&px, &px, table.data(), 0.0f, 1.0f, false, 2, 1.0f);
    // Alpha 200 is kept; 510 saturates to 255, −127.5 to 0, and 255.51 to 255.
    EXPECT_TRUE(px == (PF_Pixel{200, 255, 0, 255}));
}

TEST(HostPixelLookup, TopComponentUsesTheLastSampleOnly)
{
    std::vector<float> table = identityTable(3);
    // Other entries with red index 2 keep their identity value 1, so a red result of 0.2·255 = 51
    // shows that white reads this corner alone with full weight.
    table[getIndex(3, 2, 2, 2) + 0] = 0.2f;  // only the corner sample (2, 2, 2) is changed
    PF_Pixel px{0, 255, 255, 255};
    applyLutCPUTrilinear(&px, &px, table.data(), 0.0f, 1.0f, false, 3, 1.0f);
    EXPECT_TRUE(px == (PF_Pixel{0, 51, 255, 255}));
}

TEST(HostPixelLookup, TakesSizesAbove255AtFullWidth)
{
    // 256 samples would be 0 as an 8-bit size. The table is zero and untouched apart from the
    // entries read, so it costs little memory.
    const unsigned n = 256;
    const std::shared_ptr<float[]> table = Lut::allocateTable(n);
    ASSERT_NE(table, nullptr);
    const unsigned top = getIndex(n, n - 1, n - 1, n - 1);
    // White must land on this top corner alone: 0.25·255 = 63.75 → 64, 127.5 → 128 and 191.25 →
    // 191.
    table[top] = 0.25f, table[top + 1] = 0.5f, table[top + 2] = 0.75f;
    PF_Pixel px{255, 255, 255, 255};
    applyLutCPUTrilinear(&px, &px, table.get(), 0.0f, 1.0f, false, n, 1.0f);
    EXPECT_TRUE(px == (PF_Pixel{255, 64, 128, 191}));
}

TEST(HostPixelLookup, NoTableLeavesThePixelAsItCame)
{
    PF_Pixel in{1, 2, 3, 4}, out{};
    // With a null table the pixel is copied through unchanged.
    applyLutCPUTrilinear(&in, &out, nullptr, 0.0f, 1.0f, false, 33, 1.0f);
    EXPECT_TRUE(out == in);
}

TEST(HostPixelLookup, MatchesTheStepByStepLookupToTheBit)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_real_distribution<float> blend(0.0f, 1.0f);
    const struct {
        unsigned n;
        bool useRange;
        float low, high;
    } cases[] = {{2, false, 0, 1}, {17, false, 0, 1}, {33, true, 0.1f, 0.9f}, {65, true, -0.2f, 1.5f}, {1, false, 0, 1}};
    for (const auto& c : cases) {
        const std::vector<float> table = randomTable(c.n, random);
        for (int i = 0; i < 20000; ++i) {
            const PF_Pixel in{A_u_char(byte(random)), A_u_char(byte(random)), A_u_char(byte(random)),
                              A_u_char(byte(random))};
            // Every fifth pixel uses full blend, so the unblended path is covered alongside random
            // blends.
            const float amount = i % 5 == 0 ? 1.0f : blend(random);
            PF_Pixel out{};
            // The copy is passed as the source so that `in` stays as it was for the reference
            // call.
            PF_Pixel copy = in;
            applyLutCPUTrilinear(&copy, &out, table.data(), c.low, c.high, c.useRange, c.n, amount);
            ASSERT_TRUE(out == referencePixel(in, table.data(), c.n, c.useRange, c.low, c.high, amount))
                << "n " << c.n << " pixel " << i;
        }
    }
}

TEST(BufferLookup, FloatAndByteFormsMatchTheStepByStepLookupToTheBit)
{
    std::mt19937 random(11);
    // Components run past both ends of 0 to 1 and every 97th value is NaN, so clamping and NaN
    // handling are compared as well.
    std::uniform_real_distribution<float> component(-0.3f, 1.3f);
    std::uniform_int_distribution<int> byte(0, 255);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const unsigned n : {1u, 2u, 5u, 33u}) {
        for (const bool useRange : {false, true}) {
            const float low = useRange ? 0.05f : 0.0f, high = useRange ? 0.8f : 1.0f;
            const std::vector<float> table = randomTable(n, random);
            const int count = 4096;
            std::vector<float> floats(count * 4);
            std::vector<unsigned char> bytes(count * 4);
            for (int i = 0; i < count * 4; ++i) {
                floats[i] = i % 97 == 0 ? nan : component(random);
                bytes[i] = static_cast<unsigned char>(byte(random));
            }
            std::vector<float> fromFloats(count * 4), fromBytes(count * 4);
            // Buffer form: count pixels of 4 channels each; the colour values must match the
            // reference bit for bit, and the fourth output must be 1.
            applyLutCPUTrilinear(floats.data(), fromFloats.data(), table.data(), low, high, useRange, n, count, 4);
            applyLutCPUTrilinear(bytes.data(), fromBytes.data(), table.data(), low, high, useRange, n, count, 4);
            for (int p = 0; p < count; ++p) {
                const float* s = &floats[4 * p];
                const unsigned char* sb = &bytes[4 * p];
                const ColorLut wantF = referenceLookup(table.data(), n, s[0], s[1], s[2], useRange, low, high);
                // Byte sources are compared against the reference at byte/255, computed in double
                // and rounded once to float, which the byte form must reproduce exactly.
                const ColorLut wantB =
                    referenceLookup(table.data(), n, float(sb[0] / 255.0), float(sb[1] / 255.0),
                                    float(sb[2] / 255.0), useRange, low, high);
                const float* gotF = &fromFloats[4 * p];
                const float* gotB = &fromBytes[4 * p];
                ASSERT_TRUE(sameBits(gotF[0], wantF.red) && sameBits(gotF[1], wantF.green) &&
                            sameBits(gotF[2], wantF.blue))
                    << "float form, n " << n << " pixel " << p;
                ASSERT_TRUE(sameBits(gotB[0], wantB.red) && sameBits(gotB[1], wantB.green) &&
                            sameBits(gotB[2], wantB.blue))
                    << "byte form, n " << n << " pixel " << p;
                ASSERT_EQ(gotF[3], 1.0f);
                ASSERT_EQ(gotB[3], 1.0f);
            }
        }
    }
}

TEST(BufferLookup, BothFormsTakeSizesAbove255AtFullWidth)
{
    // 256 samples would be 0 as an 8-bit size. Only the corners around the test pixels are set,
    // so the zero-filled table costs little memory.
    const unsigned n = 256;
    const std::shared_ptr<float[]> table = Lut::allocateTable(n);
    ASSERT_NE(table, nullptr);
    const unsigned char bytes[] = {255, 255, 255, 0, 200, 17, 96, 0, 0, 0, 1, 0};
    const int count = 3;
    std::mt19937 random(5);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    for (int p = 0; p < count; ++p)
        for (unsigned corner = 0; corner < 8; ++corner) {
            unsigned sample[3];
            // Each pixel needs its eight surrounding samples set: the byte value plus 0 or 1 on
            // each axis, capped at n − 1. White (255, 255, 255) therefore touches only the top
            // corner.
            for (int k = 0; k < 3; ++k) sample[k] = std::min(bytes[4 * p + k] + ((corner >> k) & 1u), n - 1);
            // getIndex takes blue first, so the sample coordinates go in reverse order.
            float* e = table.get() + getIndex(n, sample[2], sample[1], sample[0]);
            e[0] = value(random), e[1] = value(random), e[2] = value(random), e[3] = 1.0f;
        }
    float floats[4 * count];
    // The float form gets the same colours as byte/255, so both forms must give the reference
    // result for identical inputs.
    for (int i = 0; i < 4 * count; ++i) floats[i] = float(bytes[i] / 255.0);
    float fromBytes[4 * count], fromFloats[4 * count];
    applyLutCPUTrilinear(bytes, fromBytes, table.get(), 0.0f, 1.0f, false, n, count, 4);
    applyLutCPUTrilinear(floats, fromFloats, table.get(), 0.0f, 1.0f, false, n, count, 4);
    for (int p = 0; p < count; ++p) {
        const ColorLut want = referenceLookup(table.get(), n, floats[4 * p], floats[4 * p + 1], floats[4 * p + 2],
                                              false, 0.0f, 1.0f);
        for (const float* got : {fromBytes + 4 * p, fromFloats + 4 * p}) {
            EXPECT_TRUE(sameBits(got[0], want.red) && sameBits(got[1], want.green) && sameBits(got[2], want.blue))
                << "pixel " << p;
            EXPECT_EQ(got[3], 1.0f);
        }
    }
    // White reads the last entry alone.
    const float* top = table.get() + getIndex(n, n - 1, n - 1, n - 1);
    EXPECT_EQ(fromBytes[0], top[0]);
    EXPECT_EQ(fromFloats[1], top[1]);
}

TEST(BufferLookup, OutOfRangeComponentsUseTheEndSamplesWithFullWeight)
{
    std::vector<float> table = identityTable(4);
    const float src[] = {1.7f, -0.4f, 1.0f, 0.0f};
    float dst[4] = {};
    // On the identity table 1.7 reads as 1 and −0.4 as 0, so out-of-range values take the end
    // sample and are not extrapolated.
    applyLutCPUTrilinear(src, dst, table.data(), 0.0f, 1.0f, false, 4, 1, 4);
    EXPECT_EQ(dst[0], 1.0f);
    EXPECT_EQ(dst[1], 0.0f);
    EXPECT_EQ(dst[2], 1.0f);
    EXPECT_EQ(dst[3], 1.0f);  // whatever the source's fourth value
}

TEST(BufferLookup, InputRangeMapsItsEndsOntoTheEndSamples)
{
    std::vector<float> table = identityTable(9);
    const float src[] = {0.25f, 0.1f, 0.75f, 0.9f, 0.5f, 0.75f};
    float dst[6] = {};
    // Three channels, two pixels. With range 0.25 to 0.75, both 0.25 and 0.1 map to sample 0, both
    // 0.75 and 0.9 to the last sample, and 0.5 to sample 4 of 0 to 8, which is 0.5.
    applyLutCPUTrilinear(src, dst, table.data(), 0.25f, 0.75f, true, 9, 2, 3);
    const float want[] = {0.0f, 0.0f, 1.0f, 1.0f, 0.5f, 1.0f};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(dst[i], want[i]) << i;
}

TEST(BufferLookup, SingleSampleTableGivesItsOnlyEntry)
{
    const float table[4] = {0.3f, 0.6f, 0.9f, 1.0f};
    const unsigned char src[] = {0, 128, 255, 7, 255, 255, 255, 7};
    float dst[8] = {};
    // With a single sample there is nothing to interpolate, so black and white sources alike give
    // the only entry.
    applyLutCPUTrilinear(src, dst, table, 0.0f, 1.0f, false, 1, 2, 4);
    const float want[] = {0.3f, 0.6f, 0.9f, 1.0f, 0.3f, 0.6f, 0.9f, 1.0f};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(dst[i], want[i]) << i;
}

TEST(BufferLookup, ThreeChannelsWriteExactlyThreeValuesPerPixel)
{
    const std::vector<float> table = identityTable(2);
    const unsigned char bytes[] = {255, 0, 255, 0, 255, 0};
    const float floats[] = {1, 0, 1, 0, 1, 0};
    for (int form = 0; form < 2; ++form) {
        // Index 6 must stay −9: with three channels each pixel writes exactly three floats and no
        // alpha.
        std::vector<float> dst(7, -9.0f);  // one guard value past the two pixels
        if (form == 0) applyLutCPUTrilinear(bytes, dst.data(), table.data(), 0.0f, 1.0f, false, 2, 2, 3);
        else applyLutCPUTrilinear(floats, dst.data(), table.data(), 0.0f, 1.0f, false, 2, 2, 3);
        EXPECT_EQ(dst, (std::vector<float>{1, 0, 1, 0, 1, 0, -9.0f})) << "form " << form;
    }
}

TEST(InputRangeUse, DiffersFromZeroToOne)
{
    // Only the exact pair 0 and 1 counts as unused; a NaN end compares unequal, so it counts as
    // used.
    EXPECT_FALSE(lutUsesInputRange(0.0f, 1.0f));
    EXPECT_TRUE(lutUsesInputRange(-0.1f, 1.0f));
    EXPECT_TRUE(lutUsesInputRange(0.0f, 1.1f));
    EXPECT_TRUE(lutUsesInputRange(std::numeric_limits<float>::quiet_NaN(), 1.0f));
}
