// PARAMS_SETUP: the eleven parameters as the host sees them, and what a failing host call does.
#include <gtest/gtest.h>

#include <string>

#include "tests/plugin/plugin_support.h"

namespace {

using standin::Host;

// One row per parameter the host should hold; label is compared with what the host recorded for
// the control's text, so it stays empty except for the five buttons and the popup.
struct Expected {
    int index;
    PF_ParamType type;
    const char* name;
    A_long flags;
    A_long uiFlags;
    const char* label;  // buttons and popups
};

// Index 0 has no row here: the host's count of 12 covers it plus these eleven rows, which are
// checked by index rather than by position.
const Expected kParams[] = {
    {1, PF_Param_ARBITRARY_DATA, "Path to LUT:", 0x206, 0x2, ""},
    {2, PF_Param_BUTTON, "", 0x40, 0, "Open LUT Manager"},
    {3, PF_Param_BUTTON, "", 0x40, 0, "Open Kolvane"},
    {4, PF_Param_BUTTON, "", 0x40, 0, "Choose LUT File"},
    {5, PF_Param_BUTTON, "", 0x40, 0, "Next LUT"},
    {6, PF_Param_BUTTON, "", 0x40, 0, "Previous LUT"},
    {7, PF_Param_SLIDER, "Blend", 0, 0, ""},
    {8, PF_Param_POPUP, "Change render:", 0, 0, "GPU(OpenCL)|CPU"},
    {9, PF_Param_ARBITRARY_DATA, "SaveParam", 0, 0x8, ""},
    {10, PF_Param_SLIDER, "UpdateCrash", 0, 0x8, ""},
    {11, PF_Param_LAYER, "", 0, 0x8, ""},
};

TEST(Params, ElevenParametersInOrderWithTheirFlags) {
    Host host(plugintest::module());
    ASSERT_EQ(host.globalSetup(), PF_Err_NONE);
    ASSERT_EQ(host.paramsSetup(), PF_Err_NONE);
    // numParamsDeclared is the count the effect wrote back, while paramCount is how many the host
    // actually took in; both must be 12 so that a list which stops early is caught.
    EXPECT_EQ(host.numParamsDeclared(), 12);
    ASSERT_EQ(host.paramCount(), 12);
    for (const Expected& e : kParams) {
        const PF_ParamDef& def = host.param(e.index).def;
        // Each expectation streams the index, so a failure names the row that differs.
        EXPECT_EQ(def.param_type, e.type) << "param " << e.index;
        EXPECT_STREQ(def.name, e.name) << "param " << e.index;
        EXPECT_EQ(def.flags, e.flags) << "param " << e.index;
        EXPECT_EQ(def.ui_flags, e.uiFlags) << "param " << e.index;
        EXPECT_EQ(host.param(e.index).label, e.label) << "param " << e.index;
    }
}

TEST(Params, ValuesRangesAndControlSizes) {
    Host host(plugintest::module());
    ASSERT_EQ(host.globalSetup(), PF_Err_NONE);
    ASSERT_EQ(host.paramsSetup(), PF_Err_NONE);

    const PF_ParamDef& path = host.param(1).def;
    EXPECT_EQ(path.ui_width, 500);
    EXPECT_EQ(path.ui_height, 25);
    EXPECT_EQ(path.u.arb_d.id, 1);
    // The path parameter starts with no default value, whereas the hidden "SaveParam" below gets
    // one built for it.
    EXPECT_EQ(path.u.arb_d.dephault, nullptr);

    const PF_ParamDef& blend = host.param(7).def;
    EXPECT_EQ(blend.u.sd.valid_min, 0);
    EXPECT_EQ(blend.u.sd.valid_max, 255);
    EXPECT_EQ(blend.u.sd.slider_min, 0);
    EXPECT_EQ(blend.u.sd.slider_max, 255);
    EXPECT_EQ(blend.u.sd.dephault, 255);
    // The slider default and the host's current value are both checked, so a default that never
    // reaches the value shows up.
    EXPECT_EQ(host.value(7), 255);

    // Declared on "GPU(OpenCL)", so that a freshly applied effect renders.
    const PF_ParamDef& render = host.param(8).def;
    EXPECT_EQ(render.u.pd.num_choices, 2);
    EXPECT_EQ(render.u.pd.dephault, 1);
    EXPECT_EQ(host.value(8), 1);

    const PF_ParamDef& save = host.param(9).def;
    EXPECT_EQ(save.u.arb_d.id, 9);
    EXPECT_EQ(save.ui_width, 0);
    EXPECT_EQ(save.ui_height, 0);
    ASSERT_NE(host.arbitraryDefault(9), nullptr);  // made by the effect's new-default function
    std::vector<unsigned char> flat;
    ASSERT_EQ(host.flattenValue(9, &flat), PF_Err_NONE);
    // The 16 flat bytes are the same empty record that the SaveParam tests spell out byte by byte.
    EXPECT_EQ(flat.size(), 16u);

    const PF_ParamDef& update = host.param(10).def;
    EXPECT_EQ(update.u.sd.valid_max, 100);
    EXPECT_EQ(update.u.sd.slider_max, 100);
    EXPECT_EQ(update.u.sd.dephault, 0);
    EXPECT_EQ(host.value(10), 0);

    EXPECT_EQ(host.param(11).def.u.ld.dephault, PF_LayerDefault_MYSELF);

    ASSERT_TRUE(host.customUiRegistered());
    const PF_CustomUIInfo ui = host.customUi();
    // Only the effect-window event flag is asked for, with no comp or layer window width.
    EXPECT_EQ(ui.events, PF_CustomEFlag_EFFECT);
    EXPECT_EQ(ui.comp_ui_width, 0);
    EXPECT_EQ(ui.layer_ui_width, 0);
}

TEST(Params, FailingAddParamStopsTheListThere) {
    // Traced: failAt 1 leaves one parameter held and no custom UI; failAt 2 leaves two held and
    // the UI registered, because registration comes right after parameter 1.
    for (int failAt : {1, 2, 7, 9, 11}) {
        Host host(plugintest::module());
        ASSERT_EQ(host.globalSetup(), PF_Err_NONE);
        host.faults().failAddParamAt = failAt;
        host.faults().addParamError = PF_Err_OUT_OF_MEMORY;
        EXPECT_EQ(host.paramsSetup(), PF_Err_OUT_OF_MEMORY) << "failing at " << failAt;
        // The count equals failAt (for example 7 held when failing at 7), so the effect returns at
        // the first failed add instead of carrying on.
        EXPECT_EQ(host.paramCount(), failAt) << "the later parameters are not added";
        EXPECT_NE(host.numParamsDeclared(), 12) << "num_params is not written";
        EXPECT_EQ(host.customUiRegistered(), failAt > 1) << "registered right after parameter 1";
    }
}

// Here the order is the other way round: a failed UI registration does not stop the adds, and its
// error is only returned after all 12 parameters and the count are in.
TEST(Params, FailingRegisterUiStillAddsEveryParameterAndReturnsItsError) {
    Host host(plugintest::module());
    ASSERT_EQ(host.globalSetup(), PF_Err_NONE);
    host.faults().failRegisterUi = true;
    host.faults().registerUiError = PF_Err_INVALID_CALLBACK;
    EXPECT_EQ(host.paramsSetup(), PF_Err_INVALID_CALLBACK);
    EXPECT_EQ(host.paramCount(), 12);
    EXPECT_EQ(host.numParamsDeclared(), 12);
}

}  // namespace
