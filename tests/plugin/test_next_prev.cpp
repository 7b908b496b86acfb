// "Next LUT" and "Previous LUT" in a local folder, through the stand-in host: directory order (the
// expected neighbours come from readdir itself), wrapping both ways, the exact name before names
// that begin with it, names the listing leaves out, and a new instance without a name.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "plugin/params.h"
#include "tests/plugin/plugin_support.h"

namespace {

using plugintest::appliedHost;
using plugintest::chooseLut;
using plugintest::record;
using standin::Host;

constexpr int kNext = kParamNextLut;
constexpr int kPrevious = kParamPreviousLut;
constexpr int kUpdate = kParamUpdate;

std::string makeFolder(const std::string& name) {
    const std::string path = plugintest::scratchDir() + "/" + name;
    mkdir(path.c_str(), 0700);
    return path;
}

// A 2x2x2 .cube whose every entry is grey `level`/255, so the installed table tells the file.
std::string writeGrey(const std::string& folder, const std::string& name, int level) {
    const float v = level / 255.0f;
    return plugintest::writeCube(folder + "/" + name, 2, [v](int, int, int, int) { return plugintest::Rgb{v, v, v}; });
}

bool endsWith(const std::string& name, const std::string& ending) {
    return name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
}

// The names a step may land on (visible regular files ending in ".cube" or ".3dl"), in the order
// readdir gives them.
std::vector<std::string> lutNamesInDirectoryOrder(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        struct stat info {};
        if (name[0] != '.' && (endsWith(name, ".cube") || endsWith(name, ".3dl")) &&
            stat((folder + "/" + name).c_str(), &info) == 0 && S_ISREG(info.st_mode))
            names.push_back(name);
    }
    closedir(dir);
    return names;
}

std::string lutName(const Host& host) {
    const PluginData* data = record(host);
    return data && data->lutName ? data->lutName : "";
}

float greyOf(const Host& host) { return record(host)->lut.getData()[0]; }

TEST(NextPrevLocal, StepsInDirectoryOrderAndWrapsBothWays) {
    const std::string folder = makeFolder("order");
    const char* files[] = {"b.cube", "a.3dl.cube", "c.cube", "d.cube", "e.cube"};
    for (int i = 0; i < 5; ++i) writeGrey("order", files[i], 10 * (i + 1));
    plugintest::writeText("order/notes.txt", "not a LUT");
    plugintest::writeText("order/.hidden.cube", "hidden");
    const std::vector<std::string> names = lutNamesInDirectoryOrder(folder);
    ASSERT_EQ(names.size(), 5u);
    auto host = appliedHost();
    ASSERT_EQ(chooseLut(*host, folder + "/" + names[0]), PF_Err_NONE);

    for (size_t step = 1; step <= names.size(); ++step) {
        const A_long update = host->value(kUpdate);
        EXPECT_NE(plugintest::pressAlone(*host, kNext) & PF_OutFlag_FORCE_RERENDER, 0);
        const std::string expected = names[step % names.size()];
        EXPECT_EQ(lutName(*host), folder + "/" + expected) << step;
        const int level = 10 * (1 + int(std::find(std::begin(files), std::end(files), expected) - std::begin(files)));
        EXPECT_NEAR(greyOf(*host), level / 255.0f, 1e-5) << expected;
        EXPECT_EQ(host->value(kUpdate), (update + 1) % 100);
    }
    // Back at the first: Previous wraps to the last, then goes on backwards.
    plugintest::pressAlone(*host, kPrevious);
    EXPECT_EQ(lutName(*host), folder + "/" + names.back());
    plugintest::pressAlone(*host, kPrevious);
    EXPECT_EQ(lutName(*host), folder + "/" + names[names.size() - 2]);
}

TEST(NextPrevLocal, CountsFromTheExactNameEvenWhenAnotherBeginsWithItFirst) {
    // warm<k>.cube beside warm<k>.cube.3dl: some pair is listed with its .3dl first, some the other
    // way round; the step counts from the current file itself either way.
    const std::string folder = makeFolder("prefix");
    for (int k = 0; k < 12; ++k) {
        writeGrey("prefix", "warm" + std::to_string(k) + ".cube", 2 * k + 1);
        plugintest::write3dl("prefix/warm" + std::to_string(k) + ".cube.3dl", 2, plugintest::identity);
    }
    const std::vector<std::string> names = lutNamesInDirectoryOrder(folder);
    bool sawThreeDlFirst = false;
    bool sawCubeFirst = false;
    for (int k = 0; k < 12; ++k) {
        const std::string cube = "warm" + std::to_string(k) + ".cube";
        const size_t exact = std::find(names.begin(), names.end(), cube) - names.begin();
        const size_t threeDl = std::find(names.begin(), names.end(), cube + ".3dl") - names.begin();
        (exact < threeDl ? sawCubeFirst : sawThreeDlFirst) = true;
        auto host = appliedHost();
        ASSERT_EQ(chooseLut(*host, folder + "/" + cube), PF_Err_NONE);
        plugintest::pressAlone(*host, kNext);
        EXPECT_EQ(lutName(*host), folder + "/" + names[(exact + 1) % names.size()]) << cube;
        ASSERT_EQ(chooseLut(*host, folder + "/" + cube), PF_Err_NONE);
        plugintest::pressAlone(*host, kPrevious);
        EXPECT_EQ(lutName(*host), folder + "/" + names[(exact + names.size() - 1) % names.size()]) << cube;
    }
    EXPECT_TRUE(sawThreeDlFirst && sawCubeFirst) << "the directory order should mix both cases";
}

TEST(NextPrevLocal, WithoutTheExactNameCountsFromTheFirstNameThatBeginsWithIt) {
    // The current file is gone; the listing holds names that begin with its name.
    const std::string folder = makeFolder("gone");
    const std::string gone = writeGrey("gone", "look.cube", 10);
    for (const char* name : {"look.cube.3dl", "look.cube.bak.cube", "other.cube"}) writeGrey("gone", name, 20);
    auto host = appliedHost();
    ASSERT_EQ(chooseLut(*host, gone), PF_Err_NONE);
    ASSERT_EQ(::unlink(gone.c_str()), 0);
    const std::vector<std::string> names = lutNamesInDirectoryOrder(folder);
    const size_t first = std::find_if(names.begin(), names.end(), [](const std::string& n) {
                             return n.rfind("look.cube", 0) == 0;
                         }) - names.begin();
    plugintest::pressAlone(*host, kNext);
    EXPECT_EQ(lutName(*host), folder + "/" + names[(first + 1) % names.size()]);
}

TEST(NextPrevLocal, NamesTheListingLeavesOutChangeNothingButStillUpdate) {
    makeFolder("caps");
    const std::string look = writeGrey("caps", "look.CUBE", 40);
    writeGrey("caps", "other.cube", 80);
    const std::string hidden = writeGrey("caps", ".hidden.cube", 120);
    for (const std::string& current : {look, hidden}) {
        auto host = appliedHost();
        ASSERT_EQ(chooseLut(*host, current), PF_Err_NONE);
        const A_long update = host->value(kUpdate);
        for (int button : {kNext, kPrevious}) EXPECT_NE(plugintest::pressAlone(*host, button) & PF_OutFlag_FORCE_RERENDER, 0);
        EXPECT_EQ(lutName(*host), current);
        EXPECT_EQ(host->value(kUpdate), (update + 2) % 100);
    }
}

// Folders named like LUTs and files that only contain a LUT ending are never stepped onto: going
// round the folder visits its two LUT files and nothing else.
TEST(NextPrevLocal, StepsOnlyOntoLutFiles) {
    const std::string folder = makeFolder("kinds");
    const std::string a = writeGrey("kinds", "a.cube", 10);
    const std::string z = writeGrey("kinds", "z.3dl.cube", 20);
    makeFolder("kinds/m.cube");
    makeFolder("kinds/n.3dl");
    plugintest::writeText("kinds/o.cube.txt", "not a LUT");
    auto host = appliedHost();
    ASSERT_EQ(chooseLut(*host, a), PF_Err_NONE);
    std::vector<std::string> visited;
    for (int press = 0; press < 5; ++press) {  // once round the folder, whatever it held
        plugintest::pressAlone(*host, kNext);
        visited.push_back(lutName(*host));
    }
    for (const std::string& name : visited) EXPECT_TRUE(name == a || name == z) << name;
}

TEST(NextPrevLocal, SingleLutStepsOntoItselfAndABrokenNeighbourKeepsTheTable) {
    const std::string single = makeFolder("single");
    const std::string only = writeGrey("single", "only.cube", 60);
    auto host = appliedHost();
    ASSERT_EQ(chooseLut(*host, only), PF_Err_NONE);
    plugintest::pressAlone(*host, kNext);
    EXPECT_EQ(lutName(*host), only);
    EXPECT_NEAR(greyOf(*host), 60 / 255.0f, 1e-5);

    makeFolder("broken");
    const std::string good = writeGrey("broken", "good.cube", 90);
    const std::string bad = plugintest::writeText("broken/bad.cube", "LUT_3D_SIZE many\n");
    ASSERT_EQ(chooseLut(*host, good), PF_Err_NONE);
    plugintest::pressAlone(*host, kNext);  // two names: the other one either way
    EXPECT_EQ(lutName(*host), bad);
    EXPECT_NEAR(greyOf(*host), 90 / 255.0f, 1e-5) << "the previous table stays";
    plugintest::pressAlone(*host, kNext);
    EXPECT_EQ(lutName(*host), good) << "the next press steps on from the broken file";
}

TEST(NextPrevLocal, NewInstanceWithoutANameDoesNothing) {
    auto host = appliedHost();
    const A_long update = host->value(kUpdate);
    for (int button : {kNext, kPrevious}) {
        EXPECT_EQ(plugintest::pressAlone(*host, button), 0);
        EXPECT_EQ(host->value(kUpdate), update);
        EXPECT_EQ(record(*host)->lutName, nullptr);
    }
}

}  // namespace
