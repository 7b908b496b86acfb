// Speed of the render command's OpenCL choice through the stand-in host with the real module: a
// 3840x2160 frame in each depth through a 33^3 LUT, in megapixels per second, upload and read-back
// included. The CPU choice on the same 8-bit frame is measured alongside for comparison.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/opencl_bench.h"
#include "tests/opencl/host_frames.h"

namespace {

void renderThroughHost(benchmark::State& state, Depth depth, int renderChoice) {
    const std::string cube =
        (std::filesystem::temp_directory_path() / ("kolvane-bench-" + std::to_string(getpid()) + ".cube")).string();
    writeCubeFile(cube, benchmarkLut(), kLutSize, 0.0f, 1.0f);

    standin::Host host(standin::Module::load(KOLVANE_PLUGIN_PATH), standin::HostApp::AfterEffects);
    const std::string chosen = host.apply() == PF_Err_NONE ? chooseLut(host, cube) : "setup failed";
    std::remove(cube.c_str());
    if (!chosen.empty()) {
        state.SkipWithError(chosen.c_str());
        return;
    }
    host.setBlend(kBlend);
    host.setRenderChoice(renderChoice);

    const TestImage source = benchmarkFrame(depth);
    standin::World input(kWidth, kHeight, hostDepth(depth)), output(kWidth, kHeight, hostDepth(depth));
    copyPixels(source, input);

    for (auto _ : state) {
        if (host.render(input, output) != PF_Err_NONE || host.lastOutData().return_msg[0] != '\0') {
            state.SkipWithError("the render failed");
            return;
        }
    }
    reportMegapixelRate(state);
}

void BM_OpenCL_8u(benchmark::State& state) { renderThroughHost(state, Depth::U8, 1); }
void BM_OpenCL_16u(benchmark::State& state) { renderThroughHost(state, Depth::U16, 1); }
void BM_OpenCL_32f(benchmark::State& state) { renderThroughHost(state, Depth::F32, 1); }
void BM_CPU_8u(benchmark::State& state) { renderThroughHost(state, Depth::U8, 2); }

BENCHMARK(BM_OpenCL_8u)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCL_16u)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCL_32f)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CPU_8u)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
