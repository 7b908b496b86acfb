// The "Path to LUT:" control: the drawn name (text, place, colour), clicks, drags and cursors in
// both hosts.
#include <gtest/gtest.h>

#include <string>

#include "host/api/ae_suites.h"
#include "tests/plugin/plugin_support.h"

namespace {

using plugintest::appliedHost;
using plugintest::chooseLut;
using standin::EventRequest;
using standin::Host;
using standin::HostApp;

EventRequest drawEvent(PF_Rect frame = {10, 40, 510, 65}) {
    EventRequest event;
    event.type = PF_Event_DRAW;
    event.frame = frame;
    return event;
}

TEST(NameControl, WithoutANameDrawsNoneInWhiteAtItsPlace) {
    auto host = appliedHost();
    const standin::EventResult result = host->event(drawEvent());
    EXPECT_EQ(result.err, PF_Err_NONE);
    EXPECT_EQ(result.extra.evt_out_flags, PF_EO_HANDLED_EVENT);
    const standin::DrawbotLog& log = host->drawbot();
    ASSERT_EQ(log.strings.size(), 1u);
    const standin::DrawnString& s = log.strings[0];
    EXPECT_EQ(s.text, u"None");
    EXPECT_EQ(s.origin.x, 15.0f);
    EXPECT_EQ(s.origin.y, 57.0f);  // 40 + 25 / 2 + 5
    EXPECT_EQ(s.color.red, 1.0f);
    EXPECT_EQ(s.color.green, 1.0f);
    EXPECT_EQ(s.color.blue, 1.0f);
    EXPECT_EQ(s.color.alpha, 1.0f);
    EXPECT_EQ(s.fontSize, standin::kDefaultFontSize);
    EXPECT_EQ(s.alignment, 0);
    EXPECT_EQ(s.truncation, 0);
    EXPECT_EQ(s.truncationWidth, 0.0f);
    EXPECT_EQ(log.liveObjects, 0) << "brush and font released";
    EXPECT_EQ(host->suitesHeld(), 0);
}

TEST(NameControl, OriginHalvesTheHeightWithTruncation) {
    struct Case {
        PF_Rect frame;
        float x, y;
    };
    const Case cases[] = {
        {{0, 0, 500, 25}, 5.0f, 17.0f},
        {{3, 10, 503, 36}, 8.0f, 28.0f},
        {{-20, -8, 480, 17}, -15.0f, 9.0f},
    };
    auto host = appliedHost();
    for (const Case& c : cases) {
        host->clearDrawbot();
        ASSERT_EQ(host->event(drawEvent(c.frame)).err, PF_Err_NONE);
        ASSERT_EQ(host->drawbot().strings.size(), 1u);
        EXPECT_EQ(host->drawbot().strings[0].origin.x, c.x);
        EXPECT_EQ(host->drawbot().strings[0].origin.y, c.y);
    }
}

TEST(NameControl, DrawsTheChosenFilesPathAsUtf16) {
    auto host = appliedHost();
    const std::string path = plugintest::writeCube("Fr\xC3\xBChling \xE8\x89\xB2.cube", 2, plugintest::identity);
    ASSERT_EQ(chooseLut(*host, path), PF_Err_NONE);
    ASSERT_EQ(host->event(drawEvent()).err, PF_Err_NONE);
    ASSERT_EQ(host->drawbot().strings.size(), 1u);
    std::u16string expected;
    for (char c : plugintest::scratchDir() + "/") expected += static_cast<char16_t>(static_cast<unsigned char>(c));
    expected += u"Fr\u00FChling \u8272.cube";
    EXPECT_EQ(host->drawbot().strings[0].text, expected);
}

TEST(NameControl, LongNamesAreCutToTheBuffer) {
    auto host = appliedHost();
    const std::string path = plugintest::scratchDir() + "/" + std::string(400, 'n') + ".cube";
    host->dialogs().answerNextChooser(path);  // a file that does not exist still names the LUT
    ASSERT_EQ(host->pressButton("Choose LUT File"), PF_Err_NONE);
    ASSERT_EQ(host->event(drawEvent()).err, PF_Err_NONE);
    ASSERT_EQ(host->drawbot().strings.size(), 1u);
    const std::u16string& text = host->drawbot().strings[0].text;
    EXPECT_EQ(text.size(), 255u);
    EXPECT_EQ(text.substr(0, 5), u"/" + std::u16string(text.begin() + 1, text.begin() + 5));
}

TEST(NameControl, WithoutSequenceDataDrawsNone) {
    Host host(plugintest::module());
    ASSERT_EQ(host.globalSetup(), PF_Err_NONE);
    ASSERT_EQ(host.paramsSetup(), PF_Err_NONE);
    ASSERT_EQ(host.event(drawEvent()).err, PF_Err_NONE);
    ASSERT_EQ(host.drawbot().strings.size(), 1u);
    EXPECT_EQ(host.drawbot().strings[0].text, u"None");
}

TEST(NameControl, TitleAreaDrawsNothingButIsHandled) {
    auto host = appliedHost();
    EventRequest event = drawEvent();
    event.area = PF_EA_PARAM_TITLE;
    const standin::EventResult result = host->event(event);
    EXPECT_EQ(result.err, PF_Err_NONE);
    EXPECT_EQ(result.extra.evt_out_flags, PF_EO_HANDLED_EVENT);
    EXPECT_TRUE(host->drawbot().strings.empty());
    EXPECT_EQ(host->drawbot().drawingReferences, 1);
    EXPECT_EQ(host->suitesHeld(), 0);
}

TEST(NameControl, MissingDrawbotSuiteFailsTheEventUnhandled) {
    auto host = appliedHost();
    host->faults().missingSuites = {kDRAWBOT_SurfaceSuite};
    const standin::EventResult result = host->event(drawEvent());
    host->faults().missingSuites.clear();
    EXPECT_NE(result.err, PF_Err_NONE);
    EXPECT_EQ(result.extra.evt_out_flags, 0);
    EXPECT_TRUE(host->drawbot().strings.empty());
    EXPECT_EQ(host->suitesHeld(), 0);
}

TEST(NameControl, CursorFollowsShiftThenCommand) {
    struct Case {
        A_long modifiers;
        PF_CursorType cursor;
    };
    const Case cases[] = {
        {PF_Mod_SHIFT_KEY, 13},
        {PF_Mod_SHIFT_KEY | PF_Mod_CMD_CTRL_KEY, 13},
        {PF_Mod_CMD_CTRL_KEY, 8},
        {PF_Mod_NONE, 3},  // left as the host set it
        {0x800, 3},
    };
    for (HostApp app : {HostApp::AfterEffects, HostApp::Premiere}) {
        auto host = appliedHost(app);
        for (const Case& c : cases) {
            EventRequest event;
            event.type = PF_Event_ADJUST_CURSOR;
            event.modifiers = c.modifiers;
            event.cursor = 3;
            const standin::EventResult result = host->event(event);
            EXPECT_EQ(result.err, PF_Err_NONE);
            EXPECT_EQ(result.extra.u.adjust_cursor.set_cursor, c.cursor) << std::hex << c.modifiers;
            EXPECT_EQ(result.extra.evt_out_flags, 0);
        }
    }
}

TEST(NameControl, ClickInAfterEffectsSetsTheExtraToolAndAsksForDrags) {
    auto host = appliedHost(HostApp::AfterEffects);
    EventRequest event;
    event.type = PF_Event_DO_CLICK;
    const standin::EventResult result = host->event(event);
    EXPECT_EQ(result.err, PF_Err_NONE);
    EXPECT_EQ(host->extraToolsSet(), std::vector<A_long>{14});
    EXPECT_TRUE(result.extra.u.do_click.send_drag);
    EXPECT_EQ(result.extra.evt_out_flags, PF_EO_HANDLED_EVENT);
}

TEST(NameControl, ClickInPremiereSetsTheCursorFieldWithoutASuite) {
    auto host = appliedHost(HostApp::Premiere);
    const int helper = host->suiteAcquires(kPFHelperSuite2);
    EventRequest event;
    event.type = PF_Event_DO_CLICK;
    const standin::EventResult result = host->event(event);
    EXPECT_EQ(result.err, PF_Err_NONE);
    EXPECT_EQ(result.extra.u.adjust_cursor.set_cursor, 5);
    EXPECT_TRUE(result.extra.u.do_click.send_drag);
    EXPECT_EQ(result.extra.evt_out_flags, PF_EO_HANDLED_EVENT);
    EXPECT_EQ(host->suiteAcquires(kPFHelperSuite2), helper);
    EXPECT_TRUE(host->extraToolsSet().empty());
}

TEST(NameControl, ClickWithoutTheHelperSuiteIsShownAnd516) {
    auto host = appliedHost(HostApp::AfterEffects);
    host->faults().missingSuites = {kPFHelperSuite2};
    EventRequest event;
    event.type = PF_Event_DO_CLICK;
    const standin::EventResult result = host->event(event);
    host->faults().missingSuites.clear();
    EXPECT_EQ(result.err, 516);
    EXPECT_FALSE(result.extra.u.do_click.send_drag);
    ASSERT_EQ(host->dialogs().messageBoxes().size(), 1u);
    EXPECT_EQ(host->dialogs().messageBoxes()[0].text, "Exception in EntryPointFunc Error 516");
}

TEST(NameControl, DragRecordsTheHorizontalPositionOnlyInTheControl) {
    struct Case {
        PF_WindowType window;
        PF_EffectArea area;
        A_long refcon;
    };
    const Case cases[] = {
        {PF_Window_EFFECT, PF_EA_CONTROL, 321},
        {PF_Window_COMP, PF_EA_CONTROL, 0},
        {PF_Window_LAYER, PF_EA_CONTROL, 0},
        {PF_Window_EFFECT, PF_EA_PARAM_TITLE, 0},
    };
    auto host = appliedHost();
    for (const Case& c : cases) {
        EventRequest event;
        event.type = PF_Event_DRAG;
        event.window = c.window;
        event.area = c.area;
        event.screenPoint = {321, 77};
        const standin::EventResult result = host->event(event);
        EXPECT_EQ(result.err, PF_Err_NONE);
        EXPECT_EQ(result.extra.u.do_click.continue_refcon[1], c.refcon);
        EXPECT_EQ(result.extra.evt_out_flags, 0);
    }
}

TEST(NameControl, OtherEventsAreIgnored) {
    auto host = appliedHost();
    const PF_EventType others[] = {PF_Event_NEW_CONTEXT, PF_Event_ACTIVATE, PF_Event_DEACTIVATE,
                                   PF_Event_IDLE, PF_Event_KEYDOWN, 42};
    for (PF_EventType type : others) {
        EventRequest event;
        event.type = type;
        const standin::EventResult result = host->event(event);
        EXPECT_EQ(result.err, PF_Err_NONE);
        EXPECT_EQ(result.extra.evt_out_flags, 0);
    }
    EXPECT_TRUE(host->drawbot().strings.empty());
}

}  // namespace
