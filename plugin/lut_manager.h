// The effect's side of the instance's LUT Manager window. The window itself lives in gallery/;
// these calls are all the rest of the effect knows of it (a build without the window implements
// them as "never running" and "nothing to release").
#pragma once

#include "plugin/plugin_data.h"

// Whether the instance's window is open (its modal run is under way).
bool lutManagerRunning(PluginData* data);

// Stops the instance's window and releases the window object (sequence setdown).
void releaseLutManager(PluginData* data);
