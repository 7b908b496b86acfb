// Speed of the LUT engine on one core: reading large .cube and .3dl files, and the CPU lookup.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>
#include <unistd.h>

#include "core/lut.h"
#include "core/lut_cpu.h"

namespace {

// LUT files written once into the temporary folder and removed when the program ends.
class GeneratedFiles {
public:
    // Builds both paths from the temporary folder and a stem holding the process id, so two runs
    // at once on one machine write separate files. It then writes a 65^3 .cube and a 33^3 .3dl
    // before any timed loop reads them.
    GeneratedFiles()
    {
        const std::filesystem::path dir = std::filesystem::temp_directory_path();
        const std::string stem = "kolvane_bench_" + std::to_string(getpid());
        cube65 = (dir / (stem + "_65.cube")).string();
        threeDl33 = (dir / (stem + "_33.3dl")).string();
        writeCube(cube65, 65);
        write3dl(threeDl33, 33);
    }
    ~GeneratedFiles()
    {
        // The error_code overload of remove reports a failure there instead of throwing, so a file
        // that is already gone cannot raise an exception from the destructor.
        std::error_code ignored;
        std::filesystem::remove(cube65, ignored);
        std::filesystem::remove(threeDl33, ignored);
    }

    std::string cube65;
    std::string threeDl33;

private:
    static void writeCube(const std::string& path, int n)
    {
        std::FILE* f = std::fopen(path.c_str(), "w");
        std::fprintf(f, "TITLE \"Bench %d\"\nLUT_3D_SIZE %d\nDOMAIN_MIN 0.0 0.0 0.0\nDOMAIN_MAX 1.0 1.0 1.0\n", n, n);
        // Blue is the outer loop and red the inner, so red changes fastest, as .cube entries are
        // listed. Red is scaled by 0.97 and blue by 0.99, so the table is not the identity: for n
        // = 65, r = 64 writes 0.970000.
        for (int b = 0; b < n; ++b)
            for (int g = 0; g < n; ++g)
                for (int r = 0; r < n; ++r)
                    std::fprintf(f, "%.6f %.6f %.6f\n", r / (n - 1.0) * 0.97, g / (n - 1.0), b / (n - 1.0) * 0.99);
        std::fclose(f);
    }
    static void write3dl(const std::string& path, int n)
    {
        std::FILE* f = std::fopen(path.c_str(), "w");
        // The first line lists the n input levels spread over 0..4095 by integer division. For n =
        // 33, i = 1 gives 4095 / 32 = 127. Levels are separated by spaces, with a newline after
        // the last.
        for (int i = 0; i < n; ++i) std::fprintf(f, "%d%c", i * 4095 / (n - 1), i + 1 < n ? ' ' : '\n');
        // Here red is the outer loop and blue the inner, so blue changes fastest. Blue outputs top
        // out at 4000 instead of 4095.
        for (int r = 0; r < n; ++r)
            for (int g = 0; g < n; ++g)
                for (int b = 0; b < n; ++b)
                    std::fprintf(f, "%d %d %d\n", r * 4095 / (n - 1), g * 4095 / (n - 1), b * 4000 / (n - 1));
        std::fclose(f);
    }
};

const GeneratedFiles& files()
{
    // The function-local static writes the files on the first call only. That call comes before
    // each benchmark's timed loop, and the files are removed when static objects are destroyed at
    // exit.
    static const GeneratedFiles generated;
    return generated;
}

// Each entry holds four floats, red, green, blue and 1, at index 4 * ((b * n + g) * n + r), so red
// changes fastest. Red's gain of 1.1 is clamped at 1: for n = 33, r = 29 gives about 0.997 and
// every r from 30 up gives 1.0.
std::vector<float> warmTable(unsigned n)
{
    std::vector<float> t(4 * n * n * n);
    for (unsigned b = 0; b < n; ++b)
        for (unsigned g = 0; g < n; ++g)
            for (unsigned r = 0; r < n; ++r) {
                float* e = &t[4 * ((b * n + g) * n + r)];
                e[0] = std::min(1.0f, r / float(n - 1) * 1.1f);
                e[1] = g / float(n - 1);
                e[2] = b / float(n - 1) * 0.9f;
                e[3] = 1.0f;
            }
    return t;
}

void setMegapixelRate(benchmark::State& state, std::size_t pixelsPerIteration)
{
    // kIsRate divides the pixel total of all iterations by the elapsed seconds, so the counter
    // reads in megapixels per second.
    state.counters["MPix"] = benchmark::Counter(double(pixelsPerIteration) * state.iterations() / 1e6,
                                                  benchmark::Counter::kIsRate);
}

void BM_ReadCube65(benchmark::State& state)
{
    const std::string& path = files().cube65;
    std::string blob;
    for (auto _ : state) {
        Lut lut = Lut::loadFromFileCUBE(path, blob, true);
        // A load that yields another size is reported as an error, instead of timing a parse that
        // failed.
        if (lut.getDimSize() != 65) state.SkipWithError("65^3 .cube did not load");
        // Keeps the compiler from discarding the load as unused.
        benchmark::DoNotOptimize(lut.getData());
    }
}
BENCHMARK(BM_ReadCube65)->Unit(benchmark::kMillisecond);

void BM_Read3dl33(benchmark::State& state)
{
    const std::string& path = files().threeDl33;
    std::string blob;
    for (auto _ : state) {
        Lut lut = Lut::loadFromFileKVN(path, blob, true);
        if (lut.getDimSize() != 33) state.SkipWithError("33^3 .3dl did not load");
        benchmark::DoNotOptimize(lut.getData());
    }
}
BENCHMARK(BM_Read3dl33)->Unit(benchmark::kMillisecond);

// The render command's path: one call per pixel, as the host's 8-bit iterator makes them. Two
// frames: smooth gradients (neighbouring pixels share table entries, as in footage) and noise
// (every pixel reads other entries: the worst case for the caches).
std::vector<PF_Pixel> frame4k(bool noise)
{
    const int width = 3840, height = 2160;
    // 3840 x 2160 is 8,294,400 pixels, so each iteration makes that many calls.
    std::vector<PF_Pixel> frame(std::size_t(width) * height);
    // The fixed seed gives the same noise frame on every run, so results can be compared.
    std::mt19937 random(3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            frame[std::size_t(y) * width + x] =
                noise ? PF_Pixel{255, A_u_char(random()), A_u_char(random()), A_u_char(random())}
                      : PF_Pixel{255, A_u_char(x * 255 / width), A_u_char(y * 255 / height),
                                 A_u_char((x + y) * 255 / (width + height))};
    return frame;
}

void BM_HostPixel_3840x2160_33(benchmark::State& state)
{
    const unsigned n = 33;
    const std::vector<float> table = warmTable(n);
    const std::vector<PF_Pixel> frame = frame4k(state.range(0) != 0);
    std::vector<PF_Pixel> out(frame.size(), PF_Pixel{0, 0, 0, 0});
    for (auto _ : state) {
        for (std::size_t i = 0; i < frame.size(); ++i)
            applyLutCPUTrilinear(const_cast<PF_Pixel*>(&frame[i]), &out[i], table.data(), 0.0f, 1.0f, false, n, 0.8f);
        benchmark::DoNotOptimize(out.data());
    }
    setMegapixelRate(state, frame.size());
    state.SetLabel(state.range(0) ? "noise" : "gradients");
}
BENCHMARK(BM_HostPixel_3840x2160_33)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same frames through the per-frame lookup the render sets up, on each instruction-set path
// (0 plain, 1 SSE2, 2 AVX2, 3 AVX-512; an absent one is reported as skipped), set up once per frame,
// at full blend (the default, which skips the mix) and at 204/255.
void BM_FrameLookup_3840x2160_33(benchmark::State& state)
{
    const auto path = static_cast<HostPixelLookup::Path>(state.range(0));
    // A path this processor cannot run is reported as skipped before any table or frame is built.
    if (!HostPixelLookup::available(path)) {
        state.SkipWithError("this processor lacks the path");
        return;
    }
    const unsigned n = 33;
    const std::vector<float> table = warmTable(n);
    const std::vector<PF_Pixel> frame = frame4k(state.range(1) != 0);
    std::vector<PF_Pixel> out(frame.size(), PF_Pixel{0, 0, 0, 0});
    for (auto _ : state) {
        // The lookup is built inside the timed loop, so its per-frame set-up is counted. Blend is
        // range(2) / 255: 204 gives 0.8, and 255 gives 1.0.
        const HostPixelLookup lookup(table.data(), 0.0f, 1.0f, false, n, state.range(2) / 255.0f, path);
        // The function pointer is taken once per frame. Each pixel is then called like the host's
        // 8-bit iterator: refcon, x, y, input, output.
        const PF_IteratePixel8Func pixel = lookup.iterateFunction();
        for (std::size_t i = 0; i < frame.size(); ++i)
            pixel(lookup.refcon(), 0, 0, const_cast<PF_Pixel*>(&frame[i]), &out[i]);
        benchmark::DoNotOptimize(out.data());
    }
    setMegapixelRate(state, frame.size());
    // Indexed by range(0), whose registered values are 0 to 3.
    const char* names[] = {"plain", "SSE2", "AVX2", "AVX-512"};
    state.SetLabel(std::string(names[state.range(0)]) + (state.range(1) ? ", noise" : ", gradients") + ", blend " +
                   std::to_string(state.range(2)));
}
// The product registers 4 x 2 x 2 = 16 cases.
BENCHMARK(BM_FrameLookup_3840x2160_33)->ArgsProduct({{0, 1, 2, 3}, {0, 1}, {255, 204}})->Unit(benchmark::kMillisecond);

void BM_FloatBuffer_512x288_33(benchmark::State& state)
{
    const unsigned n = 33;
    const std::vector<float> table = warmTable(n);
    // 147,456 pixels, each stored as four interleaved channels.
    const int pixels = 512 * 288;
    std::vector<float> src(pixels * 4), dst(pixels * 4);
    std::mt19937 random(4);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    for (float& v : src) v = value(random);
    for (auto _ : state) {
        applyLutCPUTrilinear(src.data(), dst.data(), table.data(), 0.0f, 1.0f, false, n, pixels, 4);
        benchmark::DoNotOptimize(dst.data());
    }
    setMegapixelRate(state, pixels);
}
BENCHMARK(BM_FloatBuffer_512x288_33)->Unit(benchmark::kMillisecond);

void BM_ByteBuffer_512x288_33(benchmark::State& state)
{
    const unsigned n = 33;
    const std::vector<float> table = warmTable(n);
    const int pixels = 512 * 288;
    std::vector<unsigned char> src(pixels * 4);
    std::vector<float> dst(pixels * 4);
    std::mt19937 random(5);
    for (unsigned char& v : src) v = static_cast<unsigned char>(random());
    for (auto _ : state) {
        // Byte input with float output, so the timing includes the conversion from bytes.
        applyLutCPUTrilinear(src.data(), dst.data(), table.data(), 0.0f, 1.0f, false, n, pixels, 4);
        benchmark::DoNotOptimize(dst.data());
    }
    setMegapixelRate(state, pixels);
}
BENCHMARK(BM_ByteBuffer_512x288_33)->Unit(benchmark::kMillisecond);

}  // namespace

// Supplies main, which parses the benchmark flags and runs every registered case.
BENCHMARK_MAIN();
