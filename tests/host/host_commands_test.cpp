// The stand-in host driving the dummy effect: setup records, parameters and their values, suites,
// fault injection, events, the Drawbot log and the dialogs.
#include <cstring>

#include "tests/host/host_fixture.h"

namespace {

using namespace standin;

TEST_F(DummyHostTest, GlobalSetupSeesTheHostAndItsFlags) {
    auto ae = makeHost();
    ae->setInitialOutFlags(PF_OutFlag_PIX_INDEPENDENT, PF_OutFlag2_FLOAT_COLOR_AWARE);
    ASSERT_EQ(ae->globalSetup(), PF_Err_NONE);
    EXPECT_EQ(ae->lastOutData().my_version, PF_EFFECT_VERSION);
    EXPECT_EQ(ae->lastOutData().out_flags, PF_OutFlag_PIX_INDEPENDENT | PF_OutFlag_NON_PARAM_VARY);
    EXPECT_EQ(ae->lastOutData().out_flags2, PF_OutFlag2_DOESNT_NEED_EMPTY_PIXELS);
    EXPECT_TRUE(ae->supportedPixelFormats().empty());
    EXPECT_EQ(ae->suiteAcquires(kPFPixelFormatSuite), 0);

    auto premiere = makeHost(HostApp::Premiere);
    EXPECT_EQ(premiere->applId(), PF_APPL_ID_PREMIERE);
    ASSERT_EQ(premiere->globalSetup(), PF_Err_NONE);
    EXPECT_EQ(premiere->supportedPixelFormats(), std::vector<PrPixelFormat>{PrPixelFormat_BGRA_4444_8u});
    EXPECT_TRUE(premiere->wantsMatchingCheckoutFormat());
    EXPECT_EQ(premiere->suitesHeld(), 0) << "the scoped acquirer released both suites";
}

TEST_F(DummyHostTest, AboutFormatsThroughTheAnsiSuite) {
    auto host = makeHost();
    EXPECT_EQ(host->about(), PF_Err_NONE);
    EXPECT_STREQ(host->lastOutData().return_msg, "Dummy v1.0");
    EXPECT_EQ(host->suiteAcquires(kPFANSISuite), 1);
    EXPECT_EQ(host->suiteReleases(kPFANSISuite), 1);
}

TEST_F(DummyHostTest, ParamsAreKeptAsDeclaredWithHostCopiesOfTheirStrings) {
    auto host = appliedHost();
    ASSERT_EQ(host->paramCount(), dummy::kCount);
    EXPECT_EQ(host->numParamsDeclared(), dummy::kCount);
    EXPECT_EQ(host->param(0).def.param_type, PF_Param_LAYER);
    EXPECT_STREQ(host->param(dummy::kValue).def.name, "Value");
    EXPECT_EQ(host->param(dummy::kValue).def.flags, PF_ParamFlag_CANNOT_TIME_VARY);
    EXPECT_EQ(host->param(dummy::kValue).def.ui_flags, PF_PUI_CONTROL);
    EXPECT_EQ(host->param(dummy::kChoose).label, "Choose LUT File");
    EXPECT_STREQ(host->param(dummy::kBox).def.u.button_d.namesptr, "Box");
    EXPECT_EQ(host->param(dummy::kMode).label, "Copy|Invert|Checkout|Stale checkin|Visit");
    EXPECT_EQ(host->param(dummy::kLayer).def.u.ld.dephault, PF_LayerDefault_MYSELF);
    EXPECT_EQ(host->param(dummy::kLayer).def.ui_flags, PF_PUI_NO_ECW_UI);
    EXPECT_EQ(host->buttonIndex("Bump"), dummy::kBump);
    EXPECT_EQ(host->buttonIndex("Blend"), -1) << "only buttons have labels to press";
    EXPECT_EQ(host->paramIndex("Blend"), dummy::kAmount);
    EXPECT_EQ(host->paramIndex("Change render:"), dummy::kMode);
    EXPECT_EQ(host->paramIndex("Nothing"), -1);
    ASSERT_TRUE(host->customUiRegistered());
    EXPECT_EQ(host->customUi().events, PF_CustomEFlag_EFFECT);
    EXPECT_EQ(host->value(dummy::kAmount), 200);
    EXPECT_THROW(host->param(dummy::kCount), std::out_of_range);
}

TEST_F(DummyHostTest, ValuesPersistOnlyWhenTheEffectFlagsThemChanged) {
    auto host = appliedHost();
    ASSERT_EQ(host->pressButton("Bump"), PF_Err_NONE);
    EXPECT_EQ(host->lastCommand(), PF_Cmd_USER_CHANGED_PARAM) << "not the host's own follow-up calls";
    EXPECT_EQ(host->value(dummy::kAmount), 199);
    EXPECT_EQ(host->changeFlags(dummy::kAmount), PF_ChangeFlag_CHANGED_VALUE);
    EXPECT_EQ(sequenceOf(*host).counter, 1);

    ASSERT_EQ(host->pressButton("Silent"), PF_Err_NONE);
    EXPECT_EQ(host->value(dummy::kAmount), 199) << "an unflagged edit is not taken";
    EXPECT_EQ(host->changeFlags(dummy::kAmount), PF_ChangeFlag_NONE) << "flags are cleared per command";

    host->setValue(dummy::kAmount, 17);
    ASSERT_EQ(host->pressButton("Bump"), PF_Err_NONE);
    EXPECT_EQ(host->value(dummy::kAmount), 16);
    EXPECT_EQ(host->pressButton("No such button"), PF_Err_INVALID_INDEX);
}

TEST_F(DummyHostTest, TheSequenceHandleMovesBetweenCommandsWithItsBytes) {
    auto host = appliedHost();
    PF_Handle h = host->sequenceHandle();
    ASSERT_NE(h, nullptr);
    void* before = *h;
    ASSERT_EQ(host->pressButton("Bump"), PF_Err_NONE);
    EXPECT_EQ(host->sequenceHandle(), h);
    EXPECT_NE(*h, before);
    EXPECT_EQ(std::string(sequenceOf(*host).marker, 4), "LIVE");
    EXPECT_EQ(handles::badHandleCalls(), 0);
}

TEST_F(DummyHostTest, FlattenKeepsTheLiveRecordAndResetupRestoresFromBytes) {
    auto host = appliedHost();
    ASSERT_EQ(host->pressButton("Bump"), PF_Err_NONE);
    const size_t liveHandles = handles::liveCount();
    std::vector<unsigned char> flat;
    ASSERT_EQ(host->sequenceFlatten(&flat), PF_Err_NONE);
    ASSERT_EQ(flat.size(), sizeof(dummy::Sequence));
    EXPECT_EQ(std::memcmp(flat.data(), "FLAT", 4), 0);
    EXPECT_EQ(handles::liveCount(), liveHandles) << "the flat handle was disposed";
    std::vector<unsigned char> again;
    ASSERT_EQ(host->getFlattenedSequenceData(&again), PF_Err_NONE);
    EXPECT_EQ(again, flat);
    EXPECT_EQ(std::string(sequenceOf(*host).marker, 4), "LIVE");

    auto reopened = makeHost();
    ASSERT_EQ(reopened->globalSetup(), PF_Err_NONE);
    ASSERT_EQ(reopened->paramsSetup(), PF_Err_NONE);
    ASSERT_EQ(reopened->sequenceResetup(flat), PF_Err_NONE);
    EXPECT_EQ(sequenceOf(*reopened).counter, 1);
    EXPECT_EQ(handles::badHandleCalls(), 0);

    PF_Handle live = reopened->sequenceHandle();
    ASSERT_EQ(reopened->sequenceResetupLive(), PF_Err_NONE);
    EXPECT_EQ(reopened->sequenceHandle(), live);
}

TEST_F(DummyHostTest, SetdownDisposesTheInstanceHandle) {
    auto host = appliedHost();
    PF_Handle h = host->sequenceHandle();
    ASSERT_EQ(host->sequenceSetdown(), PF_Err_NONE);
    EXPECT_FALSE(handles::isLive(h));
    EXPECT_EQ(host->sequenceHandle(), nullptr);
}

TEST_F(DummyHostTest, AMissingSuiteIsRefused) {
    auto host = makeHost();
    host->faults().missingSuites.insert(kPFANSISuite);
    EXPECT_EQ(host->about(), kAEGP_SuiteHandlerError);
    EXPECT_EQ(host->suiteAcquires(kPFANSISuite), 0);

    auto premiere = makeHost(HostApp::Premiere);
    premiere->faults().missingSuites.insert(kPFUtilitySuite);
    EXPECT_EQ(premiere->globalSetup(), kAEFX_SuiteScoperError);
    EXPECT_STREQ(premiere->lastOutData().return_msg, "Not able to acquire AEFX Suite.");
    EXPECT_TRUE(premiere->lastOutData().out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE);
    EXPECT_EQ(premiere->suitesHeld(), 0);
}

TEST_F(DummyHostTest, AddParamFailsAtTheChosenIndex) {
    for (int k : {1, 4, 8}) {
        auto host = makeHost();
        host->faults().failAddParamAt = k;
        ASSERT_EQ(host->globalSetup(), PF_Err_NONE);
        EXPECT_EQ(host->paramsSetup(), PF_Err_OUT_OF_MEMORY) << k;
        EXPECT_EQ(host->paramCount(), k) << "the parameters before index " << k << " were added";
    }
}

TEST_F(DummyHostTest, RegisterUiFailureIsReported) {
    auto host = makeHost();
    host->faults().failRegisterUi = true;
    ASSERT_EQ(host->globalSetup(), PF_Err_NONE);
    EXPECT_EQ(host->paramsSetup(), PF_Err_INVALID_CALLBACK);
    EXPECT_FALSE(host->customUiRegistered());
    EXPECT_EQ(host->paramCount(), dummy::kCount);
}

TEST_F(DummyHostTest, NewHandleAndLockFaultsReachTheEffect) {
    auto host = makeHost();
    ASSERT_EQ(host->globalSetup(), PF_Err_NONE);
    ASSERT_EQ(host->paramsSetup(), PF_Err_NONE);
    host->faults().failNewHandle = true;
    EXPECT_EQ(host->sequenceSetup(), PF_Err_OUT_OF_MEMORY);
    EXPECT_EQ(host->sequenceHandle(), nullptr);
    host->faults().failNewHandle = false;

    const size_t before = handles::liveCount();
    host->faults().failLock = true;
    EXPECT_EQ(host->sequenceSetup(), PF_Err_OUT_OF_MEMORY);
    EXPECT_EQ(handles::liveCount(), before) << "the effect disposed the handle it could not lock";
    host->faults().failLock = false;

    host->faults().newHandleBudget = 1;
    EXPECT_EQ(host->sequenceSetup(), PF_Err_NONE);
    std::vector<unsigned char> flat;
    EXPECT_EQ(host->sequenceFlatten(&flat), PF_Err_INTERNAL_STRUCT_DAMAGED) << "the budget was spent";
    EXPECT_TRUE(flat.empty());
}

TEST_F(DummyHostTest, DrawEventsAreRecordedWithTheirTextAndObjects) {
    auto host = appliedHost();
    EventRequest draw;
    draw.frame = PF_Rect{10, 40, 510, 65};
    const EventResult r = host->event(draw);
    ASSERT_EQ(r.err, PF_Err_NONE);
    EXPECT_EQ(r.extra.evt_out_flags, PF_EO_HANDLED_EVENT);
    ASSERT_EQ(host->drawbot().strings.size(), 1u);
    const DrawnString& s = host->drawbot().strings[0];
    EXPECT_EQ(s.text, std::u16string(u"D\u00e9\U0001F600"));
    EXPECT_FLOAT_EQ(s.origin.x, 15.0f);
    EXPECT_FLOAT_EQ(s.origin.y, 45.0f);
    EXPECT_FLOAT_EQ(s.color.red, 1.0f);
    EXPECT_FLOAT_EQ(s.color.alpha, 1.0f);
    EXPECT_FLOAT_EQ(s.fontSize, kDefaultFontSize);
    EXPECT_EQ(host->drawbot().brushesMade, 1);
    EXPECT_EQ(host->drawbot().fontsMade, 1);
    EXPECT_EQ(host->drawbot().liveObjects, 0);
    EXPECT_EQ(host->drawbot().drawingReferences, 1);
    EXPECT_EQ(host->suitesHeld(), 0);
}

TEST_F(DummyHostTest, ClicksReachTheHelperSuiteAndComeBackInTheRecord) {
    auto host = appliedHost();
    EventRequest click;
    click.type = PF_Event_DO_CLICK;
    click.screenPoint = PF_Point{120, 52};
    const EventResult r = host->event(click);
    ASSERT_EQ(r.err, PF_Err_NONE);
    EXPECT_EQ(r.extra.u.do_click.send_drag, 1);
    EXPECT_EQ(r.extra.u.do_click.screen_point.h, 120);
    EXPECT_EQ(host->extraToolsSet(), std::vector<A_long>{PF_Tool_HAND});

    host->faults().missingSuites.insert(kPFHelperSuite2);
    EXPECT_EQ(host->event(click).err, kAEGP_SuiteHandlerError);
}

TEST_F(DummyHostTest, MessageBoxesAndChoosersGoThroughTheHooks) {
    ASSERT_TRUE(module->hasDialogHooks());
    auto host = appliedHost();
    ASSERT_EQ(host->pressButton("Box"), PF_Err_NONE);
    const auto boxes = host->dialogs().messageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Dummy");
    EXPECT_EQ(boxes[0].text, "Box pressed\nsecond line");
    EXPECT_EQ(boxes[0].style, 2);
    EXPECT_EQ(boxes[0].buttons, 0);

    host->dialogs().answerNextChooser("/luts/Warm Look.cube");
    host->dialogs().cancelNextChooser();
    ASSERT_EQ(host->pressButton("Choose LUT File"), PF_Err_NONE);
    EXPECT_STREQ(sequenceOf(*host).chosen, "/luts/Warm Look.cube");
    ASSERT_EQ(host->pressButton("Choose LUT File"), PF_Err_NONE);
    EXPECT_STREQ(sequenceOf(*host).chosen, "/luts/Warm Look.cube") << "cancel keeps the old choice";
    ASSERT_EQ(host->pressButton("Choose LUT File"), PF_Err_NONE) << "an empty queue cancels";
    const auto calls = host->dialogs().chooserCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, FileDialogCall::Open);
    EXPECT_EQ(calls[0].filterList, "3dl;cube;");
    EXPECT_EQ(calls[0].defaultPath, "");
}

}  // namespace
