// The Windows build has no OpenCL runtime to link: "Change render:" on the GPU behaves as on a
// machine without an OpenCL device. The frame fails with the device-not-found code and the
// output is left as the host handed it. As on the other build, the host is asked to display the
// message once per instance, so playback does not raise one dialog a frame.
#include <algorithm>
#include <string>

#include "plugin/opencl_render.h"
#include "plugin/plugin_data.h"

namespace {
constexpr int kDeviceNotFound = -1;  // CL_DEVICE_NOT_FOUND
}

void renderOpenCL(PluginData* data, const RenderSnapshot&, PF_LayerDef*, PF_LayerDef*, PF_InData* in_data,
                  PF_OutData* out_data) {
    try {
        const std::string text = "KVN OFX GPU Render Error! OpenCL Error:" + std::to_string(kDeviceNotFound);
        in_data->utils->ansi.sprintf(out_data->return_msg, text.c_str());
        auto& shown = data->shownRenderErrors;
        if (std::find(shown.begin(), shown.end(), kDeviceNotFound) != shown.end()) return;
        out_data->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;
        shown.push_back(kDeviceNotFound);
    } catch (...) {
        out_data->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;  // no memory left for the text
    }
}
