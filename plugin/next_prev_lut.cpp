// "Next LUT" and "Previous LUT": stepping through a folder is not part of this build yet; the
// press changes nothing.
#include "plugin/lut_actions.h"

PF_Err nextPrevLutFile(PluginData*, PF_ParamDef*, PF_OutData*, bool) { return PF_Err_NONE; }
