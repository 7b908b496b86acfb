// The OpenCL render path: colours one frame on the process-wide OpenCL device.
#pragma once

#include "host/api/ae_effect.h"

struct PluginData;
struct RenderSnapshot;

// Called by the render command with the handle locked: colours the frame through the snapshot's
// LUT at the instance's pixel format. Reports failures through out_data's return_msg or a message
// box and never throws.
void renderOpenCL(PluginData* data, const RenderSnapshot& snapshot, PF_LayerDef* input, PF_LayerDef* output,
                  PF_InData* in_data, PF_OutData* out_data);
