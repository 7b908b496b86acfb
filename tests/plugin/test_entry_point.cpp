// The entry point: every selector, ABOUT, GLOBAL_SETUP in both hosts, and integer errors becoming
// a message box and the command's result.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/api/ae_suites.h"
#include "tests/plugin/plugin_support.h"

namespace {

using plugintest::appliedHost;
using standin::Host;
using standin::HostApp;

const std::vector<std::string> kAllSuites = {
    kPFANSISuite,      kPFPixelFormatSuite,   kPFUtilitySuite,        kPFWorldSuite,
    kPFIterate8Suite,  kPFHandleSuite,        kAEGPUtilitySuite,      kPFHelperSuite2,
    kPFEffectCustomUISuite, kDRAWBOT_DrawSuite, kDRAWBOT_SupplierSuite, kDRAWBOT_SurfaceSuite,
    kDRAWBOT_PathSuite,
};

int totalAcquires(const Host& host) {
    int n = 0;
    for (const std::string& name : kAllSuites) n += host.suiteAcquires(name);
    return n;
}

TEST(EntryPoint, SelectorsWithoutAHandlerDoNothingAndReturnZero) {
    auto host = appliedHost();
    const std::vector<unsigned char> before = host->sequenceBytes();
    std::vector<PF_Cmd> idle = {2, 9, 10, 12, 14, 29, 30, 1000, 0x7fffffff};
    for (PF_Cmd c = 16; c <= 21; ++c) idle.push_back(c);
    for (PF_Cmd c = 23; c <= 27; ++c) idle.push_back(c);
    for (PF_Cmd cmd : idle) {
        host->setInitialOutFlags(0x12, 0x34);
        const int acquires = totalAcquires(*host);
        EXPECT_EQ(host->send(cmd), PF_Err_NONE) << "selector " << cmd;
        const PF_OutData& out = host->lastOutData();
        EXPECT_EQ(out.out_flags, 0x12) << "selector " << cmd;
        EXPECT_EQ(out.out_flags2, 0x34) << "selector " << cmd;
        EXPECT_EQ(out.my_version, 0) << "selector " << cmd;
        EXPECT_STREQ(out.return_msg, "") << "selector " << cmd;
        EXPECT_EQ(totalAcquires(*host), acquires) << "selector " << cmd;
    }
    EXPECT_EQ(host->sequenceBytes(), before);
    EXPECT_TRUE(host->dialogs().messageBoxes().empty());
}

TEST(EntryPoint, GlobalSetdownReturnsZeroAndChangesNothing) {
    auto host = appliedHost();
    const std::vector<unsigned char> before = host->sequenceBytes();
    host->setInitialOutFlags(0, 0);
    EXPECT_EQ(host->globalSetdown(), PF_Err_NONE);
    EXPECT_EQ(host->lastOutData().out_flags, 0);
    EXPECT_EQ(host->sequenceBytes(), before);
}

TEST(EntryPoint, AboutWritesNameVersionCarriageReturnAndDescription) {
    Host host(plugintest::module());
    EXPECT_EQ(host.about(), PF_Err_NONE);
    EXPECT_EQ(std::string(host.lastOutData().return_msg),
              "Kolvane Plug-In v1.0\rFor super using lut fileses and many problems with your PC.");
}

TEST(EntryPoint, GlobalSetupInAfterEffectsDeclaresFlagsAndAcquiresNoSuite) {
    Host host(plugintest::module(), HostApp::AfterEffects);
    host.setInitialOutFlags(0x40000000, 0x7fffffff);
    EXPECT_EQ(host.globalSetup(), PF_Err_NONE);
    const PF_OutData& out = host.lastOutData();
    EXPECT_EQ(out.my_version, 0x80001);
    EXPECT_EQ(out.out_flags, 0x40000000 | 0x3000454);  // or-ed into what the host put there
    EXPECT_EQ(out.out_flags2, 0x828100);               // assigned
    EXPECT_EQ(totalAcquires(host), 0);
    EXPECT_TRUE(host.supportedPixelFormats().empty());
    EXPECT_FALSE(host.wantsMatchingCheckoutFormat());
}

TEST(EntryPoint, GlobalSetupInPremiereDeclaresTheTwoBgraFormatsAndReleasesItsSuites) {
    Host host(plugintest::module(), HostApp::Premiere);
    host.setInitialOutFlags(0, 0xff);
    EXPECT_EQ(host.globalSetup(), PF_Err_NONE);
    const PF_OutData& out = host.lastOutData();
    EXPECT_EQ(out.my_version, 0x80001);
    EXPECT_EQ(out.out_flags, 0x3000454);
    EXPECT_EQ(out.out_flags2, 8552704);
    EXPECT_EQ(host.supportedPixelFormats(), (std::vector<PrPixelFormat>{0x62677261, 0x62677241}));
    EXPECT_TRUE(host.wantsMatchingCheckoutFormat());
    EXPECT_EQ(host.suiteAcquires(kPFPixelFormatSuite), 1);
    EXPECT_EQ(host.suiteReleases(kPFPixelFormatSuite), 1);
    EXPECT_EQ(host.suiteAcquires(kPFUtilitySuite), 1);
    EXPECT_EQ(host.suiteReleases(kPFUtilitySuite), 1);
}

// A suite the scoped acquirer cannot get: 13, with the host's error display asked for.
TEST(EntryPoint, MissingSuiteOfTheScopedAcquirerGivesABoxAnd13) {
    for (const char* suite : {kPFPixelFormatSuite, kPFUtilitySuite}) {
        Host host(plugintest::module(), HostApp::Premiere);
        host.dialogs().clear();
        host.faults().missingSuites = {suite};
        EXPECT_EQ(host.globalSetup(), 13) << suite;
        EXPECT_TRUE(host.lastOutData().out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE) << suite;
        EXPECT_STREQ(host.lastOutData().return_msg, "Not able to acquire AEFX Suite.");
        EXPECT_EQ(host.lastOutData().my_version, 0x80001) << "what was done before the throw stays done";
        const auto boxes = host.dialogs().messageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << suite;
        EXPECT_EQ(boxes[0].title, "Error in Kolvane");
        EXPECT_EQ(boxes[0].text, "Exception in EntryPointFunc Error 13");
        EXPECT_EQ(boxes[0].style, 2);    // critical
        EXPECT_EQ(boxes[0].buttons, 0);  // one OK button
        EXPECT_EQ(host.suitesHeld(), 0) << suite;
    }
}

// A suite the suite handler cannot load: 516, shown in a box.
TEST(EntryPoint, MissingSuiteOfTheSuiteHandlerGivesABoxAnd516) {
    struct Case {
        const char* suite;
        std::function<PF_Err(Host&)> command;
    };
    const Case cases[] = {
        {kPFANSISuite, [](Host& h) { return h.about(); }},
        {kPFHandleSuite, [](Host& h) { return h.sequenceSetup(); }},
        {kAEGPUtilitySuite, [](Host& h) { return h.pressButton("Open LUT Manager"); }},
    };
    for (const Case& c : cases) {
        auto host = appliedHost();
        host->dialogs().clear();
        host->faults().missingSuites = {c.suite};
        EXPECT_EQ(c.command(*host), 516) << c.suite;
        const auto boxes = host->dialogs().messageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << c.suite;
        EXPECT_EQ(boxes[0].title, "Error in Kolvane");
        EXPECT_EQ(boxes[0].text, "Exception in EntryPointFunc Error 516");
        host->faults().missingSuites.clear();
    }
}

TEST(EntryPoint, FlattenAndGetFlattenedSequenceDataGiveTheSameRecord) {
    auto host = appliedHost();
    ASSERT_EQ(plugintest::chooseLut(*host, plugintest::writeCube("same.cube", 3, plugintest::identity)),
              PF_Err_NONE);
    std::vector<unsigned char> flattened, got;
    EXPECT_EQ(host->sequenceFlatten(&flattened), PF_Err_NONE);
    EXPECT_EQ(host->getFlattenedSequenceData(&got), PF_Err_NONE);
    EXPECT_FALSE(flattened.empty());
    EXPECT_EQ(flattened, got);
}

}  // namespace
