// "Open LUT Manager" through the stand-in host loading the real module, with real X input picking
// in the window (xdotool on a private Xvfb server): a LUT picked by a double-click, local or
// online, is applied and the effect asks the host for one update step, as a chosen file does.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "plugin/params.h"
#include "tests/online/library_service.h"
#include "tests/plugin/plugin_support.h"

namespace {

using namespace std::chrono_literals;
using standin::Host;
using standin::World;

std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        ::pclose(pipe);
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// Tile index of a grid made from a 640 x 360 frame in the 1000 x 700 window, three to a row.
int tileX(int index) { return 12 + 159 + (index % 3) * 327; }
int tileY(int index) { return 66 + 90 + (index / 3) * 199; }

std::string pixel(const std::string& window, int x, int y) {
    return run(std::string("'") + WINDOW_PROBE_PATH + "' pixel " + window + " " + std::to_string(x) + " " +
               std::to_string(y));
}

// The person at the window: waits for the grid (the tile's picture drawn: it differs from the
// empty window below the grid), then double-clicks the tile.
void doubleClickWhenShown(int tile) {
    std::string window;
    for (int i = 0; i < 600 && window.empty(); ++i) {
        window = run("xdotool search --onlyvisible --name '^LUT Manager$' 2>/dev/null | head -1");
        if (window.empty()) std::this_thread::sleep_for(100ms);
    }
    if (window.empty()) return;  // the press then returns without a pick, and the test says so
    for (int i = 0; i < 600 && pixel(window, tileX(tile), tileY(tile)) == pixel(window, 995, 690); ++i)
        std::this_thread::sleep_for(100ms);
    std::this_thread::sleep_for(300ms);  // input that waited while the folder loaded is dropped then
    run("xdotool mousemove --window " + window + " " + std::to_string(tileX(tile)) + " " +
        std::to_string(tileY(tile)) + " click --repeat 2 --delay 300 1");
}

class LutManagerPick : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The window reads the saved login from the preferences in this home folder: none.
        const std::string home = plugintest::scratchDir() + "/home";
        ::mkdir(home.c_str(), 0700);
        ::setenv("HOME", home.c_str(), 1);
        service_ = std::make_unique<onlinetest::LibraryService>();
    }
    static void TearDownTestSuite() { service_.reset(); }

    // A host whose effect has rendered one 640 x 360 frame (the window shows it).
    static std::unique_ptr<Host> renderedHost(const std::string& lut) {
        auto host = plugintest::appliedHost();
        if (!lut.empty()) {
            EXPECT_EQ(plugintest::chooseLut(*host, lut), PF_Err_NONE);
        }
        host->setRenderChoice(kRenderCPU);
        World in = plugintest::testFrame8(640, 360);
        World out = plugintest::testFrame8(640, 360);
        EXPECT_EQ(host->render(in, out), PF_Err_NONE);
        return host;
    }

    // Presses "Open LUT Manager" while a person double-clicks tile; the update slider's step.
    static int pressAndPick(Host& host, int tile) {
        const A_long before = host.value(kParamUpdate);
        std::thread person(doubleClickWhenShown, tile);
        EXPECT_EQ(host.pressButton("Open LUT Manager"), PF_Err_NONE);
        person.join();
        return static_cast<int>((host.value(kParamUpdate) - before + 100) % 100);
    }

    static std::string lutName(const Host& host) {
        const PluginData* data = plugintest::record(host);
        return data && data->lutName ? data->lutName : "";
    }

    static std::unique_ptr<onlinetest::LibraryService> service_;
};
std::unique_ptr<onlinetest::LibraryService> LutManagerPick::service_;

plugintest::Rgb halve(int r, int g, int b, int n) {
    const plugintest::Rgb c = plugintest::identity(r, g, b, n);
    return {c.r / 2, c.g / 2, c.b / 2};
}

// The tile of a LUT file in a folder of LUT files only: the grid keeps the enumeration order.
int tileOf(const std::string& folder, const std::string& name) {
    int index = 0;
    DIR* dir = ::opendir(folder.c_str());
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        if (name == e->d_name) break;
        ++index;
    }
    ::closedir(dir);
    return index;
}

TEST_F(LutManagerPick, ALocalPickIsAppliedWithOneUpdateStep) {
    const std::string folder = plugintest::scratchDir() + "/pick";
    ::mkdir(folder.c_str(), 0700);
    const std::string current = plugintest::writeCube("pick/current.cube", 3, plugintest::identity);
    const std::string other = plugintest::writeCube("pick/other.cube", 5, halve);
    auto host = renderedHost(current);
    EXPECT_EQ(pressAndPick(*host, tileOf(folder, "other.cube")), 1);
    EXPECT_EQ(lutName(*host), other);
    EXPECT_EQ(plugintest::record(*host)->lut.getDimSize(), 5);
}

// The library's root: a folder, a link, then "Root One" (id 1) as the third tile.
TEST_F(LutManagerPick, AnOnlinePickIsAppliedWithOneUpdateStep) {
    auto host = renderedHost("");
    EXPECT_EQ(pressAndPick(*host, 2), 1);
    EXPECT_EQ(lutName(*host), "Root One");
    EXPECT_EQ(plugintest::record(*host)->lut.getDimSize(), 2);
}

}  // namespace
