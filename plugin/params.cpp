// PARAMS_SETUP: the LUT name control, five buttons, Blend, the render choice and three hidden
// parameters for the effect's own bookkeeping.
#include <cstring>

#include "plugin/arb_param.h"
#include "plugin/handlers.h"
#include "plugin/params.h"

namespace {

constexpr A_long kPathControlFlags =
    PF_ParamFlag_CANNOT_TIME_VARY | PF_ParamFlag_CANNOT_INTERP | PF_ParamFlag_SKIP_REVEAL_WHEN_UNHIDDEN;

void setName(PF_ParamDef& def, const char* name) {
    std::strncpy(def.name, name, sizeof(def.name) - 1);
    def.name[sizeof(def.name) - 1] = '\0';
}

PF_ParamDef arbitrary(const char* name, A_short id, A_long flags, A_long uiFlags, A_short width, A_short height) {
    PF_ParamDef def{};
    def.param_type = PF_Param_ARBITRARY_DATA;
    setName(def, name);
    def.uu.id = id;
    def.flags = flags;
    def.ui_flags = uiFlags;
    def.ui_width = width;
    def.ui_height = height;
    def.u.arb_d.id = id;
    return def;
}

PF_ParamDef button(A_long id, const char* label) {
    PF_ParamDef def{};
    def.param_type = PF_Param_BUTTON;
    def.uu.id = id;
    def.flags = PF_ParamFlag_SUPERVISE;  // the host reports a press as USER_CHANGED_PARAM
    def.u.button_d.namesptr = label;
    return def;
}

PF_ParamDef slider(A_long id, const char* name, A_long max, A_long dephault, A_long uiFlags) {
    PF_ParamDef def{};
    def.param_type = PF_Param_SLIDER;
    setName(def, name);
    def.uu.id = id;
    def.ui_flags = uiFlags;
    def.u.sd.valid_min = def.u.sd.slider_min = 0;
    def.u.sd.valid_max = def.u.sd.slider_max = max;
    def.u.sd.value = def.u.sd.dephault = dephault;
    return def;
}

PF_ParamDef popup(A_long id, const char* name, A_short choices, const char* names, A_short dephault) {
    PF_ParamDef def{};
    def.param_type = PF_Param_POPUP;
    setName(def, name);
    def.uu.id = id;
    def.u.pd.num_choices = choices;
    def.u.pd.dephault = dephault;
    def.u.pd.value = dephault;
    def.u.pd.namesptr = names;
    return def;
}

PF_ParamDef hiddenLayer(A_long id) {
    PF_ParamDef def{};
    def.param_type = PF_Param_LAYER;
    def.uu.id = id;
    def.ui_flags = PF_PUI_NO_ECW_UI;
    def.u.ld.dephault = PF_LayerDefault_MYSELF;
    return def;
}

}  // namespace

PF_Err ParamsSetup(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef*[], PF_LayerDef*) {
    auto add = [&](PF_ParamDef def) { return in_data->inter.add_param(in_data->effect_ref, -1, &def); };

    PF_Err err = add(arbitrary(strPath_ParamName, kParamPath, kPathControlFlags, PF_PUI_CONTROL, 500, 25));
    if (err) return err;

    PF_CustomUIInfo ui{};
    ui.events = PF_CustomEFlag_EFFECT;  // effect controls only
    const PF_Err uiErr = in_data->inter.register_ui(in_data->effect_ref, &ui);

    if ((err = add(button(kParamOpenLutManager, strGallery_ParamName)))) return err;
    if ((err = add(button(kParamOpenKolvane, strKVN_ParamName)))) return err;
    if ((err = add(button(kParamChooseLutFile, strOpenFile_ParamName)))) return err;
    if ((err = add(button(kParamNextLut, strNext_ParamName)))) return err;
    if ((err = add(button(kParamPreviousLut, strPrev_ParamName)))) return err;
    if ((err = add(slider(kParamBlend, strBlend_ParamName, 255, 255, 0)))) return err;
    // Declared on "GPU(OpenCL)" so that a freshly applied effect renders.
    if ((err = add(popup(kParamRender, "Change render:", 2, "GPU(OpenCL)|CPU", kRenderOpenCL)))) return err;

    PF_ParamDef save = arbitrary(strSave_ParamName, kParamSave, 0, PF_PUI_NO_ECW_UI, 0, 0);
    ArbNewDefault(in_data, out_data, nullptr, &save.u.arb_d.dephault);
    if ((err = add(save))) {
        ArbDispose(in_data, out_data, nullptr, save.u.arb_d.dephault);  // the host did not take it
        return err;
    }

    if ((err = add(slider(kParamUpdate, strUpdate_ParamName, 100, 0, PF_PUI_NO_ECW_UI)))) return err;
    if ((err = add(hiddenLayer(kParamHiddenLayer)))) return err;

    out_data->num_params = kParamCount;
    return uiErr;
}
