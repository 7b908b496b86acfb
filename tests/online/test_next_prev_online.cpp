// "Next LUT" and "Previous LUT" in online folders: the stand-in host loading the real module, the
// loopback library service, a saved login in a private HOME.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "plugin/params.h"
#include "tests/online/library_service.h"
#include "tests/plugin/plugin_support.h"

namespace {

using plugintest::record;
using standin::Host;

constexpr int kNext = kParamNextLut;
constexpr int kPrevious = kParamPreviousLut;
constexpr int kUpdate = kParamUpdate;

class NextPrevOnline : public onlinetest::LibraryServiceTest {
protected:

    void SetUp() override {
        LibraryServiceTest::SetUp();
        home = plugintest::scratchDir() + "/home-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        mkdir(home.c_str(), 0700);
        setenv("HOME", home.c_str(), 1);
        host = plugintest::appliedHost();
    }

    // The desktop application's preferences with a saved login.
    void saveLogin(const std::string& email, const std::string& password) {
        mkdir((home + "/.config").c_str(), 0700);
        mkdir((home + "/.config/KolvaneMac").c_str(), 0700);
        std::ofstream(home + "/.config/KolvaneMac/reg.xml")
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<XMLReg>\n  <Key Name=\"HKEY_CURRENT_USER\">\n"
               "    <Key Name=\"Software\">\n      <Key Name=\"Kolvane\">\n"
               "<Value Name=\"email\" Type=\"2\">" << email << "</Value>\n"
               "<Value Name=\"PersonalAccountPassword\" Type=\"2\">" << password << "</Value>\n"
               "      </Key>\n    </Key>\n  </Key>\n</XMLReg>\n";
    }

    // An online LUT's name, as the LUT Manager leaves it (the file dialog accepts any text as a name).
    void startAt(const std::string& name) { ASSERT_EQ(plugintest::chooseLut(*host, name), PF_Err_NONE); }

    A_long press(int button) { return plugintest::pressAlone(*host, button); }

    std::string lutName() const {
        const PluginData* data = record(*host);
        return data->lutName ? data->lutName : "";
    }

    std::string preset() const {
        const PluginData* data = record(*host);
        EXPECT_EQ(data->presetSize, static_cast<int32_t>(data->preset.size()));
        return std::string(data->preset.begin(), data->preset.end());
    }

    // The installed table is the service's LUT with this id.
    void expectTableOf(int id) const {
        const Lut& lut = record(*host)->lut;
        ASSERT_EQ(lut.getDimSize(), 2) << id;
        const onlinetest::Rgb8 c = onlinetest::lutColour(id);
        EXPECT_FLOAT_EQ(lut.getData()[0], c.r / 255.0f) << id;
        EXPECT_FLOAT_EQ(lut.getData()[1], c.g / 255.0f) << id;
        EXPECT_FLOAT_EQ(lut.getData()[2], c.b / 255.0f) << id;
    }

    static std::string presetOf(int id) { return "PRESET-" + std::to_string(id) + std::string("\0\x01\xff", 3); }

    std::string home;
    std::unique_ptr<Host> host;
};

TEST_F(NextPrevOnline, FolderStepsOverLinksAndWrapsBothWays) {
    startAt("My Looks/Warm");
    const A_long update = host->value(kUpdate);
    EXPECT_NE(press(kNext) & PF_OutFlag_FORCE_RERENDER, 0);
    EXPECT_EQ(lutName(), "My Looks/Cool");
    EXPECT_EQ(record(*host)->lutNameLength, 13);
    expectTableOf(11);
    EXPECT_EQ(preset(), presetOf(11));
    EXPECT_EQ(host->value(kUpdate), (update + 1) % 100);

    press(kNext);
    EXPECT_EQ(lutName(), "My Looks/Neutral");
    expectTableOf(12);
    press(kNext);
    EXPECT_EQ(lutName(), "My Looks/Warm");
    expectTableOf(10);
    press(kPrevious);
    EXPECT_EQ(lutName(), "My Looks/Neutral");
    expectTableOf(12);
    EXPECT_EQ(preset(), presetOf(12));
    // Each LUT and preset came once; every step listed the folder again.
    EXPECT_EQ(service->count("/lutbrowse.php?"), 4u);
    EXPECT_EQ(service->count("/lutload.php?"), 6u);
}

TEST_F(NextPrevOnline, RootLutsHaveNoFolderInTheirName) {
    startAt("Root One");
    press(kPrevious);
    EXPECT_EQ(lutName(), "Root Three");
    expectTableOf(3);
    press(kNext);
    press(kNext);
    EXPECT_EQ(lutName(), "Root Two");
    expectTableOf(2);
    const std::string browse = service->requests().front().target;
    EXPECT_EQ(browse.substr(browse.size() - 8), "&folder=") << "the root is listed";
}

TEST_F(NextPrevOnline, NestedFolderIsTheNameUpToItsLastSeparator) {
    startAt("Film Looks/Kodak/Gold");
    press(kNext);
    EXPECT_EQ(lutName(), "Film Looks/Kodak/Portra");
    expectTableOf(21);
}

TEST_F(NextPrevOnline, SavedLoginSignsInFirst) {
    saveLogin("ann@example.com", "pa ss&#+=");
    startAt("My Looks/Cool");
    press(kNext);
    EXPECT_EQ(lutName(), "My Looks/Neutral");
    const auto requests = service->requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/lutlogin.php");
    EXPECT_EQ(requests[0].body, "email=ann%40example.com&password=pa%20ss%26%23%2B%3D&version=1");
    EXPECT_EQ(requests[1].target.rfind("/lutbrowse.php?email=ann%40example.com&", 0), 0u) << requests[1].target;
}

TEST_F(NextPrevOnline, WithoutASavedLoginNothingIsPosted) {
    saveLogin("ann@example.com", "");
    startAt("My Looks/Cool");
    press(kNext);
    EXPECT_EQ(lutName(), "My Looks/Neutral");
    EXPECT_EQ(service->count("/lutlogin.php"), 0u);
    EXPECT_EQ(service->requests().front().target.rfind("/lutbrowse.php?email=&", 0), 0u);
}

TEST_F(NextPrevOnline, LastOfEqualTitlesGivesTheId) {
    startAt("Twins/Other");
    press(kPrevious);  // lands on the first "Same", whose id is taken from the last "Same"
    EXPECT_EQ(lutName(), "Twins/Same");
    expectTableOf(32);
    EXPECT_EQ(preset(), presetOf(32));
}

TEST_F(NextPrevOnline, FolderOfFoldersAndLinksChangesNothingButUpdates) {
    startAt("Only Folders/Anything");
    const A_long update = host->value(kUpdate);
    EXPECT_NE(press(kNext) & PF_OutFlag_FORCE_RERENDER, 0);
    EXPECT_EQ(lutName(), "Only Folders/Anything");
    EXPECT_EQ(host->value(kUpdate), (update + 1) % 100);
    EXPECT_EQ(service->count("/lutload.php?"), 0u);
}

TEST_F(NextPrevOnline, FailedDownloadTakesNameAndEmptyPresetAndKeepsThePreviousTable) {
    startAt("Broken/After");
    press(kNext);
    EXPECT_EQ(lutName(), "Broken/Before");
    expectTableOf(40);
    press(kNext);  // "Gone": the service answers 500 for its LUT and preset
    EXPECT_EQ(lutName(), "Broken/Gone");
    expectTableOf(40);
    EXPECT_EQ(preset(), "");
    press(kNext);
    EXPECT_EQ(lutName(), "Broken/After");
    expectTableOf(42);
}

TEST_F(NextPrevOnline, MalformedElementsAreSkipped) {
    startAt("Odd/Valid");
    press(kNext);
    EXPECT_EQ(lutName(), "Odd/Also");
    expectTableOf(52);
    press(kNext);
    EXPECT_EQ(lutName(), "Odd/Valid");
    expectTableOf(50);
}

TEST_F(NextPrevOnline, UnreachableServiceChangesNothingButUpdates) {
    setenv("KOLVANE_LIBRARY_URL", ("https://127.0.0.1:" + std::to_string(onlinetest::closedPort())).c_str(), 1);
    startAt("My Looks/Warm");
    const A_long update = host->value(kUpdate);
    EXPECT_NE(press(kNext) & PF_OutFlag_FORCE_RERENDER, 0);
    EXPECT_EQ(lutName(), "My Looks/Warm");
    EXPECT_EQ(host->value(kUpdate), (update + 1) % 100);
}

TEST_F(NextPrevOnline, FolderNamedLikeALutFileIsNotListed) {
    startAt("Looks.cube/Warm");
    press(kNext);
    EXPECT_EQ(lutName(), "Looks.cube/Warm");
    EXPECT_EQ(service->count("/"), 0u);
}

}  // namespace
