// The online client under a hostile, slow or silent service, on the loopback library: the seconds a
// call or a press holds the thread and the peak resident memory it adds (MiB), and the resident
// size after 1,000 presses over distinct online LUTs of 33^3. Each case runs once: its figures are
// sizes and waits, not rates.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <thread>

#include "host/standin/standin.h"
#include "online/download_cache.h"
#include "online/online_api.h"
#include "tests/online/library_service.h"

namespace {

using Clock = std::chrono::steady_clock;

onlinetest::LibraryService& service() {
    static onlinetest::LibraryService* s = new onlinetest::LibraryService();
    return *s;
}

// VmRSS or VmHWM of this process in MiB.
double statusMiB(const char* field) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + std::string(field).size()) / 1024.0;
    return 0;
}

// Starts a fresh peak: freed heap goes back to the system, and the peak resident size becomes the
// present one.
void resetPeak() {
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Runs what once and reports its seconds and the peak resident memory it added.
template <class What>
void measureOnce(benchmark::State& state, What&& what) {
    for (auto _ : state) {
        resetPeak();
        const double before = statusMiB("VmRSS:");
        const auto start = Clock::now();
        what();
        state.counters["seconds"] = std::chrono::duration<double>(Clock::now() - start).count();
        state.counters["peak_added_MiB"] = statusMiB("VmHWM:") - before;
    }
}

void pointAt(const std::string& origin) { setenv("KOLVANE_LIBRARY_URL", origin.c_str(), 1); }

// One listing call on a hostile folder: "Endless" (a body without end), "Deep" (4 MiB of nested
// brackets), "Flat" ("[{},{},...]" just under the listing cap: what a parsed listing may cost) or
// "Many/50000" (50,000 LUT entries, about 2.5 MB: five times the entries a listing may hold).
void BM_Listing(benchmark::State& state, const char* folder) {
    pointAt(service().origin());
    measureOnce(state, [folder] {
        OnlineAPI api;
        api.loginAsGuest();
        benchmark::DoNotOptimize(api.lutBrowse(folder));
    });
}

// A press over "Slow Press" (a quick LUT, one that takes about 6.5 s, a quick one) with its time
// limit at limitSeconds: the seconds it holds the thread and the LUTs it got.
void BM_PressOverASlowLut(benchmark::State& state) {
    pointAt(service().origin());
    measureOnce(state, [&] {
        emptyDownloadCaches();
        OnlineAPI api;
        api.setPressLimit(std::chrono::seconds(state.range(0)));
        api.loginAsGuest();
        const nlohmann::json listing = api.lutBrowse("Slow Press");
        int arrived = 0;
        for (const nlohmann::json& entry : listing)
            if (api.downloadLut(std::stoi(entry.at("id").get<std::string>())).getDimSize() > 0) ++arrived;
        state.counters["luts"] = arrived;
    });
}

void BM_Lut256Download(benchmark::State& state) {
    pointAt(service().origin());
    measureOnce(state, [&] {
        OnlineAPI api;
        api.loginAsGuest();
        state.counters["edge"] = api.downloadLut(904).getDimSize();
    });
}

// ---- presses through the stand-in host loading the real module -----------------------------

std::string scratch(const char* what) {
    std::string pattern = std::string("/tmp/kolvane-bench-online-") + what + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("no scratch folder");
    return pattern;
}

std::shared_ptr<standin::Module> module() {
    static std::shared_ptr<standin::Module> m = [] {
        setenv("TMPDIR", scratch("tmp").c_str(), 1);
        return standin::Module::load(KOLVANE_PLUGIN_PATH);
    }();
    return m;
}

// An instance whose LUT is the online title name.
std::unique_ptr<standin::Host> instanceAt(const std::string& name) {
    auto host = std::make_unique<standin::Host>(module());
    if (host->apply() != PF_Err_NONE) throw std::runtime_error("the effect did not set up");
    host->dialogs().answerNextChooser(name);
    host->pressButton("Choose LUT File");
    return host;
}

// A private HOME, with a saved login when one is given.
void homeWith(const std::string& email, const std::string& password) {
    const std::string home = scratch("home");
    setenv("HOME", home.c_str(), 1);
    if (email.empty()) return;
    ::mkdir((home + "/.config").c_str(), 0700);
    ::mkdir((home + "/.config/KolvaneMac").c_str(), 0700);
    std::ofstream(home + "/.config/KolvaneMac/reg.xml")
        << "<Key Name=\"Kolvane\">\n<Value Name=\"email\" Type=\"2\">" << email
        << "</Value>\n<Value Name=\"PersonalAccountPassword\" Type=\"2\">" << password << "</Value>\n</Key>\n";
}

void pressOnce(benchmark::State& state, const std::string& origin, const std::string& name) {
    pointAt(origin);
    auto host = instanceAt(name);
    measureOnce(state, [&] { host->pressButton("Next LUT"); });
}

// A service that accepts the connection and never says a word; the press signs in first.
void BM_PressAgainstMuteService(benchmark::State& state) {
    homeWith("one@test", "x");
    pressOnce(state, "https://127.0.0.1:" + std::to_string(service().mutePort()), "My Looks/Warm");
}

// A listing of a byte every two seconds.
void BM_PressAgainstDrip(benchmark::State& state) {
    homeWith("", "");
    pressOnce(state, service().origin(), "Drip/Anything");
}

// presses "Next LUT" presses over a folder of 1,000 distinct LUTs of 33^3: the resident size at
// the end, and the seconds per press.
void BM_NextPressesOverDistinctLuts(benchmark::State& state) {
    homeWith("", "");
    pointAt(service().origin());
    auto host = instanceAt("Big/Look 0000");
    resetPeak();
    const double before = statusMiB("VmRSS:");
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int64_t i = 0; i < state.range(0); ++i) host->pressButton("Next LUT");
        state.counters["seconds_per_press"] =
            std::chrono::duration<double>(Clock::now() - start).count() / static_cast<double>(state.range(0));
    }
    state.counters["resident_MiB"] = statusMiB("VmRSS:");
    state.counters["resident_added_MiB"] = statusMiB("VmRSS:") - before;
}

BENCHMARK_CAPTURE(BM_Listing, endless, "Endless")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Listing, nested_brackets_4MiB, "Deep")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Listing, flat_8MiB, "Flat")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Listing, entries_50000, "Many/50000")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PressOverASlowLut)->ArgName("limit_s")->Arg(2)->Arg(300)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Lut256Download)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PressAgainstMuteService)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PressAgainstDrip)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NextPressesOverDistinctLuts)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("nproc", std::to_string(std::thread::hardware_concurrency()));
    service();  // started before any case is timed
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete &service();
    return 0;
}
