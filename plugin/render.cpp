// RENDER: keeps the source frame for the buttons, finds its pixel format, takes over a LUT the
// desktop application returned, and colours the frame (OpenCL or the CPU) or copies it through.
#include <cstring>

#include "bridge/kolvane_bridge.h"
#include "core/lut_cpu.h"
#include "host/api/ae_suites.h"
#include "plugin/deep_render.h"
#include "plugin/handlers.h"
#include "plugin/host_handle.h"
#include "plugin/instance_record.h"
#include "plugin/opencl_render.h"
#include "plugin/params.h"
#include "plugin/render_snapshot.h"

namespace {

// Releases the previous render's check-out and checks the hidden layer out again, so the buttons
// find the current source frame between renders.
PF_Err refreshSourceFrame(PF_InData* in_data, PluginData* data) {
    PF_Err err = PF_Err_NONE;
    if (data->layerCheckedOut) {
        err = in_data->inter.checkin_param(in_data->effect_ref, &data->layerParam);
        data->layerCheckedOut = false;
    }
    std::memset(&data->layerParam, 0, sizeof data->layerParam);
    if (!err) {
        err = in_data->inter.checkout_param(in_data->effect_ref, kParamHiddenLayer, in_data->current_time,
                                            in_data->time_step, in_data->time_scale, &data->layerParam);
        data->layerCheckedOut = !err;
    }
    *data->sourceWorld = data->layerParam.u.ld;
    return err;
}

// The world suite's code, and in Premiere the pixel-format suite's. Neither suite is released:
// both are taken again at every render.
PF_Err queryPixelFormat(PF_InData* in_data, PluginData* data, PF_Err err) {
    SPBasicSuite* basic = in_data->pica_basicP;
    const void* pixelSuite = nullptr;
    basic->AcquireSuite(kPFPixelFormatSuite, kPFPixelFormatSuiteVersion1, &pixelSuite);
    if (!err) {
        const void* worldSuite = nullptr;
        err = basic->AcquireSuite(kPFWorldSuite, kPFWorldSuiteVersion2, &worldSuite);
        if (!err && !worldSuite) err = PF_Err_BAD_CALLBACK_PARAM;
        if (!err)
            err = static_cast<const PF_WorldSuite2*>(worldSuite)->PF_GetPixelFormat(data->sourceWorld,
                                                                                    &data->pixelFormat);
    }
    if (in_data->appl_id == PF_APPL_ID_PREMIERE && pixelSuite && !err)
        err = static_cast<const PF_PixelFormatSuite1*>(pixelSuite)->GetPixelFormat(data->sourceWorld,
                                                                                  &data->pixelFormat);
    return err;
}

void copyThrough(PF_InData* in_data, PF_LayerDef* input, PF_LayerDef* output) {
    in_data->utils->copy(in_data->effect_ref, input, output, nullptr, nullptr);
}

}  // namespace

PF_Err Render(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output) {
    PF_Err err = PF_Err_NONE;
    if (!liveRecord(in_data, out_data->sequence_data)) return PF_Err_NONE;
    HandleLock lock(in_data, out_data->sequence_data);
    PluginData* data = lock.as<PluginData>();
    if (!data) return PF_Err_NONE;

    PF_LayerDef* input = &params[kParamInput]->u.ld;
    data->saveParam = params[kParamSave];
    if (!data->sourceWorld) {
        copyThrough(in_data, input, output);
        return err;
    }

    err = refreshSourceFrame(in_data, data);
    err = queryPixelFormat(in_data, data, err);

    if (data->awaitingBridge) checkLutMapping(params[kParamUpdate], data);

    // From here on the frame uses only this snapshot: a LUT replaced meanwhile takes effect at the
    // next frame.
    const float blend = static_cast<float>(params[kParamBlend]->u.sd.value) / 255.0f;
    const RenderSnapshot snapshot = takeRenderSnapshot(*data, blend);
    const bool apply = data->applyEnabled && snapshot.hasTable() && input->width != 0 && input->height != 0 &&
                       data->sourceWorld->rowbytes != 0;
    if (!apply) {
        copyThrough(in_data, input, output);
        return err;
    }

    const A_long progressFinal = output->extent_hint.bottom - output->extent_hint.top;
    data->blend = blend;
    switch (params[kParamRender]->u.pd.value) {
        case kRenderOpenCL:
            renderOpenCL(data, snapshot, input, output, in_data, out_data);
            break;
        case kRenderCPU:
            // The world's own flags tell its depth, also when the pixel-format query failed. The
            // host's iterator reads 8-bit pixels only; deeper frames go through our own row loop.
            if (const WorldDepth depth = worldDepth(*input); depth != WorldDepth::Eight) {
                renderDeepFrame(snapshot, depth, *input, *output);
            } else {
                // The snapshot keeps the table alive while the lookup reads it. The iterator calls the
                // lookup's own pixel function: one call per pixel, on several threads at once.
                const HostPixelLookup lookup(snapshot.table.get(), snapshot.inputRange0, snapshot.inputRange1,
                                             snapshot.useRange, static_cast<unsigned int>(snapshot.dimSize),
                                             snapshot.blend);
                AEGP_SuiteHandler suites(in_data->pica_basicP);
                suites.Iterate8Suite1()->iterate(in_data, 0, progressFinal, input, nullptr, lookup.refcon(),
                                                 lookup.iterateFunction(), output);
            }
            break;
        default:
            break;  // no render choice: the output is left as it is
    }
    return err;
}
