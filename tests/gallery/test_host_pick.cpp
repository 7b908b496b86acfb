// "Open LUT Manager" through the stand-in host loading the real module, with real X input picking
// in the window (xdotool on a private Xvfb server): a LUT picked by a double-click, local or
// online, is applied and the effect asks the host for one update step, as a chosen file does.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "plugin/params.h"
#include "tests/gallery/window_from_outside.h"
#include "tests/online/library_service.h"
#include "tests/plugin/plugin_support.h"

namespace {

using namespace std::chrono_literals;
using guitest::run;
using guitest::tileDrawn;
using standin::Host;
using standin::World;

// The person at the window: once it takes clicks (a click on the spare tile frames it), double-
// clicks the tile.
void doubleClickWhenShown(int tile, int spare) {
    std::string window;
    for (int i = 0; i < 600 && window.empty(); ++i) {
        window = run("xdotool search --onlyvisible --name '^LUT Manager$' 2>/dev/null | head -1");
        if (window.empty()) std::this_thread::sleep_for(100ms);
    }
    if (window.empty()) return;  // the press then returns without a pick, and the test says so
    for (int i = 0; i < 600 && !tileDrawn(window, spare); ++i) std::this_thread::sleep_for(100ms);
    if (guitest::clickUntilFramed(window, spare, true))
        guitest::clickTile(window, tile, 2, 300);
    else
        run(std::string("'") + WM_CLOSE_PATH + "' " + window);  // no pick: the press returns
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

    // Presses "Open LUT Manager" while a person double-clicks tile (after a click on spare); the
    // update slider's step.
    static int pressAndPick(Host& host, int tile, int spare) {
        const A_long before = host.value(kParamUpdate);
        std::thread person(doubleClickWhenShown, tile, spare);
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
    plugintest::writeCube("pick/spare.cube", 3, halve);
    auto host = renderedHost(current);
    EXPECT_EQ(pressAndPick(*host, tileOf(folder, "other.cube"), tileOf(folder, "spare.cube")), 1);
    EXPECT_EQ(lutName(*host), other);
    EXPECT_EQ(plugintest::record(*host)->lut.getDimSize(), 5);
}

// The library's root: a folder, a link, "Root One" (id 1), a folder, then "Root Two" (id 2).
TEST_F(LutManagerPick, AnOnlinePickIsAppliedWithOneUpdateStep) {
    auto host = renderedHost("");
    EXPECT_EQ(pressAndPick(*host, 2, 4), 1);
    EXPECT_EQ(lutName(*host), "Root One");
    EXPECT_EQ(plugintest::record(*host)->lut.getDimSize(), 2);
}

}  // namespace
