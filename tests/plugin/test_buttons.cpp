// USER_CHANGED_PARAM: button dispatch, "Choose LUT File" (cancel, capitals, broken files, presets)
// and the update slider.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/lut.h"
#include "tests/plugin/plugin_support.h"

namespace {

using plugintest::appliedHost;
using plugintest::chooseLut;
using plugintest::int32At;
using plugintest::record;
using plugintest::Rgb;
using standin::Host;

std::string lutName(const Host& host) {
    const PluginData* data = record(host);
    return data && data->lutName ? data->lutName : "";
}

std::vector<unsigned char> flatSequence(Host& host) {
    std::vector<unsigned char> flat;
    EXPECT_EQ(host.getFlattenedSequenceData(&flat), PF_Err_NONE);
    return flat;
}

A_u_long saveParamFlatSize(Host& host) {
    A_u_long size = 0;
    EXPECT_EQ(host.arbFlatSize(9, host.arbitraryValue(9), &size), PF_Err_NONE);
    return size;
}

Rgb halve(int r, int g, int b, int n) {
    const Rgb c = plugintest::identity(r, g, b, n);
    return {c.r / 2, c.g / 2, c.b / 2};
}

TEST(Buttons, ParametersThatAreNotButtonsCallNoActionButRefreshSaveParam) {
    auto host = appliedHost();
    for (int index : {1, 7, 8, 9, 10, 11, 12, 0}) {
        host->dialogs().clear();
        host->setInitialOutFlags(0, 0);
        EXPECT_EQ(plugintest::userChangedParamAlone(*host, index), PF_Err_NONE) << index;
        EXPECT_EQ(host->changeFlags(9), PF_ChangeFlag_CHANGED_VALUE) << index;
        EXPECT_EQ(host->lastOutData().out_flags, 0) << index;
        EXPECT_TRUE(host->dialogs().chooserCalls().empty()) << index;
        EXPECT_EQ(host->value(10), 0) << index;
    }
}

// Before the first render there is no frame to show: the press opens nothing and changes nothing.
TEST(Buttons, OpenLutManagerBeforeTheFirstRenderChangesNothing) {
    auto host = appliedHost();
    ASSERT_EQ(chooseLut(*host, plugintest::writeCube("kept.cube", 3, halve)), PF_Err_NONE);
    const std::vector<unsigned char> before = flatSequence(*host);
    const A_long update = host->value(10);
    EXPECT_EQ(host->pressButton("Open LUT Manager"), PF_Err_NONE);
    EXPECT_EQ(flatSequence(*host), before);
    EXPECT_EQ(host->value(10), update);
    EXPECT_TRUE(host->dialogs().messageBoxes().empty());
}

TEST(Buttons, OpenLutManagerAsksTheHostForItsMainWindow) {
    auto host = appliedHost();
    const int before = host->suiteAcquires("AEGP Utility Suite");
    EXPECT_EQ(host->pressButton("Open LUT Manager"), PF_Err_NONE);
    EXPECT_EQ(host->suiteAcquires("AEGP Utility Suite"), before + 1);
    EXPECT_EQ(host->suitesHeld(), 0);
}

TEST(ChooseLutFile, CancelChangesNothingButStillUpdatesAndAsksForARender) {
    for (bool fail : {false, true}) {
        auto host = appliedHost();
        ASSERT_EQ(chooseLut(*host, plugintest::writeCube("first.cube", 3, halve)), PF_Err_NONE);
        const std::vector<unsigned char> before = flatSequence(*host);
        const A_long update = host->value(10);
        host->dialogs().clear();
        if (fail)
            host->dialogs().failNextChooser();
        else
            host->dialogs().cancelNextChooser();
        host->setInitialOutFlags(0, 0);
        EXPECT_EQ(plugintest::userChangedParamAlone(*host, 4), PF_Err_NONE);
        EXPECT_EQ(host->changeFlags(10) & PF_ChangeFlag_CHANGED_VALUE, PF_ChangeFlag_CHANGED_VALUE);
        EXPECT_TRUE(host->lastOutData().out_flags & PF_OutFlag_FORCE_RERENDER);
        EXPECT_EQ(host->value(10), update + 1);
        EXPECT_EQ(flatSequence(*host), before);

        const auto calls = host->dialogs().chooserCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].kind, standin::FileDialogCall::Open);
        EXPECT_EQ(calls[0].filterList, "3dl;cube;");
        EXPECT_EQ(calls[0].defaultPath, "");
    }
}

TEST(ChooseLutFile, UpdateSliderRunsRoundBelowItsMaximum) {
    auto host = appliedHost();
    for (auto [from, to] : {std::pair{0, 1}, std::pair{42, 43}, std::pair{99, 0}}) {
        host->setValue(10, from);
        host->dialogs().cancelNextChooser();
        EXPECT_EQ(host->pressButton("Choose LUT File"), PF_Err_NONE);
        EXPECT_EQ(host->value(10), to) << "from " << from;
    }
}

TEST(ChooseLutFile, AChosenFileBecomesTheNameTheLutAndTheSaveParamValue) {
    auto host = appliedHost();
    const std::string path = plugintest::writeCube("chosen.cube", 5, halve);
    host->dialogs().answerNextChooser(path);
    ASSERT_EQ(plugintest::userChangedParamAlone(*host, 4), PF_Err_NONE);

    EXPECT_EQ(lutName(*host), path);
    const PluginData* data = record(*host);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->applyEnabled);
    EXPECT_EQ(data->lutNameLength, static_cast<int32_t>(path.size()));
    EXPECT_EQ(data->lut.getDimSize(), 5);
    EXPECT_EQ(data->presetSize, 0);

    EXPECT_EQ(host->changeFlags(9), PF_ChangeFlag_CHANGED_VALUE);
    EXPECT_TRUE(host->lastOutData().out_flags & PF_OutFlag_FORCE_RERENDER);
    EXPECT_EQ(host->value(10), 1);
    EXPECT_EQ(saveParamFlatSize(*host), 24u + 16u * 125u);
}

TEST(ChooseLutFile, ExtensionInAnyLetterCasePicksItsReader) {
    // The .3dl and .cube forms of one table; a name with another extension goes to the .cube reader.
    struct Case {
        std::string path;
        int dimension;
    };
    const Case cases[] = {
        {plugintest::write3dl("upper.3DL", 6, halve), 6},
        {plugintest::write3dl("lower.3dl", 7, halve), 7},
        {plugintest::writeCube("upper.CUBE", 4, halve), 4},
        {plugintest::writeCube("table.txt", 3, halve), 3},
        // .3dl text under another name: the .cube reader finds no size line.
        {plugintest::writeText("mesh.txt", "0 204 409 613 818 1023\n0 0 0\n"), 0},
    };
    for (const Case& c : cases) {
        auto host = appliedHost();
        ASSERT_EQ(chooseLut(*host, c.path), PF_Err_NONE);
        EXPECT_EQ(lutName(*host), c.path);
        EXPECT_EQ(record(*host)->lut.getDimSize(), c.dimension) << c.path;
    }
}

TEST(ChooseLutFile, BrokenFileShowsItsPathKeepsThePreviousTableAndEmptiesSaveParam) {
    const std::string good = plugintest::writeCube("good.cube", 3, halve);
    const std::string broken[] = {
        plugintest::writeText("empty.cube", ""),
        plugintest::writeText("words.cube", "LUT_3D_SIZE lots\n0.1 0.2 0.3\n"),
        plugintest::writeText("huge.cube", "LUT_3D_SIZE 99999999999\n"),
        plugintest::writeText("negative.cube", "LUT_3D_SIZE -4\n"),
        plugintest::writeText("binary.3dl", std::string("\x00\x01\xff\xfe garbage\n\n", 14)),
        plugintest::scratchDir() + "/does-not-exist.cube",
        plugintest::scratchDir(),  // a folder
    };
    for (const std::string& path : broken) {
        auto host = appliedHost();
        ASSERT_EQ(chooseLut(*host, good), PF_Err_NONE);
        const float* table = record(*host)->lut.getData();
        host->dialogs().answerNextChooser(path);
        EXPECT_EQ(plugintest::userChangedParamAlone(*host, 4), PF_Err_NONE) << path;
        EXPECT_EQ(host->changeFlags(9), PF_ChangeFlag_CHANGED_VALUE) << path;
        EXPECT_TRUE(host->dialogs().messageBoxes().empty()) << path;
        EXPECT_EQ(lutName(*host), path);
        EXPECT_TRUE(record(*host)->applyEnabled) << path;
        EXPECT_EQ(record(*host)->lut.getDimSize(), 3) << path;
        EXPECT_EQ(record(*host)->lut.getData(), table) << path;
        EXPECT_EQ(saveParamFlatSize(*host), 16u) << path;
    }
}

TEST(ChooseLutFile, PresetLinesInTheFileClearTheStoredPreset) {
    const std::string path = plugintest::writeCube("preset.cube", 2, halve, "#64BLOB\n#QUJDRA==\n");
    auto host = appliedHost();
    ASSERT_EQ(chooseLut(*host, path), PF_Err_NONE);
    EXPECT_EQ(record(*host)->lut.getDimSize(), 2);
    EXPECT_EQ(record(*host)->presetSize, 0);
    EXPECT_TRUE(record(*host)->preset.empty());
    const std::vector<unsigned char> flat = flatSequence(*host);
    const size_t afterRange = 16 + 16 * 8 + 8;
    EXPECT_EQ(int32At(flat, afterRange), 0) << "no preset bytes";
}

TEST(ChooseLutFile, WithoutSequenceDataThePressDoesNothing) {
    Host host(plugintest::module());
    ASSERT_EQ(host.globalSetup(), PF_Err_NONE);
    ASSERT_EQ(host.paramsSetup(), PF_Err_NONE);
    host.dialogs().clear();
    host.dialogs().answerNextChooser(plugintest::writeCube("unused.cube", 2, halve));
    host.setInitialOutFlags(0, 0);
    EXPECT_EQ(host.pressButton("Choose LUT File"), PF_Err_NONE);
    EXPECT_TRUE(host.dialogs().chooserCalls().empty());
    EXPECT_EQ(host.value(10), 0);
    EXPECT_EQ(host.lastOutData().out_flags, 0);
    host.dialogs().clear();
}

}  // namespace
