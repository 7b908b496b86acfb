// Placeholder until the desktop bridge lands: the button does nothing.
#include "bridge/kolvane_bridge.h"

PF_Err openKolvane(PluginData*, PF_ParamDef*, PF_OutData*) { return PF_Err_NONE; }
void checkLutMapping(PF_ParamDef*, PluginData*) {}
