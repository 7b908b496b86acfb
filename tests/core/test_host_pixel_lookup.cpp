// The per-frame host-pixel lookup the render uses, on every instruction-set path this processor
// has, against the step-by-step lookup and the per-pixel form.
#include "core/lut.h"
#include "core/lut_cpu.h"
#include "core/lut_cpu_steps.h"
#include "tests/core/lut_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Path = HostPixelLookup::Path;

const char* pathName(Path path)
{
    switch (path) {
        case Path::Plain: return "plain";
        case Path::Sse2: return "SSE2";
        case Path::Avx2: return "AVX2";
        case Path::Avx512: return "AVX-512";
    }
    return "?";
}

std::vector<Path> availablePaths()
{
    std::vector<Path> paths;
    for (Path path : {Path::Plain, Path::Sse2, Path::Avx2, Path::Avx512})
        if (HostPixelLookup::available(path)) paths.push_back(path);
    return paths;
}

bool samePixel(const PF_Pixel& a, const PF_Pixel& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string describe(const PF_Pixel& p)
{
    std::ostringstream s;
    s << "(" << int(p.alpha) << " " << int(p.red) << " " << int(p.green) << " " << int(p.blue) << ")";
    return s.str();
}

struct TableCase {
    unsigned n;
    bool useRange;
    float low, high;
};

}  // namespace

TEST(HostPixelLookup, PlainAndSse2PathsAreAlwaysThere)
{
    EXPECT_TRUE(HostPixelLookup::available(Path::Plain));
#if defined(__x86_64__)
    EXPECT_TRUE(HostPixelLookup::available(Path::Sse2));
#endif
    const float table[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    EXPECT_EQ(HostPixelLookup(table, 0.0f, 1.0f, false, 1, 1.0f, Path::Plain).path(), Path::Plain);
}

// Every one of the 2^24 colours, through the same setup and pixel function as the render, on every
// path this processor has, at a full blend (which skips the mix), half and none: a reordered product
// or sum changes only a few thousand of them, which a sample of random pixels easily misses.
TEST(HostPixelLookup, EveryEightBitColourMatchesTheStepByStepLookup)
{
    std::mt19937 random(2024);
    const TableCase tables[] = {{33, false, 0.0f, 1.0f}, {17, true, 0.07f, 0.91f}};
    const float blends[] = {1.0f, 128 / 255.0f, 0.0f};
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);

    for (const TableCase& c : tables) {
        const std::vector<float> table = randomTable(c.n, random);
        // lookups[i][k]: the i-th blend on the k-th path; the first path is the render's own.
        std::vector<std::vector<HostPixelLookup>> lookups;
        std::vector<Path> paths = availablePaths();
        std::reverse(paths.begin(), paths.end());
        for (float blend : blends) {
            lookups.emplace_back();
            lookups.back().emplace_back(table.data(), c.low, c.high, c.useRange, c.n, blend);
            for (Path path : paths)
                if (path != lookups.back().front().path())
                    lookups.back().emplace_back(table.data(), c.low, c.high, c.useRange, c.n, blend, path);
        }
        ASSERT_EQ(lookups[0].front().path(), paths.front());

        // Each thread takes every threads-th blue value and keeps its first mismatch.
        std::vector<std::string> failures(threads);
        auto run = [&](unsigned first) {
            for (unsigned b = first; b < 256; b += threads)
                for (unsigned g = 0; g < 256; ++g)
                    for (unsigned r = 0; r < 256; ++r) {
                        const PF_Pixel in{A_u_char(r ^ g), A_u_char(r), A_u_char(g), A_u_char(b)};
                        const ColorLut lut = referenceLookup(table.data(), c.n, float(r / 255.0), float(g / 255.0),
                                                             float(b / 255.0), c.useRange, c.low, c.high);
                        for (std::size_t i = 0; i < std::size(blends); ++i) {
                            const PF_Pixel want = referenceMix(in, lut, blends[i]);
                            for (const HostPixelLookup& lookup : lookups[i]) {
                                PF_Pixel got{};
                                lookup.iterateFunction()(lookup.refcon(), 0, 0, const_cast<PF_Pixel*>(&in), &got);
                                if (!samePixel(got, want)) {
                                    failures[first] = std::string(pathName(lookup.path())) + " path, table " +
                                                      std::to_string(c.n) + ", blend " + std::to_string(blends[i]) +
                                                      ": " + describe(in) + " gave " + describe(got) + ", want " +
                                                      describe(want);
                                    return;
                                }
                            }
                        }
                    }
        };
        std::vector<std::thread> pool;
        for (unsigned t = 0; t < threads; ++t) pool.emplace_back(run, t);
        for (std::thread& t : pool) t.join();
        for (const std::string& failure : failures) ASSERT_TRUE(failure.empty()) << failure;
    }
}

// Only an exact blend of 1 takes the form without the mix, on every path.
TEST(HostPixelLookup, OnlyAFullBlendSkipsTheMix)
{
    const float table[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    for (Path path : availablePaths()) {
        const auto function = [&](float blend) {
            return HostPixelLookup(table, 0.0f, 1.0f, false, 1, blend, path).iterateFunction();
        };
        EXPECT_NE(function(1.0f), function(std::nextafter(1.0f, 0.0f))) << pathName(path);
        EXPECT_EQ(function(std::nextafter(1.0f, 0.0f)), function(0.0f)) << pathName(path);
    }
}

// Tables at the edges of what the lookup meets (one sample, two, 256 at full width, values far
// outside 0..1 and NaN), pixels in place: each path gives the per-pixel form's pixel.
TEST(HostPixelLookup, EdgeTablesGiveThePerPixelFormsPixels)
{
    std::mt19937 random(5);
    std::uniform_int_distribution<int> byte(0, 255);
    const TableCase cases[] = {{1, false, 0, 1}, {2, false, 0, 1}, {2, true, 0.25f, 0.75f}, {65, true, -0.2f, 1.5f},
                               {256, false, 0, 1}};
    for (const TableCase& c : cases) {
        const std::shared_ptr<float[]> owned = Lut::allocateTable(c.n);
        ASSERT_NE(owned, nullptr);
        float* table = owned.get();
        // A large table stays mostly zero (untouched pages); small ones are filled, NaN included.
        const unsigned filled = c.n <= 65 ? 4 * c.n * c.n * c.n : 4096;
        const std::vector<float> values = randomTable(16, random, -3.0f, 4.0f);
        for (unsigned i = 0; i < filled; ++i) table[i] = values[i % values.size()];
        table[0] = std::numeric_limits<float>::quiet_NaN();
        const unsigned top = 4 * (c.n * c.n * c.n - 1);
        table[top] = 0.25f, table[top + 1] = 0.5f, table[top + 2] = 0.75f;

        for (float blend : {1.0f, 0.3f, 0.0f})
            for (Path path : availablePaths()) {
                const HostPixelLookup lookup(table, c.low, c.high, c.useRange, c.n, blend, path);
                for (int i = 0; i < 1000; ++i) {
                    const bool corner = i < 8;  // the eight black/white corners first
                    const PF_Pixel in{A_u_char(byte(random)), A_u_char(corner ? (i & 1) * 255 : byte(random)),
                                      A_u_char(corner ? (i >> 1 & 1) * 255 : byte(random)),
                                      A_u_char(corner ? (i >> 2 & 1) * 255 : byte(random))};
                    PF_Pixel want = in;
                    applyLutCPUTrilinear(&want, &want, table, c.low, c.high, c.useRange, c.n, blend);
                    PF_Pixel got = in;
                    lookup.apply(got, got);
                    ASSERT_TRUE(samePixel(got, want)) << pathName(path) << " path, table " << c.n << ", blend "
                                                      << blend << ": " << describe(in) << " gave " << describe(got)
                                                      << ", want " << describe(want);
                }
            }
    }
}

// A pixel on a sample of every axis takes that table entry itself as its colour, so any float can be
// put through the full-blend rounding: each path against the per-pixel form, for a few thousand
// floats on either side of every byte's rounding boundary, and values that are not numbers or are out
// of range. Red 0 and red 255 take the entries at either end of the red axis, below and at its top.
TEST(HostPixelLookup, FullBlendRoundsEveryColourAsThePerPixelForm)
{
    std::vector<float> values = {std::nanf(""), -std::nanf(""), HUGE_VALF, -HUGE_VALF, 3e38f, -3e38f, 1.0f,
                                 std::nextafter(1.0f, 2.0f), -0.0f, 0.0f, 1e-45f, -1e-45f, 0.5f, 1.5f, 2.0f};
    for (int k = -3; k <= 257; ++k) {
        float x = static_cast<float>((k + 0.5) / 255.0);
        for (int s = 0; s < 1000; ++s) x = std::nextafter(x, -HUGE_VALF);
        for (int s = 0; s < 2000; ++s, x = std::nextafter(x, HUGE_VALF)) values.push_back(x);
    }
    std::vector<float> table(4 * 8, 0.0f);
    for (Path path : availablePaths()) {
        const HostPixelLookup lookup(table.data(), 0.0f, 1.0f, false, 2, 1.0f, path);
        for (std::size_t i = 0; i < values.size(); ++i) {
            // Three neighbouring values at once, one per component, in both red entries.
            for (int c = 0; c < 3; ++c) table[c] = table[4 + c] = values[(i + c * 7) % values.size()];
            const PF_Pixel in{A_u_char(i), A_u_char(i % 2 ? 255 : 0), 0, 0};
            PF_Pixel want = in;
            applyLutCPUTrilinear(&want, &want, table.data(), 0.0f, 1.0f, false, 2, 1.0f);
            PF_Pixel got{};
            lookup.apply(in, got);
            ASSERT_TRUE(samePixel(got, want)) << pathName(path) << " path: " << std::hexfloat << table[0] << " "
                                              << table[1] << " " << table[2] << " at red " << int(in.red)
                                              << " gave " << describe(got) << ", want " << describe(want);
        }
    }
}

TEST(HostPixelLookup, WithoutATableEveryPixelIsCopied)
{
    for (unsigned n : {0u, 33u}) {
        const float table[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        const HostPixelLookup lookup(n == 0 ? table : nullptr, 0.0f, 1.0f, false, n, 1.0f);
        const PF_Pixel in{7, 1, 2, 3};
        PF_Pixel out{};
        lookup.apply(in, out);
        EXPECT_TRUE(samePixel(out, in)) << "size " << n;
    }
}

#if defined(__x86_64__)
// The vector forms' rounding against the scalar one wherever a result can change: a few thousand
// values on either side of every integer and every half from -2 to 257, and values that are not
// numbers or are far out of range.
TEST(HostPixelLookup, VectorRoundingMatchesTheScalarRoundingAtEveryBoundary)
{
    auto vectorByte = [](double x) {
        const __m128i words = _mm_packs_epi32(lutcpu::roundedTimes255Sse2(_mm_set1_pd(x)), _mm_setzero_si128());
        return static_cast<A_u_char>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)) & 0xFF);
    };
    std::vector<double> values = {std::nan(""), -std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300, -1e300,
                                  2147483648.0, 4294967296.0, -0.0, 5e-324, 0.49999999999999994};
    for (int k = -4; k <= 514; ++k) {
        double x = k / 2.0;
        for (int s = 0; s < 1000; ++s) x = std::nextafter(x, -HUGE_VAL);
        for (int s = 0; s < 2000; ++s, x = std::nextafter(x, HUGE_VAL)) values.push_back(x);
    }
    for (const double x : values) ASSERT_EQ(int(vectorByte(x)), int(lutcpu::roundedByte(x))) << std::hexfloat << x;
}
#endif
