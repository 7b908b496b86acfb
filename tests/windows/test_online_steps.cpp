// "Next LUT" and "Previous LUT" in online folders through the Windows DLL, loaded and driven by the
// stand-in host: the step lists the folder, downloads the preset and the LUT through WinHTTP and
// the next frame shows the new LUT. A saved login (the registry's) signs in first.
#include <gtest/gtest.h>

#include <string>

#include "host/standin/standin.h"
#include "tests/windows/loopback_library.h"
#include "tests/windows/windows_test_support.h"

namespace {

class WindowsOnlineSteps : public ::testing::Test {
protected:
    void SetUp() override {
        library.useIt();
        ASSERT_NO_THROW(module = standin::Module::load(wintest::pluginPath()));
        host = std::make_unique<standin::Host>(module);
        ASSERT_EQ(host->apply(), PF_Err_NONE);
    }

    // The instance's LUT is the online title name, as the LUT Manager names it.
    void startAt(const std::string& name) {
        host->dialogs().answerNextChooser(name);
        ASSERT_EQ(host->pressButton("Choose LUT File"), PF_Err_NONE);
    }

    // Renders an 8-bit frame: every pixel has the colour of the service's LUT id.
    void expectFrameOf(int id) {
        standin::World input(6, 3, standin::Depth::Eight), output(6, 3, standin::Depth::Eight);
        input.fill8([](int x, int y) {
            return PF_Pixel{255, static_cast<A_u_char>(x * 40), static_cast<A_u_char>(y * 90), 200};
        });
        ASSERT_EQ(host->render(input, output), PF_Err_NONE);
        const wintest::Rgb8 c = wintest::lutColour(id);
        for (int y = 0; y < output.height(); ++y) {
            for (int x = 0; x < output.width(); ++x) {
                const PF_Pixel p = output.pixel8(x, y);
                EXPECT_NEAR(p.red, c.r, 1) << id;
                EXPECT_NEAR(p.green, c.g, 1) << id;
                EXPECT_NEAR(p.blue, c.b, 1) << id;
            }
        }
    }

    wintest::CleanApplicationKey key;
    wintest::LoopbackLibrary library;
    std::shared_ptr<standin::Module> module;
    std::unique_ptr<standin::Host> host;
};

TEST_F(WindowsOnlineSteps, NextAndPreviousApplyTheNeighbouringLutsOfTheFolder) {
    startAt("My Looks/Warm");
    const size_t listings = library.count("GET", "/lutbrowse.php?");
    const size_t downloads = library.count("GET", "/lutload.php?");
    ASSERT_EQ(host->pressButton("Next LUT"), PF_Err_NONE);
    expectFrameOf(11);
    ASSERT_EQ(host->pressButton("Previous LUT"), PF_Err_NONE);
    ASSERT_EQ(host->pressButton("Previous LUT"), PF_Err_NONE);
    expectFrameOf(12);  // from Warm back over the link to Neutral
    EXPECT_EQ(library.count("GET", "/lutbrowse.php?"), listings + 3);
    EXPECT_EQ(library.count("GET", "/lutload.php?"), downloads + 6) << "a preset and a LUT a step";
    EXPECT_EQ(library.count("GET", "/lutload.php?email=&session="), downloads + 6) << "no saved login: guest";
    EXPECT_TRUE(host->dialogs().messageBoxes().empty());
}

TEST_F(WindowsOnlineSteps, ASavedLoginSignsInBeforeTheFolderIsListed) {
    wintest::setText("email", "ann@example.com");
    wintest::setText("PersonalAccountPassword", "pa ss&#+=");
    startAt("Film Looks/Kodak/Gold");
    const char* const annsListing = "/lutbrowse.php?email=ann%40example.com&desktop=1&session=";
    const size_t logins = library.count("POST", "/lutlogin.php");
    const size_t listings = library.count("GET", annsListing);
    ASSERT_EQ(host->pressButton("Next LUT"), PF_Err_NONE);
    expectFrameOf(21);
    EXPECT_EQ(library.count("POST", "/lutlogin.php"), logins + 1);
    EXPECT_EQ(library.count("GET", annsListing), listings + 1) << "signed with the session of the login";
}

// The window is not in this build: the button is there and does nothing, online LUT or not.
TEST_F(WindowsOnlineSteps, OpenLutManagerDoesNothing) {
    startAt("Single/Alone");
    ASSERT_EQ(host->pressButton("Next LUT"), PF_Err_NONE);
    expectFrameOf(55);
    const size_t lines = library.log().size();
    ASSERT_EQ(host->pressButton("Open LUT Manager"), PF_Err_NONE);
    expectFrameOf(55);
    EXPECT_EQ(library.log().size(), lines);
    EXPECT_TRUE(host->dialogs().messageBoxes().empty());
}

}  // namespace
