// The LUT Manager with folders of the sizes colourists keep, opened through the session on a private
// Xvfb server, at the pixel ratios and frame shapes users have: the time from the start of the
// session to the drawn grid (the iteration time), the process's peak memory, the redraw time while
// the grid is scrolled with the wheel, and the CPU an open window takes while nobody touches it.
//
// Every case runs in a child process of its own, so each peak is that window's alone. Each case is
// compared with the folder of 3 entries at its own pixel ratio and frame (peak_over_3_MB), and says
// what the grid's textures hold by OpenGL's own figures (texture_MB) and what an entry costs beside
// its texture (entry_bytes: the resident growth over the 3-entry folder, less the textures' growth,
// per added tile).
//
// Frames: 1920 x 1080 ("hd") and 1080 x 1080 ("square"). Pixel ratio 2 ("r2") comes from the
// desktop's scaling factor, set for the child alone through a private GSettings keyfile; a case
// whose screen does not get the ratio it asked for fails. Online cases list a folder of the
// loopback library (tests/online/library_service.py) whose entries all name one LUT.
//
// By default only small folders run (a brief pass stays brief). KOLVANE_BENCH_LARGE=1 adds the
// folders of 1,000 and 5,000 LUTs at both ratios and frames, 1,000 LUTs of 33^3, and the online
// listings of 9,000 and 50,000 entries. KOLVANE_BENCH_IDLE_S sets how long the idle window is
// watched (default 2 s).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <nanogui/opengl.h>
#include <nanogui/screen.h>
#include <nanogui/window.h>

#include "gallery/lut_gallery.h"
#include "gallery/toolkit/draw_loop.h"
#include "gallery/toolkit/lut_image_view.h"
#include "tests/gallery/private_display.h"
#include "tests/online/library_service.h"
#include "tests/support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

// Distinct LUT files per folder; the other names are hard links to them, so a folder of thousands
// costs little disk while every name is still read and parsed like a file of its own.
constexpr int kDistinctLuts = 8;
constexpr int kScrollSteps = 24;
constexpr double kMiB = 1024.0 * 1024.0;

enum class Frame { Hd, Square };

struct Case {
    int ratio;
    Frame frame;
    int count;
    int edge;     // 0: an online listing
    bool online() const { return edge == 0; }
    // The 3-entry folder the case is compared with.
    Case baseline() const { return {ratio, frame, 3, online() ? 0 : edge}; }
};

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

// What the session is opened on: the folder's first LUT, or the first title of an online listing
// (its library folder "Many/N" lists N entries that all name one LUT).
std::string startPath(const Case& c) {
    if (c.online()) return "Many/" + std::to_string(c.count) + "/Many 00000";
    return folderOf(c.count, c.edge) + "/look00000.cube";
}

// The loopback library, started once in this process before the children that list it, and
// stopped at the end of the run.
std::unique_ptr<onlinetest::LibraryService> libraryService;
void startLibrary() {
    if (!libraryService) libraryService = std::make_unique<onlinetest::LibraryService>();
}

std::vector<unsigned char> frameOf(Frame frame, int* width, int* height) {
    *width = frame == Frame::Hd ? 1920 : 1080;
    *height = 1080;
    std::vector<unsigned char> pixels(static_cast<size_t>(*width) * *height * 4);
    for (int y = 0; y < *height; ++y)
        for (int x = 0; x < *width; ++x) {
            unsigned char* p = &pixels[(static_cast<size_t>(y) * *width + x) * 4];
            p[0] = static_cast<unsigned char>(x), p[1] = static_cast<unsigned char>(y),
            p[2] = static_cast<unsigned char>(x ^ y), p[3] = 255;
        }
    return pixels;
}

// The desktop's scaling factor as the toolkit of a child will read it, from a private store.
void usePixelRatio(int ratio) {
    const std::string config = scratchRoot + "/config" + std::to_string(ratio);
    ::mkdir(config.c_str(), 0700);
    guitest::useScalingFactor(ratio, config);
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A field of /proc/self/status in MB (VmHWM: the largest resident set the process has had).
double statusMegabytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::strlen(field))) / 1024.0;
    return 0.0;
}

double idleSeconds() {
    const char* value = std::getenv("KOLVANE_BENCH_IDLE_S");
    return value ? std::max(0.2, std::atof(value)) : 2.0;
}

struct Figures {
    double openSeconds = -1;   // start of the session to the drawn grid
    double peakMB = 0;
    double residentMB = 0;     // once the grid is drawn, freed heap given back
    double textureMB = 0;      // level 0 of every tile's texture, RGBA8
    double redrawMs = 0;       // mean redraw after a wheel step
    double redrawMaxMs = 0;
    double idleCpuPercent = 0; // of one core
    float pixelRatio = 0;
    int tiles = 0;
};

// Scrolls the open grid with the wheel, one step a frame, timing each redraw to the finished frame.
void measureScrolling(LutGallery& gallery, Figures& figures) {
    nanogui::Screen* screen = gallery.getScreen();
    screen->cursorPosCallbackEvent(500 * screen->pixelRatio(), 400 * screen->pixelRatio());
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

// The grid's tiles: window, scroll panel, grid, cells, each cell's first child.
std::vector<nanogui::LutImageView*> tilesOf(const LutGallery& gallery) {
    std::vector<nanogui::LutImageView*> tiles;
    nanogui::Window* window = gallery.getWindow();
    if (!window || window->childCount() < 2 || window->childAt(1)->childCount() != 1) return tiles;
    for (nanogui::Widget* cell : window->childAt(1)->childAt(0)->children())
        if (cell->childCount() > 0)
            if (auto* tile = dynamic_cast<nanogui::LutImageView*>(cell->childAt(0))) tiles.push_back(tile);
    return tiles;
}

double textureMegabytes(const std::vector<nanogui::LutImageView*>& tiles) {
    double bytes = 0;
    for (nanogui::LutImageView* tile : tiles) {
        GLint width = 0, height = 0;
        glBindTexture(GL_TEXTURE_2D, tile->texture());
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        bytes += 4.0 * width * height;
    }
    return bytes / kMiB;
}

Figures openAndMeasure(const Case& c) {
    usePixelRatio(c.ratio);
    int width = 0, height = 0;
    const std::vector<unsigned char> frame = frameOf(c.frame, &width, &height);
    Figures figures;
    LutGallery gallery(nullptr, nullptr);
    const Clock::time_point start = Clock::now();
    gallery.updateImage(frame.data(), width, height, 4, 4);
    if (!gallery.open(startPath(c))) return figures;
    glFinish();
    figures.openSeconds = seconds(Clock::now() - start);
    figures.pixelRatio = gallery.getScreen()->pixelRatio();
    const std::vector<nanogui::LutImageView*> tiles = tilesOf(gallery);
    figures.tiles = static_cast<int>(tiles.size());
    figures.textureMB = textureMegabytes(tiles);
    ::malloc_trim(0);
    figures.residentMB = statusMegabytes("VmRSS:");
    measureScrolling(gallery, figures);
    measureIdle(gallery, figures);
    figures.peakMB = statusMegabytes("VmHWM:");
    gallery.finish();
    return figures;
}

// One measurement in a child process; its figures come back through a pipe.
Figures inChild(const Case& c) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        const Figures figures = openAndMeasure(c);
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

// The figures of a case, each measured once per run (a baseline serves every case of its group).
const Figures& measured(const Case& c) {
    static std::map<std::tuple<int, Frame, int, int>, Figures> done;
    const auto key = std::make_tuple(c.ratio, c.frame, c.count, c.edge);
    const auto found = done.find(key);
    if (found != done.end()) return found->second;
    return done[key] = inChild(c);
}

void openFolder(benchmark::State& state, const Case& c) {
    try {
        // What the children open is made here, once.
        if (c.online()) startLibrary();
        else startPath(c), startPath(c.baseline());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    for (auto _ : state) {
        const Figures& base = measured(c.baseline());
        const Figures& figures = measured(c);
        if (figures.openSeconds < 0 || base.openSeconds < 0) {
            state.SkipWithError("the window could not be opened or the child failed");
            return;
        }
        if (figures.pixelRatio != static_cast<float>(c.ratio) || base.pixelRatio != static_cast<float>(c.ratio)) {
            state.SkipWithError("the screen did not get the pixel ratio asked for (is gsettings-desktop-schemas installed?)");
            return;
        }
        state.SetIterationTime(figures.openSeconds);
        state.counters["tiles"] = figures.tiles;
        state.counters["peak_MB"] = figures.peakMB;
        state.counters["peak_over_3_MB"] = figures.peakMB - base.peakMB;
        state.counters["texture_MB"] = figures.textureMB;
        if (figures.tiles > base.tiles)
            state.counters["entry_bytes"] = ((figures.residentMB - base.residentMB) - (figures.textureMB - base.textureMB)) *
                                            kMiB / (figures.tiles - base.tiles);
        state.counters["redraw_ms"] = figures.redrawMs;
        state.counters["redraw_max_ms"] = figures.redrawMaxMs;
        state.counters["idle_cpu_pct"] = figures.idleCpuPercent;
    }
}

std::string caseName(const Case& c) {
    std::string name = c.online() ? "Online" : "OpenFolder";
    name += c.ratio == 1 ? "/r1" : "/r2";
    name += c.frame == Frame::Hd ? "/hd/" : "/square/";
    name += std::to_string(c.count);
    if (!c.online()) name += "x" + std::to_string(c.edge);
    return name;
}

void registerCases() {
    std::vector<Case> cases{{1, Frame::Hd, 3, 33},    {1, Frame::Hd, 100, 33}, {2, Frame::Square, 3, 5},
                            {2, Frame::Square, 100, 5}, {1, Frame::Hd, 3, 0},  {1, Frame::Hd, 100, 0}};
    const char* large = std::getenv("KOLVANE_BENCH_LARGE");
    if (large && std::strcmp(large, "1") == 0) {
        cases.push_back({1, Frame::Hd, 1000, 33});
        for (int ratio : {1, 2})
            for (Frame frame : {Frame::Hd, Frame::Square})
                for (int count : {3, 1000, 5000})
                    if (!(ratio == 2 && frame == Frame::Square && count == 3)) cases.push_back({ratio, frame, count, 5});
        cases.push_back({1, Frame::Hd, 9000, 0});
        cases.push_back({1, Frame::Hd, 50000, 0});
    }
    for (const Case& c : cases)
        benchmark::RegisterBenchmark(caseName(c).c_str(), [c](benchmark::State& state) { openFolder(state, c); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
}

}  // namespace

int main(int argc, char** argv) {
    // Usage and flag errors end the program here, before anything is started.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    ::setenv("HOME", "/nonexistent", 1);  // no preferences: no Presets folder, no saved login

    int status = 0;
    try {
        const testsupport::TempDir scratch("kolvane-bench-gallery");
        scratchRoot = scratch.path();
        const guitest::PrivateXServer display;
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
        libraryService.reset();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_gallery: %s\n", e.what());
        status = 1;
    }
    return status;
}
