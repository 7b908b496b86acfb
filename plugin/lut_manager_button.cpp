// "Open LUT Manager": the LUT Manager window is not part of this build yet; the press changes
// nothing.
#include "plugin/lut_actions.h"

PF_Err openLutGallery(PluginData*, PF_ParamDef*, PF_OutData*, void*) { return PF_Err_NONE; }
