// The "Path to LUT:" control: draws the instance's LUT name and claims the mouse.
#include "host/api/ae_suites.h"
#include "plugin/handlers.h"
#include "plugin/host_handle.h"
#include "plugin/instance_record.h"
#include "plugin/name_control.h"
#include "plugin/utf16_text.h"

namespace {

constexpr PF_CursorType kPremiereClickCursor = 5;
constexpr PF_CursorType kShiftCursor = 13;
constexpr PF_CursorType kCmdCtrlCursor = 8;
constexpr float kTextInset = 5.0f;

// Fills `text` with the instance's LUT name, or "None" when there is none.
void currentName(PF_InData* in_data, PF_OutData* out_data, DRAWBOT_UTF16Char (&text)[kNameTextUnits]) {
    if (liveRecord(in_data, out_data->sequence_data)) {
        HandleLock lock(in_data, out_data->sequence_data);
        if (const PluginData* data = lock.as<PluginData>()) {
            copyConvertStringLiteralIntoUTF16(data->lutName ? data->lutName : "None", text);
            return;
        }
    }
    copyConvertStringLiteralIntoUTF16("None", text);
}

// The name in white, left-aligned, its origin 5 pixels in from the left and 5 below the middle.
PF_Err drawName(PF_InData* in_data, PF_OutData* out_data, PF_EventExtra* extra, const DRAWBOT_Suites& suites,
                DRAWBOT_SupplierRef supplier, DRAWBOT_SurfaceRef surface) {
    PF_Err err = PF_Err_NONE;
    float fontSize = 0.0f;
    DRAWBOT_FontRef font = nullptr;
    DRAWBOT_BrushRef brush = nullptr;
    err = suites.supplier_suiteP->GetDefaultFontSize(supplier, &fontSize);
    if (!err) err = suites.supplier_suiteP->NewDefaultFont(supplier, fontSize, &font);

    DRAWBOT_UTF16Char text[kNameTextUnits] = {};
    currentName(in_data, out_data, text);

    const DRAWBOT_ColorRGBA white = {1.0f, 1.0f, 1.0f, 1.0f};
    if (!err) err = suites.supplier_suiteP->NewBrush(supplier, &white, &brush);
    if (!err) {
        const PF_Rect& frame = extra->effect_win.current_frame;
        const DRAWBOT_PointF32 origin = {static_cast<float>(frame.left) + kTextInset,
                                         static_cast<float>(frame.top + (frame.bottom - frame.top) / 2) + kTextInset};
        err = suites.surface_suiteP->DrawString(surface, brush, font, text, &origin, 0, 0, 0.0f);
    }
    if (brush) {
        const PF_Err releaseErr = suites.supplier_suiteP->ReleaseObject(brush);
        if (!err) err = releaseErr;
    }
    if (font) {
        const PF_Err releaseErr = suites.supplier_suiteP->ReleaseObject(font);
        if (!err) err = releaseErr;
    }
    return err;
}

PF_Err DrawEvent(PF_InData* in_data, PF_OutData* out_data, PF_EventExtra* extra) {
    DRAWBOT_Suites suites;
    PF_Err err = AEFX_AcquireDrawbotSuites(in_data, out_data, &suites);
    if (err) return err;

    DRAWBOT_DrawRef drawRef = nullptr;
    const void* customUi = nullptr;
    err = in_data->pica_basicP->AcquireSuite(kPFEffectCustomUISuite, kPFEffectCustomUISuiteVersion1, &customUi);
    if (!err && !customUi) err = PF_Err_BAD_CALLBACK_PARAM;
    if (!err) {
        err = static_cast<const PF_EffectCustomUISuite1*>(customUi)->PF_GetDrawingReference(extra->contextH,
                                                                                            &drawRef);
        in_data->pica_basicP->ReleaseSuite(kPFEffectCustomUISuite, kPFEffectCustomUISuiteVersion1);
    }
    DRAWBOT_SupplierRef supplier = nullptr;
    DRAWBOT_SurfaceRef surface = nullptr;
    if (!err) err = suites.drawbot_suiteP->GetSupplier(drawRef, &supplier);
    if (!err) err = suites.drawbot_suiteP->GetSurface(drawRef, &surface);

    if (!err && extra->effect_win.area == PF_EA_CONTROL)
        err = drawName(in_data, out_data, extra, suites, supplier, surface);

    const PF_Err releaseErr = AEFX_ReleaseDrawbotSuites(in_data, out_data);
    if (!err) err = releaseErr;
    if (!err) extra->evt_out_flags = PF_EO_HANDLED_EVENT;
    return err;
}

PF_Err DoClick(PF_InData* in_data, PF_EventExtra* extra) {
    PF_Err err = PF_Err_NONE;
    if (in_data->appl_id == PF_APPL_ID_PREMIERE) {
        extra->u.adjust_cursor.set_cursor = kPremiereClickCursor;
    } else {
        AEGP_SuiteHandler suites(in_data->pica_basicP);
        err = suites.AppSuite_Helper2()->PF_SetCurrentExtraTool(PF_Tool_HAND);
    }
    if (!err) {
        extra->u.do_click.send_drag = true;  // the host then sends DRAG events for this click
        extra->evt_out_flags = PF_EO_HANDLED_EVENT;
    }
    return err;
}

PF_Err DoDrag(PF_EventExtra* extra) {
    const bool inEffectWindow =
        extra->contextH && *extra->contextH && (*extra->contextH)->w_type == PF_Window_EFFECT;
    if (inEffectWindow && extra->effect_win.area == PF_EA_CONTROL)
        extra->u.do_click.continue_refcon[1] = extra->u.do_click.screen_point.h;
    return PF_Err_NONE;
}

PF_Err ChangeCursor(PF_EventExtra* extra) {
    const A_long modifiers = extra->u.adjust_cursor.modifiers;
    if (modifiers & PF_Mod_SHIFT_KEY)
        extra->u.adjust_cursor.set_cursor = kShiftCursor;
    else if (modifiers & PF_Mod_CMD_CTRL_KEY)
        extra->u.adjust_cursor.set_cursor = kCmdCtrlCursor;
    return PF_Err_NONE;
}

}  // namespace

void copyConvertStringLiteralIntoUTF16(const char* text, DRAWBOT_UTF16Char* out) {
    utf8ToUtf16(text, out, kNameTextUnits);
}

PF_Err HandleEvent(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef*[], PF_LayerDef*, PF_EventExtra* extra) {
    if (!extra) return PF_Err_NONE;
    switch (extra->e_type) {
        case PF_Event_DO_CLICK: return DoClick(in_data, extra);
        case PF_Event_DRAG: return DoDrag(extra);
        case PF_Event_DRAW: return DrawEvent(in_data, out_data, extra);
        case PF_Event_ADJUST_CURSOR: return ChangeCursor(extra);
        default: return PF_Err_NONE;
    }
}
