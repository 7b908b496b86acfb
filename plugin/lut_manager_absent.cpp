// A build without the LUT Manager window: "Open LUT Manager" does nothing, no window ever runs.
#include "plugin/lut_actions.h"
#include "plugin/lut_manager.h"

bool lutManagerRunning(PluginData*) { return false; }
void releaseLutManager(PluginData*) {}
PF_Err openLutGallery(PluginData*, PF_ParamDef*, PF_OutData*, void*) { return PF_Err_NONE; }
