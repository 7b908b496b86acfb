#include "plugin/plugin_data.h"

// The LUT Manager window object (gallery) is released by the LUT Manager's own code once it
// exists; nothing creates one yet.
PluginData::~PluginData() {
    delete sourceWorld;
    delete[] tempFolder;
    delete[] presetPath;
    delete[] presetSavePath;
    delete[] lutName;
}
