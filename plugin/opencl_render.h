// The OpenCL render path: colours one frame on the process-wide OpenCL device.
#pragma once

#include "host/api/ae_effect.h"

struct PluginData;

// Called by the render command with the handle locked; reports failures through out_data's
// return_msg or a message box and never throws.
void renderOpenCL(PluginData* data, PF_LayerDef* input, PF_LayerDef* output, PF_InData* in_data,
                  PF_OutData* out_data);
