// What the effect calls of the desktop bridge: handing the frame over and taking the LUT back.
#pragma once

#include "host/api/ae_effect.h"

struct PluginData;

// "Open Kolvane": hands the current frame and preset to the desktop application and starts it.
PF_Err openKolvane(PluginData* data, PF_ParamDef* updateParam, PF_OutData* out_data);

// Takes over a LUT the desktop application wrote for this instance, if one is waiting.
void checkLutMapping(PF_ParamDef* updateParam, PluginData* data);
