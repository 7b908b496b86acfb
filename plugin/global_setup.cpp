// ABOUT and GLOBAL_SETUP: what the effect says about itself and what it asks of the host.
#include "host/api/ae_suites.h"
#include "plugin/effect_info.h"
#include "plugin/handlers.h"

namespace {

// out_flags is OR-ed into what out_data already holds, while out_flags2 is assigned, which
// replaces any earlier bits.
constexpr A_long kGlobalOutFlags = PF_OutFlag_NON_PARAM_VARY | PF_OutFlag_SEQUENCE_DATA_NEEDS_FLATTENING |
                                   PF_OutFlag_USE_OUTPUT_EXTENT | PF_OutFlag_PIX_INDEPENDENT |
                                   PF_OutFlag_I_HAVE_EXTERNAL_DEPENDENCIES | PF_OutFlag_DEEP_COLOR_AWARE;
constexpr A_long kGlobalOutFlags2 = PF_OutFlag2_PRESERVES_FULLY_OPAQUE_PIXELS |
                                    PF_OutFlag2_PPRO_DO_NOT_CLONE_SEQUENCE_DATA_FOR_RENDER |
                                    PF_OutFlag2_AUTOMATIC_WIDE_TIME_INPUT |
                                    PF_OutFlag2_SUPPORTS_GET_FLATTENED_SEQUENCE_DATA;

}  // namespace

PF_Err About(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef*[], PF_LayerDef*) {
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    // The message reads "name v1.0", a carriage return, and then the description, with the version
    // from kMajorVersion and kMinorVersion.
    suites.ANSICallbacksSuite1()->sprintf(out_data->return_msg, "%s v%d.%d\r%s", strName, kMajorVersion,
                                          kMinorVersion, strDescription);
    return PF_Err_NONE;
}

PF_Err GlobalSetup(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef*[], PF_LayerDef*) {
    out_data->my_version = PF_EFFECT_VERSION;
    out_data->out_flags |= kGlobalOutFlags;
    out_data->out_flags2 = kGlobalOutFlags2;

    // The pixel-format and utility suites are requested only when the host identifies as Premiere.
    // Elsewhere neither suite is asked for.
    if (in_data->appl_id == PF_APPL_ID_PREMIERE) {
        AEFX_SuiteScoper<PF_PixelFormatSuite1> pixelFormats(in_data, kPFPixelFormatSuite,
                                                            kPFPixelFormatSuiteVersion1, out_data);
        // Clearing first leaves exactly the two 8-bit and 16-bit BGRA formats added below as the
        // supported list.
        pixelFormats->ClearSupportedPixelFormats(in_data->effect_ref);
        pixelFormats->AddSupportedPixelFormat(in_data->effect_ref, PrPixelFormat_BGRA_4444_8u);
        pixelFormats->AddSupportedPixelFormat(in_data->effect_ref, PrPixelFormat_BGRA_4444_16u);

        // Layers checked out during render then come in the render's pixel format.
        AEFX_SuiteScoper<PF_UtilitySuite4> utility(in_data, kPFUtilitySuite, kPFUtilitySuiteVersion4, out_data);
        // This needs the same effect_ref as the format calls above.
        utility->EffectWantsCheckedOutFramesToMatchRenderPixelFormat(in_data->effect_ref);
    }
    return PF_Err_NONE;
}
