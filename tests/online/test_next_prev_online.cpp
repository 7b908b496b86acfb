// "Next LUT" and "Previous LUT" in online folders: the stand-in host loading the real module, the
// loopback library service, a saved login in a private HOME.
//
// The module is loaded once for the process and cannot be unloaded, so its download caches last
// from test to test: a test that counts downloads steps through LUT ids no other test here asks for.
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

    // The press signed in with the saved login (as the form encodes it), then listed as that user.
    void expectSignedInThenListed(const std::string& email, const std::string& password) const {
        const auto requests = service->requests();
        ASSERT_GE(requests.size(), 2u);
        EXPECT_EQ(requests[0].path, "/lutlogin.php");
        EXPECT_EQ(requests[0].body, "email=" + email + "&password=" + password + "&version=1");
        EXPECT_EQ(requests[1].target.rfind("/lutbrowse.php?email=" + email + "&", 0), 0u) << requests[1].target;
    }

    static std::string presetOf(int id) { return "PRESET-" + std::to_string(id) + std::string("\0\x01\xff", 3); }

    std::string home;
    std::unique_ptr<Host> host;
};

TEST_F(NextPrevOnline, FolderStepsOverLinksAndWrapsBothWays) {
    startAt("Steps/Warm");  // LUTs 100 to 102, asked for by this test alone
    const A_long update = host->value(kUpdate);
    EXPECT_NE(press(kNext) & PF_OutFlag_FORCE_RERENDER, 0);
    EXPECT_EQ(lutName(), "Steps/Cool");
    EXPECT_EQ(record(*host)->lutNameLength, 10);
    expectTableOf(101);
    EXPECT_EQ(preset(), presetOf(101));
    EXPECT_EQ(host->value(kUpdate), (update + 1) % 100);

    press(kNext);
    EXPECT_EQ(lutName(), "Steps/Neutral");
    expectTableOf(102);
    press(kNext);
    EXPECT_EQ(lutName(), "Steps/Warm");
    expectTableOf(100);
    press(kPrevious);
    EXPECT_EQ(lutName(), "Steps/Neutral");
    expectTableOf(102);
    EXPECT_EQ(preset(), presetOf(102));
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
    expectSignedInThenListed("ann%40example.com", "pa%20ss%26%23%2B%3D");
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

// ---- a hostile or failing service ------------------------------------------------------------

TEST_F(NextPrevOnline, ExactTitleIsLeftForTheNextOneWhenAnotherBeginsWithIt) {
    startAt("Prefixes/Warm");  // [Warm 2, Warm, Cool]
    press(kNext);
    EXPECT_EQ(lutName(), "Prefixes/Cool");
    expectTableOf(82);
    press(kPrevious);
    EXPECT_EQ(lutName(), "Prefixes/Warm");
    expectTableOf(81);
    press(kPrevious);
    EXPECT_EQ(lutName(), "Prefixes/Warm 2");
    expectTableOf(80);
    press(kNext);
    EXPECT_EQ(lutName(), "Prefixes/Warm");
    // A name that only begins some title still counts from the first of them.
    startAt("Prefixes/Wa");
    press(kNext);
    EXPECT_EQ(lutName(), "Prefixes/Warm");
}

TEST_F(NextPrevOnline, TitlesThatAreNoPlainNamesAreLeftOut) {
    startAt("Separators/Alpha");
    press(kNext);
    EXPECT_EQ(lutName(), "Separators/Omega");
    expectTableOf(93);
    press(kNext);
    EXPECT_EQ(lutName(), "Separators/Alpha");
    expectTableOf(83);
    press(kPrevious);
    EXPECT_EQ(lutName(), "Separators/Omega");
    for (const onlinetest::LoggedRequest& r : service->requests()) {
        EXPECT_EQ(r.target.find("&folder=Separators%2F"), std::string::npos) << "a folder never offered: " << r.target;
        for (int id = 84; id <= 92; ++id)
            EXPECT_EQ(r.target.find("&id=" + std::to_string(id)), std::string::npos) << r.target;
    }
}

TEST_F(NextPrevOnline, TitleThatClimbsToALocalFolderNeverLeavesTheLibrary) {
    // The folder a title of "Separators" points at, with two LUTs of its own.
    for (const char* name : {"a.cube", "b.cube"}) {
        std::ofstream cube(service->plantedFolder() + "/" + name);
        cube << "LUT_3D_SIZE 2\n";
        for (int i = 0; i < 8; ++i) cube << "0.5 0.25 0.125\n";
    }
    startAt("Separators/Omega");
    for (int i = 0; i < 4; ++i) {
        press(kNext);
        EXPECT_TRUE(lutName() == "Separators/Alpha" || lutName() == "Separators/Omega") << lutName();
        EXPECT_NE(record(*host)->lut.getData()[0], 0.5f);
    }
}

TEST_F(NextPrevOnline, StalledLoginEndsThePressBeforeTheListing) {
    saveLogin("stall@test", "x");
    startAt("My Looks/Warm");
    const A_long update = host->value(kUpdate);
    EXPECT_NE(press(kNext) & PF_OutFlag_FORCE_RERENDER, 0);
    EXPECT_EQ(lutName(), "My Looks/Warm");
    EXPECT_EQ(host->value(kUpdate), (update + 1) % 100);
    EXPECT_EQ(service->count("/lutlogin.php"), 1u);
    EXPECT_EQ(service->count("/lutbrowse.php?"), 0u);
}

TEST_F(NextPrevOnline, MuteServiceChangesNothingButUpdates) {
    setenv("KOLVANE_LIBRARY_URL", ("https://127.0.0.1:" + std::to_string(service->mutePort())).c_str(), 1);
    saveLogin("ann@example.com", "pa ss&#+=");
    startAt("My Looks/Warm");
    const A_long update = host->value(kUpdate);
    const size_t connections = service->muteConnections();
    EXPECT_NE(press(kNext) & PF_OutFlag_FORCE_RERENDER, 0);
    EXPECT_EQ(lutName(), "My Looks/Warm");
    EXPECT_EQ(host->value(kUpdate), (update + 1) % 100);
    EXPECT_EQ(service->muteConnections(), connections + 1) << "the login's; the listing is not tried";
}

TEST_F(NextPrevOnline, PresetPastItsCapIsNeitherKeptNorSavedAndEndsThePress) {
    startAt("Heavy Presets/Heavy");
    press(kNext);
    EXPECT_EQ(lutName(), "Heavy Presets/Light");
    expectTableOf(908);
    press(kNext);
    EXPECT_EQ(lutName(), "Heavy Presets/Heavy");
    EXPECT_EQ(preset(), "") << "4 MiB and a byte";
    expectTableOf(908);  // the LUT was not even asked for: the previous table stays
    size_t requests906 = 0;
    for (const onlinetest::LoggedRequest& r : service->requests())
        if (r.target.find("&id=906") != std::string::npos) ++requests906;
    EXPECT_EQ(requests906, 1u);
}

TEST_F(NextPrevOnline, EndlessLutIsReadAsFarAsItsHeaderNeeds) {
    startAt("Heavy Luts/Heavy");
    press(kNext);
    EXPECT_EQ(lutName(), "Heavy Luts/Light");
    expectTableOf(909);
    press(kNext);  // a 2^3 header, then 0x7f without end: the table of the first 1,000 bytes
    EXPECT_EQ(lutName(), "Heavy Luts/Heavy");
    const Lut& heavy = record(*host)->lut;
    ASSERT_EQ(heavy.getDimSize(), 2);
    EXPECT_FLOAT_EQ(heavy.getData()[0], 0x7f / 255.0f);
    EXPECT_FLOAT_EQ(heavy.getData()[4 * 7 + 2], 0x7f / 255.0f);
    EXPECT_LT(service->bytesSentBeforeHangUp("/lutload.php?"), 1000 + 32 * 1024 * 1024);
    press(kNext);
    EXPECT_EQ(lutName(), "Heavy Luts/Light");
    expectTableOf(909);
}

// Every entry of a listing counts, shown or not: at 10,000 the step finds its neighbour past 9,996
// titles that are paths; one entry more and the listing is refused, no neighbour is found and the
// press sends nothing after it.
TEST_F(NextPrevOnline, ListingOfTenThousandEntriesStepsAndOneMoreFindsNoNeighbour) {
    startAt("Mixed/10000/First");
    press(kPrevious);
    EXPECT_EQ(lutName(), "Mixed/10000/Last");
    expectTableOf(98);

    startAt("Mixed/10001/Last");
    const A_long update = host->value(kUpdate);
    const size_t before = service->requests().size();
    EXPECT_NE(press(kNext) & PF_OutFlag_FORCE_RERENDER, 0);
    EXPECT_EQ(lutName(), "Mixed/10001/Last");
    expectTableOf(98);
    EXPECT_EQ(host->value(kUpdate), (update + 1) % 100);
    const auto requests = service->requests();
    ASSERT_EQ(requests.size(), before + 1) << "the listing alone";
    EXPECT_EQ(requests.back().path, "/lutbrowse.php");
}

TEST_F(NextPrevOnline, SavedPasswordWithMarkupCharactersSignsIn) {
    // As the desktop application writes it: XML escapes in the value.
    saveLogin("carol@example.com", "p&lt;w&gt;x&amp;&quot;q&quot;'");
    startAt("My Looks/Warm");
    press(kNext);
    EXPECT_EQ(lutName(), "My Looks/Cool");
    expectSignedInThenListed("carol%40example.com", "p%3Cw%3Ex%26%22q%22%27");
}

}  // namespace
