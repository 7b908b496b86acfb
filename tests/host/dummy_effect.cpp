// The test effect behind dummy_effect.h.
#include "tests/host/dummy_effect.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <set>

#include <sys/syscall.h>
#include <unistd.h>

#include "host/api/ae_suites.h"
#include "platform/dialog_hooks.h"

namespace {

DummyStats gStats;
KolvaneDialogHooks gHooks;
bool gHaveHooks = false;
std::mutex gPixelMutex;
std::set<long> gPixelThreads;  // system-wide ids, which a new thread does not take over from a finished one

void notePixelCall() {
    std::lock_guard<std::mutex> guard(gPixelMutex);
    ++gStats.pixelCalls;
    gPixelThreads.insert(static_cast<long>(syscall(SYS_gettid)));
}

using dummy::Sequence;
using dummy::Value;

PF_Err globalSetup(PF_InData* in, PF_OutData* out) {
    out->my_version = PF_EFFECT_VERSION;
    out->out_flags |= PF_OutFlag_NON_PARAM_VARY;
    out->out_flags2 = PF_OutFlag2_DOESNT_NEED_EMPTY_PIXELS;
    if (in->appl_id == PF_APPL_ID_PREMIERE) {
        AEFX_SuiteScoper<PF_PixelFormatSuite1> formats(in, kPFPixelFormatSuite, kPFPixelFormatSuiteVersion1, out);
        formats->ClearSupportedPixelFormats(in->effect_ref);
        formats->AddSupportedPixelFormat(in->effect_ref, PrPixelFormat_BGRA_4444_8u);
        AEFX_SuiteScoper<PF_UtilitySuite4> utility(in, kPFUtilitySuite, kPFUtilitySuiteVersion4, out);
        utility->EffectWantsCheckedOutFramesToMatchRenderPixelFormat(in->effect_ref);
    }
    return PF_Err_NONE;
}

PF_Err paramsSetup(PF_InData* in, PF_OutData* out) {
    PF_ParamDef def;
    auto add = [&](const char* name, PF_ParamType type) {
        def.param_type = type;
        std::strncpy(def.name, name, sizeof def.name - 1);
        return in->inter.add_param(in->effect_ref, -1, &def);
    };
    PF_Err err;
    std::memset(&def, 0, sizeof def);
    def.u.arb_d.id = dummy::kValue;
    def.flags = PF_ParamFlag_CANNOT_TIME_VARY;
    def.ui_flags = PF_PUI_CONTROL;
    if ((err = add("Value", PF_Param_ARBITRARY_DATA))) return err;
    PF_CustomUIInfo ui{};
    ui.events = PF_CustomEFlag_EFFECT;
    const PF_Err uiErr = in->inter.register_ui(in->effect_ref, &ui);

    const char* labels[] = {"Choose LUT File", "Box", "Bump", "Silent"};
    for (const char* label : labels) {
        std::memset(&def, 0, sizeof def);
        def.flags = PF_ParamFlag_SUPERVISE;
        std::string copy = label;  // a temporary: the host must keep its own copy
        def.u.button_d.namesptr = copy.c_str();
        if ((err = add("", PF_Param_BUTTON))) return err;
    }
    std::memset(&def, 0, sizeof def);
    def.u.sd.valid_min = def.u.sd.slider_min = 0;
    def.u.sd.valid_max = def.u.sd.slider_max = 255;
    def.u.sd.value = def.u.sd.dephault = 200;
    if ((err = add("Blend", PF_Param_SLIDER))) return err;
    std::memset(&def, 0, sizeof def);
    def.u.pd.num_choices = 5;
    def.u.pd.value = def.u.pd.dephault = dummy::kCopy;
    def.u.pd.namesptr = "Copy|Invert|Checkout|Stale checkin|Visit";
    if ((err = add("Change render:", PF_Param_POPUP))) return err;
    std::memset(&def, 0, sizeof def);
    def.ui_flags = PF_PUI_NO_ECW_UI;
    def.u.ld.dephault = PF_LayerDefault_MYSELF;
    if ((err = add("", PF_Param_LAYER))) return err;
    out->num_params = dummy::kCount;
    return uiErr;
}

PF_Handle newRecord(PF_InData* in, const Sequence& content) {
    PF_Handle h = in->utils->host_new_handle(sizeof(Sequence));
    if (!h) return nullptr;
    void* p = in->utils->host_lock_handle(h);
    if (!p) {
        in->utils->host_dispose_handle(h);
        return nullptr;
    }
    std::memcpy(p, &content, sizeof content);
    in->utils->host_unlock_handle(h);
    return h;
}

PF_Err sequenceSetup(PF_InData* in, PF_OutData* out) {
    Sequence s{};
    std::memcpy(s.marker, "LIVE", 4);
    out->sequence_data = newRecord(in, s);
    return out->sequence_data ? PF_Err_NONE : PF_Err_OUT_OF_MEMORY;
}

PF_Err sequenceResetup(PF_InData* in, PF_OutData* out) {
    Sequence s{};
    const auto* p = in->sequence_data ? static_cast<const Sequence*>(*in->sequence_data) : nullptr;
    if (p && std::memcmp(p->marker, "LIVE", 4) == 0) {
        out->sequence_data = in->sequence_data;
        return PF_Err_NONE;
    }
    if (p && in->utils->host_get_handle_size(in->sequence_data) == sizeof(Sequence)) s = *p;
    std::memcpy(s.marker, "LIVE", 4);
    if (in->sequence_data) in->utils->host_dispose_handle(in->sequence_data);
    in->sequence_data = nullptr;
    out->sequence_data = newRecord(in, s);
    return out->sequence_data ? PF_Err_NONE : PF_Err_OUT_OF_MEMORY;
}

PF_Err sequenceFlatten(PF_InData* in, PF_OutData* out) {
    if (!in->sequence_data) return PF_Err_INTERNAL_STRUCT_DAMAGED;
    Sequence flat = *static_cast<const Sequence*>(*in->sequence_data);
    std::memcpy(flat.marker, "FLAT", 4);
    PF_Handle h = newRecord(in, flat);
    if (!h) return PF_Err_INTERNAL_STRUCT_DAMAGED;
    out->sequence_data = h;
    return PF_Err_NONE;
}

PF_Err pixelInvert(void*, A_long, A_long, PF_Pixel* in, PF_Pixel* out) {
    *out = PF_Pixel{in->alpha, static_cast<A_u_char>(255 - in->red), static_cast<A_u_char>(255 - in->green),
                    static_cast<A_u_char>(255 - in->blue)};
    notePixelCall();
    return PF_Err_NONE;
}

struct VisitRefcon {
    A_long failingRow;
};

PF_Err pixelVisit(void* refcon, A_long x, A_long y, PF_Pixel* in, PF_Pixel* out) {
    if (x == 0 && y == static_cast<const VisitRefcon*>(refcon)->failingRow) return PF_Err_INTERNAL_STRUCT_DAMAGED;
    *out = PF_Pixel{static_cast<A_u_char>(out->alpha + 1), in->red, in->green, in->blue};
    notePixelCall();
    return PF_Err_NONE;
}

// Iterates the whole frame with one of the pixel functions; notes the threads that ran it.
PF_Err iterateFrame(PF_InData* in, PF_LayerDef* input, PF_LayerDef* output, void* refcon, PF_IteratePixel8Func fn) {
    {
        std::lock_guard<std::mutex> guard(gPixelMutex);
        gPixelThreads.clear();
    }
    AEGP_SuiteHandler suites(in->pica_basicP);
    const PF_Err err = suites.Iterate8Suite1()->iterate(in, 0, output->height, input, nullptr, refcon, fn, output);
    std::lock_guard<std::mutex> guard(gPixelMutex);
    gStats.pixelThreads = static_cast<int>(gPixelThreads.size());
    int i = 0;
    for (long id : gPixelThreads)
        if (i < 64) gStats.pixelThreadIds[i++] = id;
    return err;
}

PF_Err render(PF_InData* in, PF_OutData* out, PF_ParamDef* params[], PF_LayerDef* output) {
    gStats.inDataWidth = in->width;
    PF_LayerDef* input = &params[0]->u.ld;
    {
        const void* p = nullptr;
        if (in->pica_basicP->AcquireSuite(kPFWorldSuite, kPFWorldSuiteVersion2, &p) == 0) {
            static_cast<const PF_WorldSuite2*>(p)->PF_GetPixelFormat(input, &gStats.worldFormat);
            in->pica_basicP->ReleaseSuite(kPFWorldSuite, kPFWorldSuiteVersion2);
        }
        if (in->pica_basicP->AcquireSuite(kPFPixelFormatSuite, kPFPixelFormatSuiteVersion1, &p) == 0) {
            static_cast<const PF_PixelFormatSuite1*>(p)->GetPixelFormat(input, &gStats.premiereFormat);
            in->pica_basicP->ReleaseSuite(kPFPixelFormatSuite, kPFPixelFormatSuiteVersion1);
        }
        switch (params[dummy::kMode]->u.pd.value) {
        case dummy::kCopy: return in->utils->copy(in->effect_ref, input, output, nullptr, nullptr);
        case dummy::kInvert: return iterateFrame(in, input, output, nullptr, &pixelInvert);
        case dummy::kVisit: {
            VisitRefcon refcon{params[dummy::kAmount]->u.sd.value};
            return iterateFrame(in, input, output, &refcon, &pixelVisit);
        }
        case dummy::kCheckout: {
            PF_ParamDef layer{};
            gStats.checkoutError = in->inter.checkout_param(in->effect_ref, dummy::kLayer, in->current_time,
                                                            in->time_step, in->time_scale, &layer);
            if (gStats.checkoutError) return gStats.checkoutError;
            gStats.checkedOut = layer.u.ld;
            const PF_Err err = in->utils->copy(in->effect_ref, &layer.u.ld, output, nullptr, nullptr);
            gStats.checkinError = in->inter.checkin_param(in->effect_ref, &layer);
            return err;
        }
        case dummy::kStaleCheckin: {
            PF_ParamDef never{};
            gStats.checkinError = in->inter.checkin_param(in->effect_ref, &never);
            return PF_Err_NONE;
        }
        }
    }
    return PF_Err_NONE;
}

PF_Err userChangedParam(PF_InData* in, PF_OutData* out, PF_ParamDef* params[], const PF_UserChangedParamExtra* extra) {
    Sequence* seq = out->sequence_data ? static_cast<Sequence*>(*out->sequence_data) : nullptr;
    switch (extra->param_index) {
    case dummy::kChoose: {
        if (!gHaveHooks || !seq) return PF_Err_NONE;
        char* path = nullptr;
        if (gHooks.openDialog(gHooks.ctx, "3dl;cube;", nullptr, &path) == 1 && path) {
            std::strncpy(seq->chosen, path, sizeof seq->chosen - 1);
            std::free(path);
        }
        return PF_Err_NONE;
    }
    case dummy::kBox:
        if (gHaveHooks) gHooks.messageBox(gHooks.ctx, "Dummy", "Box pressed\nsecond line", 2, 0);
        return PF_Err_NONE;
    case dummy::kBump: {
        PF_ArbitraryH value = params[dummy::kValue]->u.arb_d.value;
        if (auto* v = value ? static_cast<Value*>(in->utils->host_lock_handle(value)) : nullptr) {
            v->number += 1;
            in->utils->host_unlock_handle(value);
        }
        params[dummy::kValue]->uu.change_flags = PF_ChangeFlag_CHANGED_VALUE;
        params[dummy::kAmount]->u.sd.value -= 1;
        params[dummy::kAmount]->uu.change_flags = PF_ChangeFlag_CHANGED_VALUE;
        if (seq) seq->counter += 1;
        return PF_Err_NONE;
    }
    case dummy::kSilent:
        params[dummy::kAmount]->u.sd.value -= 1;
        return PF_Err_NONE;
    }
    return PF_Err_NONE;
}

PF_Err handleEvent(PF_InData* in, PF_OutData* out, PF_EventExtra* e) {
    if (e->e_type == PF_Event_DO_CLICK) {
        AEGP_SuiteHandler suites(in->pica_basicP);
        suites.AppSuite_Helper2()->PF_SetCurrentExtraTool(PF_Tool_HAND);
        e->u.do_click.send_drag = 1;
        e->evt_out_flags = PF_EO_HANDLED_EVENT;
        return PF_Err_NONE;
    }
    if (e->e_type != PF_Event_DRAW) return PF_Err_NONE;
    DRAWBOT_Suites db;
    PF_Err err = AEFX_AcquireDrawbotSuites(in, out, &db);
    if (err) return err;
    DRAWBOT_DrawRef draw = nullptr;
    {
        AEFX_SuiteScoper<PF_EffectCustomUISuite1> ui(in, kPFEffectCustomUISuite, kPFEffectCustomUISuiteVersion1, out);
        err = ui->PF_GetDrawingReference(e->contextH, &draw);
    }
    DRAWBOT_SupplierRef supplier = nullptr;
    DRAWBOT_SurfaceRef surface = nullptr;
    if (!err) err = db.drawbot_suiteP->GetSupplier(draw, &supplier);
    if (!err) err = db.drawbot_suiteP->GetSurface(draw, &surface);
    float size = 0;
    DRAWBOT_FontRef font = nullptr;
    DRAWBOT_BrushRef brush = nullptr;
    if (!err) err = db.supplier_suiteP->GetDefaultFontSize(supplier, &size);
    if (!err) err = db.supplier_suiteP->NewDefaultFont(supplier, size, &font);
    const DRAWBOT_ColorRGBA white{1, 1, 1, 1};
    if (!err) err = db.supplier_suiteP->NewBrush(supplier, &white, &brush);
    const DRAWBOT_UTF16Char text[] = {'D', 0xE9, 0xD83D, 0xDE00, 0};  // "Dé" and a surrogate pair
    const DRAWBOT_PointF32 origin{static_cast<float>(e->effect_win.current_frame.left + 5),
                                  static_cast<float>(e->effect_win.current_frame.top + 5)};
    if (!err) err = db.surface_suiteP->DrawString(surface, brush, font, text, &origin, 0, 0, 0.0f);
    if (brush) db.supplier_suiteP->ReleaseObject(brush);
    if (font) db.supplier_suiteP->ReleaseObject(font);
    AEFX_ReleaseDrawbotSuites(in, out);
    if (!err) e->evt_out_flags = PF_EO_HANDLED_EVENT;
    return err;
}

PF_Handle newValue(PF_InData* in, int32_t number) {
    PF_Handle h = in->utils->host_new_handle(sizeof(Value));
    if (!h) return nullptr;
    if (auto* v = static_cast<Value*>(in->utils->host_lock_handle(h))) {
        v->number = number;
        in->utils->host_unlock_handle(h);
    }
    ++gStats.liveValues;
    return h;
}

int32_t numberOf(PF_InData* in, PF_Handle h) {
    auto* v = static_cast<Value*>(in->utils->host_lock_handle(h));
    const int32_t n = v ? v->number : -1;
    in->utils->host_unlock_handle(h);
    return n;
}

PF_Err arbitrary(PF_InData* in, PF_ArbParamsExtra* x) {
    if (x->which_function >= 0 && x->which_function <= 10) ++gStats.arbCalls[x->which_function];
    gStats.lastArbId = x->id;
    if (x->id != dummy::kValue) return PF_Err_NONE;
    switch (x->which_function) {
    case PF_Arbitrary_NEW_FUNC: *x->u.new_func_params.arbPH = newValue(in, 0); break;
    case PF_Arbitrary_DISPOSE_FUNC:
        in->utils->host_dispose_handle(x->u.dispose_func_params.arbH);
        --gStats.liveValues;
        break;
    case PF_Arbitrary_COPY_FUNC:
        *x->u.copy_func_params.dst_arbPH = newValue(in, numberOf(in, x->u.copy_func_params.src_arbH));
        break;
    case PF_Arbitrary_FLAT_SIZE_FUNC: *x->u.flat_size_func_params.flat_data_sizePLu = sizeof(int32_t); break;
    case PF_Arbitrary_FLATTEN_FUNC: {
        const int32_t n = numberOf(in, x->u.flatten_func_params.arbH);
        if (x->u.flatten_func_params.buf_sizeLu == sizeof n)
            std::memcpy(x->u.flatten_func_params.flat_dataPV, &n, sizeof n);
        break;
    }
    case PF_Arbitrary_UNFLATTEN_FUNC: {
        int32_t n = 0;
        if (x->u.unflatten_func_params.buf_sizeLu == sizeof n)
            std::memcpy(&n, x->u.unflatten_func_params.flat_dataPV, sizeof n);
        *x->u.unflatten_func_params.arbPH = newValue(in, n);
        break;
    }
    case PF_Arbitrary_COMPARE_FUNC: {
        const int32_t a = numberOf(in, x->u.compare_func_params.a_arbH);
        const int32_t b = numberOf(in, x->u.compare_func_params.b_arbH);
        *x->u.compare_func_params.compareP = a == b ? PF_ArbCompare_EQUAL : a < b ? PF_ArbCompare_LESS : PF_ArbCompare_MORE;
        break;
    }
    default: break;
    }
    return PF_Err_NONE;
}

PF_Err about(PF_InData* in, PF_OutData* out) {
    AEGP_SuiteHandler suites(in->pica_basicP);
    suites.ANSICallbacksSuite1()->sprintf(out->return_msg, "Dummy v%d.%d", 1, 0);
    return PF_Err_NONE;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) PF_Err EntryPointFunc(PF_Cmd cmd, PF_InData* in, PF_OutData* out,
                                                                      PF_ParamDef* params[], PF_LayerDef* output,
                                                                      void* extra) {
    try {
        switch (cmd) {
        case PF_Cmd_ABOUT: return about(in, out);
        case PF_Cmd_GLOBAL_SETUP: return globalSetup(in, out);
        case PF_Cmd_PARAMS_SETUP: return paramsSetup(in, out);
        case PF_Cmd_SEQUENCE_SETUP: return sequenceSetup(in, out);
        case PF_Cmd_SEQUENCE_RESETUP: return sequenceResetup(in, out);
        case PF_Cmd_SEQUENCE_FLATTEN:
        case PF_Cmd_GET_FLATTENED_SEQUENCE_DATA: return sequenceFlatten(in, out);
        case PF_Cmd_RENDER: return render(in, out, params, output);
        case PF_Cmd_USER_CHANGED_PARAM:
            return userChangedParam(in, out, params, static_cast<PF_UserChangedParamExtra*>(extra));
        case PF_Cmd_EVENT: return handleEvent(in, out, static_cast<PF_EventExtra*>(extra));
        case PF_Cmd_ARBITRARY_CALLBACK: return arbitrary(in, static_cast<PF_ArbParamsExtra*>(extra));
        default: return PF_Err_NONE;
        }
    } catch (A_Err e) {
        return e;
    }
}

extern "C" __attribute__((visibility("default"))) void KolvaneSetDialogHooks(const KolvaneDialogHooks* hooks) {
    gHaveHooks = hooks != nullptr;
    if (hooks) gHooks = *hooks;
}

extern "C" __attribute__((visibility("default"))) DummyStats* DummyGetStats() { return &gStats; }
