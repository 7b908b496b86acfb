// Speed of the OpenCL path alone (no host around it): the same 3840x2160 frames and 33^3 LUT as
// bench_opencl, so the two figures show what the path costs and what the host adds.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "plugin/opencl_frame.h"
#include "tests/opencl/test_image.h"

namespace {

constexpr int kWidth = 3840, kHeight = 2160, kLutSize = 33;

void renderPath(benchmark::State& state, PF_PixelFormat format, Depth depth) {
    TestImage input(depth, kWidth, kHeight), output(depth, kWidth, kHeight);
    fillBoundaryFrame(input, {0, 1, 17, 128, 255}, 5);
    const std::vector<float> lut = randomLut(kLutSize, 1);
    PF_LayerDef in = input.world(), out = output.world();
    OpenCLFrame frame;
    frame.pixelFormat = format;
    frame.input = &in;
    frame.output = &out;
    frame.lut = lut.data();
    frame.lutSize = kLutSize;
    frame.blend = 200 / 255.0f;
    PF_UtilCallbacks utils{};
    utils.ansi.sprintf = std::sprintf;
    PF_InData inData{};
    inData.utils = &utils;
    PF_OutData outData{};

    for (auto _ : state) {
        renderOpenCLFrame(processOpenCLState(), installedOpenCLRuntime(), frame, &inData, &outData);
        if (outData.return_msg[0] != '\0') {
            state.SkipWithError(outData.return_msg);
            return;
        }
    }
    state.counters["MP/s"] =
        benchmark::Counter(double(kWidth) * kHeight * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

void BM_Path_8u(benchmark::State& state) { renderPath(state, PF_PixelFormat_ARGB32, Depth::U8); }
void BM_Path_16u(benchmark::State& state) { renderPath(state, PF_PixelFormat_ARGB64, Depth::U16); }
void BM_Path_32f(benchmark::State& state) { renderPath(state, PF_PixelFormat_ARGB128, Depth::F32); }

BENCHMARK(BM_Path_8u)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Path_16u)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Path_32f)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// PoCL keeps its compiled kernels in the build directory unless told otherwise.
int main(int argc, char** argv) {
    setenv("POCL_CACHE_DIR", KOLVANE_POCL_CACHE_DIR, 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
