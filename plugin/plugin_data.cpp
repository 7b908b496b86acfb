/*
 * Destroys a record in place: calls releaseLutManager on it, then frees the world copy and the
 * owned strings.
 */
#include "plugin/plugin_data.h"

#include "plugin/lut_manager.h"

PluginData::~PluginData() {
    releaseLutManager(this);
    delete sourceWorld;
    delete[] tempFolder;
    delete[] presetPath;
    delete[] presetSavePath;
    delete[] lutName;
}
