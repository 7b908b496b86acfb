// RENDER of a UHD 8-bit frame through the real plug-in on the CPU path ("Change render:" 2), with
// the shipped 33^3 LUT, in the stand-in host; the iterator on all cores and on one core.
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "host/standin/standin.h"

namespace {

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;
constexpr A_long kCpuRender = 2;

standin::World uhdFrame() {
    standin::World frame(kWidth, kHeight, standin::Depth::Eight);
    frame.fill8([](int x, int y) {
        return PF_Pixel{255, static_cast<A_u_char>(x * 255 / kWidth), static_cast<A_u_char>(y * 255 / kHeight),
                        static_cast<A_u_char>((x + y) & 0xFF)};
    });
    return frame;
}

// The effect applied with the sample LUT chosen, ready to render on the CPU.
std::unique_ptr<standin::Host> preparedHost(int threads) {
    auto host = std::make_unique<standin::Host>(standin::Module::load(KOLVANE_PLUGIN_PATH));
    if (host->apply() != PF_Err_NONE) throw std::runtime_error("the effect did not set up");
    host->dialogs().answerNextChooser(SAMPLE_LUT);
    if (host->pressButton("Choose LUT File") != PF_Err_NONE) throw std::runtime_error("the LUT was not applied");
    host->setRenderChoice(kCpuRender);
    host->setBlend(255);
    host->setIterateThreads(threads);
    return host;
}

void renderUhd(benchmark::State& state, int threads) {
    auto host = preparedHost(threads);
    standin::World input = uhdFrame();
    standin::World output(kWidth, kHeight, standin::Depth::Eight);
    for (auto _ : state) {
        if (host->render(input, output) != PF_Err_NONE) {
            state.SkipWithError("RENDER failed");
            break;
        }
        benchmark::DoNotOptimize(output.def()->data);
    }
    state.counters["MP/s"] = benchmark::Counter(static_cast<double>(kWidth) * kHeight * state.iterations() / 1e6,
                                                benchmark::Counter::kIsRate);
    state.counters["threads"] = host->lastIterateThreadCount();
}

void BM_RenderCpuUhd_AllCores(benchmark::State& state) { renderUhd(state, 0); }
void BM_RenderCpuUhd_OneCore(benchmark::State& state) { renderUhd(state, 1); }

BENCHMARK(BM_RenderCpuUhd_AllCores)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderCpuUhd_OneCore)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("nproc", std::to_string(std::thread::hardware_concurrency()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
