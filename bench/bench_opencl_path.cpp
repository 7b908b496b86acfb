// Speed of the OpenCL path alone (no host around it): the same 3840x2160 frames and 33^3 LUT as
// bench_opencl, so the two figures show what the path costs and what the host adds.
#include <benchmark/benchmark.h>

#include "bench/opencl_bench.h"
#include "tests/opencl/path_frame.h"

namespace {

void renderPath(benchmark::State& state, PF_PixelFormat format, Depth depth) {
    TestImage input = benchmarkFrame(depth), output(depth, kWidth, kHeight);
    const std::vector<float> lut = benchmarkLut();
    PF_LayerDef in = input.world(), out = output.world();
    const OpenCLFrame frame = pathFrame(format, in, out, lut, kLutSize, kBlend);
    HostRecords host;

    for (auto _ : state) {
        renderOpenCLFrame(processOpenCLState(), installedOpenCLRuntime(), frame, &host.in, &host.out);
        if (host.out.return_msg[0] != '\0') {
            state.SkipWithError(host.out.return_msg);
            return;
        }
    }
    reportMegapixelRate(state);
}

void BM_Path_8u(benchmark::State& state) { renderPath(state, PF_PixelFormat_ARGB32, Depth::U8); }
void BM_Path_16u(benchmark::State& state) { renderPath(state, PF_PixelFormat_ARGB64, Depth::U16); }
void BM_Path_32f(benchmark::State& state) { renderPath(state, PF_PixelFormat_ARGB128, Depth::F32); }

BENCHMARK(BM_Path_8u)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Path_16u)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Path_32f)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
