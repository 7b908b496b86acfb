// The LUT Manager end to end: fxhost renders a frame through LUT A, presses "Open LUT Manager",
// and real X input (xdotool on a private Xvfb server) acts in the window; the frame fxhost writes
// tells which LUT, if any, the window applied. A probe reads the window's pixels to know when the
// grid is drawn, and can freeze fxhost the moment its window appears, while the folder loads.
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <lodepng.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/gallery/window_from_outside.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using guitest::clickTile;
using guitest::Rgb;
using guitest::run;
using guitest::tileCentre;
using guitest::tileDrawn;

enum class Look { Identity, Invert, Red };

void writeCube(const std::string& path, Look look, int n = 17) {
    std::ofstream out(path);
    out << "LUT_3D_SIZE " << n << "\n";
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r) {
                auto v = [&](int i) { return look == Look::Invert ? 1.0 - i / double(n - 1) : i / double(n - 1); };
                if (look == Look::Red) out << "1 0 0\n";
                else out << v(r) << " " << v(g) << " " << v(b) << "\n";
            }
}

struct Image {
    unsigned width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

Image readPng(const std::string& path) {
    Image image;
    lodepng::decode(image.rgba, image.width, image.height, path);
    return image;
}

bool endsWith(const std::string& name, const std::string& ending) {
    return name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
}

class FxhostWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ::mkdir(luts_.c_str(), 0700);
        ::mkdir(home_.c_str(), 0700);
        writeCube(luts_ + "/a_identity.cube", Look::Identity);
        writeCube(luts_ + "/b_invert.cube", Look::Invert);
    }
    void TearDown() override {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    // The tile of an entry of the LUT folder: the grid shows the sub-folders in reverse
    // enumeration order, then the LUT files in enumeration order, three to a row.
    int tileOf(const std::string& entry) const {
        std::vector<std::string> folders, files;
        DIR* d = ::opendir(luts_.c_str());
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            struct stat info {};
            if (name[0] == '.' || ::stat((luts_ + "/" + name).c_str(), &info) != 0) continue;
            if (S_ISDIR(info.st_mode)) folders.insert(folders.begin(), name);
            else if (endsWith(name, ".cube") || endsWith(name, ".3dl")) files.push_back(name);
        }
        ::closedir(d);
        folders.insert(folders.end(), files.begin(), files.end());
        for (size_t i = 0; i < folders.size(); ++i)
            if (folders[i] == entry) return static_cast<int>(i);
        return -1;
    }

    // fxhost render ... --lut A --press "Open LUT Manager", in the background. A gated start
    // waits for releaseGate() before it runs fxhost.
    void startFxhost(bool gated = false) {
        out_ = dir_ + "/out.png";
        int gate[2] = {-1, -1};
        if (gated && ::pipe(gate) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            if (gated) {
                char go = 0;
                ::close(gate[1]);
                if (::read(gate[0], &go, 1) != 1) ::_exit(126);
            }
            ::setenv("HOME", home_.c_str(), 1);
            const std::string lut = luts_ + "/a_identity.cube";
            const std::string log = dir_ + "/fxhost.log";
            std::freopen(log.c_str(), "w", stderr);
            ::execl(FXHOST_PATH, FXHOST_PATH, "render", "--in", SAMPLE_FRAME, "--out", out_.c_str(), "--lut",
                    lut.c_str(), "--render", "cpu", "--press", "Open LUT Manager", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (gated) {
            ::close(gate[0]);
            gate_ = gate[1];
        }
    }
    void releaseGate() {
        const char go = 1;
        EXPECT_EQ(::write(gate_, &go, 1), 1);
        ::close(gate_);
    }

    // The LUT Manager's system window, once it is shown.
    std::string findWindow() {
        for (int i = 0; i < 300; ++i) {
            const std::string id = run("xdotool search --onlyvisible --name '^LUT Manager$' 2>/dev/null | head -1");
            if (!id.empty()) return id;
            std::this_thread::sleep_for(100ms);
        }
        return "";
    }

    static bool waitFor(const std::function<bool()>& condition, int tenths = 600) {
        for (int i = 0; i < tenths; ++i) {
            if (condition()) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    // Waits for the grid's first tile to be drawn.
    bool waitForGrid(const std::string& window) {
        return waitFor([&] { return tileDrawn(window, 0); });
    }

    // Waits until the current LUT's tile (made picked) is framed, then clicks it until a click
    // lands and unpicks it: from then on the window takes clicks.
    bool waitUntilClicksLand(const std::string& window) {
        const int current = tileOf("a_identity.cube");
        return waitFor([&] { return guitest::tileFramedWhite(window, current); }) &&
               guitest::clickUntilFramed(window, current, false);
    }

    bool fxhostRuns() {
        int status = 0;
        return ::waitpid(pid_, &status, WNOHANG) == 0;
    }

    void closeWindow(const std::string& window) {
        ASSERT_EQ(run(std::string("'") + WM_CLOSE_PATH + "' " + window + "; echo $?"), "0");
    }

    int waitFxhost(int tenths = 600) {
        for (int i = 0; i < tenths; ++i) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(100ms);
        }
        return -2;
    }

    std::string log() const {
        std::ifstream in(dir_ + "/fxhost.log");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The written frame is the input through the LUT of this look.
    void expectFrameThrough(Look look) {
        const Image in = readPng(SAMPLE_FRAME);
        const Image out = readPng(out_);
        ASSERT_EQ(out.width, in.width);
        ASSERT_EQ(out.height, in.height);
        int far = 0;
        for (size_t i = 0; i < in.rgba.size(); ++i) {
            if (i % 4 == 3) continue;
            const int source = in.rgba[i];
            const int expected = look == Look::Identity ? source
                                 : look == Look::Invert ? 255 - source
                                                        : (i % 4 == 0 ? 255 : 0);
            if (std::abs(int(out.rgba[i]) - expected) > 1) ++far;
        }
        EXPECT_EQ(far, 0);
    }

    const testsupport::TempDir scratch_{"kolvane-window"};
    const std::string dir_ = scratch_.path();
    const std::string luts_ = dir_ + "/luts", home_ = dir_ + "/home";
    std::string out_;
    pid_t pid_ = -1;
    int gate_ = -1;
};

TEST_F(FxhostWindow, DoubleClickOnAnotherTileAppliesItsLut) {
    startFxhost();
    const std::string window = findWindow();
    ASSERT_FALSE(window.empty()) << "the LUT Manager window did not show: " << log();
    ASSERT_TRUE(waitForGrid(window));
    ASSERT_TRUE(waitUntilClicksLand(window));
    clickTile(window, tileOf("b_invert.cube"), 2);
    ASSERT_EQ(waitFxhost(), 0) << "fxhost did not finish after the double-click";
    expectFrameThrough(Look::Invert);
}

TEST_F(FxhostWindow, TilePickedWhenTheWindowIsClosedIsApplied) {
    startFxhost();
    const std::string window = findWindow();
    ASSERT_FALSE(window.empty()) << "the LUT Manager window did not show: " << log();
    ASSERT_TRUE(waitForGrid(window));
    ASSERT_TRUE(waitUntilClicksLand(window));
    clickTile(window, tileOf("b_invert.cube"), 1);
    std::this_thread::sleep_for(1000ms);  // no double-click: the window must stay open
    ASSERT_TRUE(fxhostRuns()) << "one click closed the window";
    closeWindow(window);
    ASSERT_EQ(waitFxhost(), 0) << "fxhost did not finish after the window was closed";
    expectFrameThrough(Look::Invert);
}

// A click sent while the folder still loads was aimed at the loading view: it must not pick the
// tile that comes to lie under it, so closing the window applies nothing.
TEST_F(FxhostWindow, ClickWhileTheFolderLoadsChangesNothing) {
    startFxhost(true);
    FILE* probe = ::popen((std::string("'") + WINDOW_PROBE_PATH + "' stop-on-map " + std::to_string(pid_)).c_str(), "r");
    ASSERT_NE(probe, nullptr);
    char line[64] = {};
    ASSERT_NE(std::fgets(line, sizeof line, probe), nullptr);
    ASSERT_STREQ(line, "ready\n");
    releaseGate();
    // The probe stops fxhost as soon as the window shows, before the first tile is made.
    const bool mapped = std::fgets(line, sizeof line, probe) != nullptr;
    ::pclose(probe);
    ASSERT_TRUE(mapped) << "the LUT Manager window did not show: " << log();
    const std::string window = std::to_string(std::strtoul(line, nullptr, 10));
    const int b = tileOf("b_invert.cube");
    ASSERT_FALSE(tileDrawn(window, b)) << "the grid was drawn before fxhost stopped";

    clickTile(window, b, 1);
    ::kill(pid_, SIGCONT);
    ASSERT_TRUE(waitForGrid(window));
    // Once the window takes clicks, a click that waited has had its turn: nothing may be picked.
    ASSERT_TRUE(waitUntilClicksLand(window)) << "the click that waited picked a tile";
    ASSERT_TRUE(fxhostRuns());
    closeWindow(window);
    ASSERT_EQ(waitFxhost(), 0) << "fxhost did not finish after the window was closed";
    expectFrameThrough(Look::Identity);
}

// A click on one tile and then on another within the double-click interval are two clicks: the
// second only picks its tile, and closing the window applies it.
TEST_F(FxhostWindow, ClicksOnTwoTilesAreNotADoubleClick) {
    writeCube(luts_ + "/c_red.cube", Look::Red);
    startFxhost();
    const std::string window = findWindow();
    ASSERT_FALSE(window.empty()) << "the LUT Manager window did not show: " << log();
    ASSERT_TRUE(waitForGrid(window));
    ASSERT_TRUE(waitUntilClicksLand(window));
    const auto c = tileCentre(tileOf("c_red.cube")), b = tileCentre(tileOf("b_invert.cube"));
    run("xdotool mousemove --window " + window + " " + std::to_string(c[0]) + " " + std::to_string(c[1]) +
        " click 1 sleep 0.3 mousemove --window " + window + " " + std::to_string(b[0]) + " " +
        std::to_string(b[1]) + " click 1");
    std::this_thread::sleep_for(1200ms);
    ASSERT_TRUE(fxhostRuns()) << "the second click applied its tile as a double-click";
    closeWindow(window);
    ASSERT_EQ(waitFxhost(), 0) << "fxhost did not finish after the window was closed";
    expectFrameThrough(Look::Invert);
}

struct FolderDoubleClick {
    const char* name;
    int linkedLuts;  // more entries make the new folder load long enough for the second click
    int delayMs;
};

class FxhostFolderDoubleClick : public FxhostWindow, public ::testing::WithParamInterface<FolderDoubleClick> {};

// A double-click on a folder tile enters the folder on its first click; its second click lands
// on the new grid (after it is drawn, or queued while it loads) and must pick nothing there.
TEST_P(FxhostFolderDoubleClick, PicksNothingInTheFolderItOpens) {
    const std::string sub = luts_ + "/sub";
    ::mkdir(sub.c_str(), 0700);
    writeCube(sub + "/red.cube", Look::Red, 33);
    for (int i = 0; i < GetParam().linkedLuts; ++i)
        ASSERT_EQ(::symlink("red.cube", (sub + "/red" + std::to_string(i) + ".cube").c_str()), 0);
    startFxhost();
    const std::string window = findWindow();
    ASSERT_FALSE(window.empty()) << "the LUT Manager window did not show: " << log();
    ASSERT_TRUE(waitForGrid(window));
    ASSERT_TRUE(waitUntilClicksLand(window));
    ASSERT_EQ(tileOf("sub"), 0);

    clickTile(window, 0, 2, GetParam().delayMs);
    // The new folder's grid: all its tiles are red.
    const std::array<int, 2> first = tileCentre(0);
    ASSERT_TRUE(waitFor([&] { return guitest::windowPixel(window, first[0], first[1]) == Rgb{255, 0, 0}; }))
        << "the folder was not entered";
    std::this_thread::sleep_for(1000ms);
    ASSERT_TRUE(fxhostRuns());
    closeWindow(window);
    ASSERT_EQ(waitFxhost(), 0) << "fxhost did not finish after the window was closed";
    expectFrameThrough(Look::Identity);
}

INSTANTIATE_TEST_SUITE_P(Timings, FxhostFolderDoubleClick,
                         ::testing::Values(FolderDoubleClick{"SecondClickWhileItLoads", 40, 100},
                                           FolderDoubleClick{"SecondClickOnTheDrawnGrid", 0, 500}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
