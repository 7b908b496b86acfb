/*
 * Supplies the frame, LUT and megapixel rate that the OpenCL benchmarks share, and the main that
 * runs them.
 */
#include "bench/opencl_bench.h"

#include <cstdlib>

TestImage benchmarkFrame(Depth depth) {
    TestImage frame(depth, kWidth, kHeight);
    fillBoundaryFrame(frame, {0, 1, 17, 128, 255}, 5);
    return frame;
}

std::vector<float> benchmarkLut() { return randomLut(kLutSize, 1); }

void reportMegapixelRate(benchmark::State& state) {
    // kIsRate divides by the elapsed time: each iteration is 8,294,400 pixels, so 100 iterations
    // in 2 s report about 414.7 MP/s.
    state.counters["MP/s"] =
        benchmark::Counter(double(kWidth) * kHeight * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

// PoCL keeps its compiled kernels in the build directory unless told otherwise.
int main(int argc, char** argv) {
    // The overwrite argument 0 keeps a cache directory the caller already set.
    setenv("POCL_CACHE_DIR", KOLVANE_POCL_CACHE_DIR, 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
