// The LUT Manager with folders of the sizes colourists keep, opened on a 1920 x 1080 frame through
// the session on a private Xvfb server: the time from the start of the session to the drawn grid
// (the iteration time), the process's peak memory, the redraw time while the grid is scrolled with
// the wheel, and the CPU an open window takes while nobody touches it.
//
// Every case runs in a child process of its own, so each peak is that window's alone; the folder
// of 3 LUTs is the baseline the others are compared with (peak_over_3_MB).
//
// By default only the folders of 3 and 100 LUTs run (a brief pass stays brief). The large folders
// (1,000 LUTs of 33^3, 5,000 of 5^3) run when KOLVANE_BENCH_LARGE=1 is set. KOLVANE_BENCH_IDLE_S
// sets how long the idle window is watched (default 2 s).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nanogui/opengl.h>
#include <nanogui/screen.h>
#include <nanogui/window.h>

#include "gallery/lut_gallery.h"
#include "gallery/toolkit/draw_loop.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFrameWidth = 1920;
constexpr int kFrameHeight = 1080;
// Distinct LUT files per folder; the other names are hard links to them, so a folder of thousands
// costs little disk while every name is still read and parsed like a file of its own.
constexpr int kDistinctLuts = 8;
constexpr int kScrollSteps = 24;

std::string scratchRoot;

std::string cubeText(int size, int variant) {
    std::string text = "LUT_3D_SIZE " + std::to_string(size) + "\n";
    text.reserve(text.size() + static_cast<size_t>(size) * size * size * 27);
    const double n = size - 1.0, k = 0.5 + variant / 16.0;
    char line[64];
    for (int b = 0; b < size; ++b)
        for (int g = 0; g < size; ++g)
            for (int r = 0; r < size; ++r) {
                std::snprintf(line, sizeof line, "%.6f %.6f %.6f\n", std::min(1.0, r / n * (1.5 - k)), g / n * k,
                              b / n);
                text += line;
            }
    return text;
}

// A folder of count LUTs of size^3, made once per run.
const std::string& folderOf(int count, int size) {
    static std::map<std::pair<int, int>, std::string> made;
    std::string& folder = made[{count, size}];
    if (!folder.empty()) return folder;
    folder = scratchRoot + "/luts" + std::to_string(count) + "x" + std::to_string(size);
    ::mkdir(folder.c_str(), 0700);
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/look%05d.cube", i);
        const std::string path = folder + name;
        if (i < kDistinctLuts) {
            std::ofstream(path) << cubeText(size, i);
        } else {
            char first[32];
            std::snprintf(first, sizeof first, "/look%05d.cube", i % kDistinctLuts);
            if (::link((folder + first).c_str(), path.c_str()) != 0) std::perror("link");
        }
    }
    return folder;
}

std::vector<unsigned char> hdFrame() {
    std::vector<unsigned char> frame(static_cast<size_t>(kFrameWidth) * kFrameHeight * 4);
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x) {
            unsigned char* p = &frame[(static_cast<size_t>(y) * kFrameWidth + x) * 4];
            p[0] = static_cast<unsigned char>(x), p[1] = static_cast<unsigned char>(y),
            p[2] = static_cast<unsigned char>(x ^ y), p[3] = 255;
        }
    return frame;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The largest resident set the process has had, in MB.
double peakMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0.0;
}

double idleSeconds() {
    const char* value = std::getenv("KOLVANE_BENCH_IDLE_S");
    return value ? std::max(0.2, std::atof(value)) : 2.0;
}

struct Figures {
    double openSeconds = -1;   // start of the session to the drawn grid
    double peakMB = 0;
    double redrawMs = 0;       // mean redraw after a wheel step
    double redrawMaxMs = 0;
    double idleCpuPercent = 0; // of one core
    int tiles = 0;
};

// Scrolls the open grid with the wheel, one step a frame, timing each redraw to the finished frame.
void measureScrolling(LutGallery& gallery, Figures& figures) {
    nanogui::Screen* screen = gallery.getScreen();
    screen->cursorPosCallbackEvent(500, 400);
    double total = 0;
    for (int i = 0; i < kScrollSteps; ++i) {
        screen->scrollCallbackEvent(0, -3);
        const Clock::time_point start = Clock::now();
        toolkit::drawall();
        glFinish();
        const double ms = seconds(Clock::now() - start) * 1000.0;
        total += ms;
        figures.redrawMaxMs = std::max(figures.redrawMaxMs, ms);
    }
    figures.redrawMs = total / kScrollSteps;
}

// Runs the window's own modal run untouched; a watcher measures the process's CPU over the idle
// period (after a short settling time), then closes the window as a user would.
void measureIdle(LutGallery& gallery, Figures& figures) {
    GLFWwindow* window = gallery.getScreen()->glfwWindow();
    const double period = idleSeconds();
    std::thread watcher([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const double cpu0 = cpuSeconds();
        const Clock::time_point t0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(period));
        figures.idleCpuPercent = (cpuSeconds() - cpu0) / seconds(Clock::now() - t0) * 100.0;
        glfwSetWindowShouldClose(window, 1);
        glfwPostEmptyEvent();
    });
    gallery.runModal();
    watcher.join();
}

int countTiles(const LutGallery& gallery) {
    nanogui::Window* window = gallery.getWindow();
    if (!window || window->childCount() < 2 || window->childAt(1)->childCount() != 1) return 0;
    return window->childAt(1)->childAt(0)->childCount();
}

Figures openAndMeasure(const std::string& folder) {
    static const std::vector<unsigned char> frame = hdFrame();
    Figures figures;
    LutGallery gallery(nullptr, nullptr);
    const Clock::time_point start = Clock::now();
    gallery.updateImage(frame.data(), kFrameWidth, kFrameHeight, 4, 4);
    if (!gallery.open(folder + "/look00000.cube")) return figures;
    glFinish();
    figures.openSeconds = seconds(Clock::now() - start);
    figures.tiles = countTiles(gallery);
    measureScrolling(gallery, figures);
    measureIdle(gallery, figures);
    figures.peakMB = peakMegabytes();
    gallery.finish();
    return figures;
}

// One measurement in a child process; its figures come back through a pipe.
Figures inChild(const std::string& folder) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        const Figures figures = openAndMeasure(folder);
        if (::write(fds[1], &figures, sizeof figures) != static_cast<ssize_t>(sizeof figures)) ::_exit(1);
        ::_exit(0);
    }
    ::close(fds[1]);
    Figures figures;
    const bool read = ::read(fds[0], &figures, sizeof figures) == static_cast<ssize_t>(sizeof figures);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!read) figures.openSeconds = -1;
    return figures;
}

const Figures& baseline() {
    static const Figures figures = inChild(folderOf(3, 33));
    return figures;
}

void openFolder(benchmark::State& state, int count, int size) {
    const std::string& folder = folderOf(count, size);
    const double basePeak = baseline().peakMB;
    for (auto _ : state) {
        const Figures figures = count == 3 ? baseline() : inChild(folder);
        if (figures.openSeconds < 0) {
            state.SkipWithError("the window could not be opened or the child failed");
            return;
        }
        state.SetIterationTime(figures.openSeconds);
        state.counters["tiles"] = figures.tiles;
        state.counters["peak_MB"] = figures.peakMB;
        state.counters["peak_over_3_MB"] = figures.peakMB - basePeak;
        state.counters["redraw_ms"] = figures.redrawMs;
        state.counters["redraw_max_ms"] = figures.redrawMaxMs;
        state.counters["idle_cpu_pct"] = figures.idleCpuPercent;
    }
}

void registerCases() {
    auto add = [](const char* name, int count, int size) {
        benchmark::RegisterBenchmark(name, [count, size](benchmark::State& state) { openFolder(state, count, size); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
    };
    add("OpenFolder/3x33", 3, 33);
    add("OpenFolder/100x33", 100, 33);
    const char* large = std::getenv("KOLVANE_BENCH_LARGE");
    if (large && std::strcmp(large, "1") == 0) {
        add("OpenFolder/1000x33", 1000, 33);
        add("OpenFolder/5000x5", 5000, 5);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // A private X server on a free display for the windows.
    int fds[2];
    if (::pipe(fds) != 0) return 1;
    const pid_t xvfb = ::fork();
    if (xvfb == 0) {
        ::close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1200x24", "-nolisten", "tcp",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string display;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') display += c;
    ::close(fds[0]);
    if (display.empty()) return 1;
    ::setenv("DISPLAY", (":" + display).c_str(), 1);
    ::setenv("HOME", "/nonexistent", 1);  // no preferences: no Presets folder, no saved login
    ::unsetenv("XDG_CURRENT_DESKTOP");    // pixel ratio 1

    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kolvane-bench-gallery-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) return 1;
    scratchRoot = buffer.data();

    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("nproc", std::to_string(std::thread::hardware_concurrency()));
    double load[3] = {0, 0, 0};
    if (::getloadavg(load, 3) == 3) {
        std::ostringstream text;
        text << load[0] << " " << load[1] << " " << load[2];
        benchmark::AddCustomContext("loadavg", text.str());
    }
    registerCases();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::system(("rm -rf '" + scratchRoot + "'").c_str());
    ::kill(xvfb, SIGTERM);
    ::waitpid(xvfb, nullptr, 0);
    return 0;
}
