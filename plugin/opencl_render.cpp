// Placeholder until the OpenCL path lands: no output is written.
#include "plugin/opencl_render.h"

void renderOpenCL(PluginData*, PF_LayerDef*, PF_LayerDef*, PF_InData*, PF_OutData*) {}
