// What the buttons do to the instance's LUT.
#pragma once

#include <string>
#include <vector>

#include "core/lut.h"
#include "host/api/ae_effect.h"
#include "plugin/plugin_data.h"

// Installs the LUT of a .cube or .3dl file (".3dl" in any letter case picks that reader, any other
// name the .cube reader). The name always becomes the path; a file without a table keeps the
// previous table installed. The stored preset is cleared.
void applyLutFile(PluginData* data, std::string path);

// Installs a downloaded LUT with its title and the desktop application's preset bytes.
void applyLutOnline(PluginData* data, Lut lut, std::string title, std::vector<unsigned char> preset);

// "Choose LUT File": asks for a file and applies it; always 0.
PF_Err openLutFile(PluginData* data, PF_ParamDef* updateParam, PF_OutData* out_data);

// "Open LUT Manager".
PF_Err openLutGallery(PluginData* data, PF_ParamDef* updateParam, PF_OutData* out_data, void* mainWindow);

// "Next LUT" (next = true) and "Previous LUT".
PF_Err nextPrevLutFile(PluginData* data, PF_ParamDef* updateParam, PF_OutData* out_data, bool next);
