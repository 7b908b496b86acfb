#include "plugin/instance_record.h"

#include <cstring>
#include <new>

#include "bridge/temp_folder.h"
#include "plugin/render_snapshot.h"

int32_t PluginsCount = 0;

PluginData* constructRecord(void* memory) {
    std::memset(memory, 0, sizeof(PluginData));
    PluginData* data = new (memory) PluginData();
    try {
        data->instanceId = PluginsCount++;
        const std::string folder = temporaryFolder();
        data->tempFolder = duplicateText(folder);
        data->presetPath = duplicateText(folder + "LutPreset" + std::to_string(data->instanceId) + ".kvp");
        data->presetSavePath = duplicateText(folder + "LutPresetSave.kvp");
        data->sourceWorld = new PF_LayerDef{};
        data->pixelFormat = PF_PixelFormat_INVALID;
    } catch (...) {
        data->~PluginData();
        std::memset(memory, 0, sizeof(PluginData));
        throw;
    }
    return data;
}

void releaseRecord(PluginData* data) {
    replaceInstanceLut(*data, Lut());  // a frame still rendering keeps its own reference
    data->~PluginData();
    std::memset(static_cast<void*>(data), 0, sizeof(PluginData));
    new (data) PluginData();
}

bool isLiveRecord(const void* memory, uint64_t size) {
    if (!memory || size != sizeof(PluginData)) return false;
    // A live record starts with the instance number and four zero bytes; a flat record has its
    // marker length (4) there.
    int32_t reserved = 0;
    std::memcpy(&reserved, static_cast<const char*>(memory) + sizeof(int32_t), sizeof reserved);
    return reserved == 0;
}

PluginData* liveRecord(const PF_InData* in_data, PF_Handle h) {
    if (!h || !*h) return nullptr;
    uint64_t size = sizeof(PluginData);
    if (in_data && in_data->utils && in_data->utils->host_get_handle_size)
        size = in_data->utils->host_get_handle_size(h);
    return isLiveRecord(*h, size) ? static_cast<PluginData*>(*h) : nullptr;
}

char* duplicateText(const std::string& text) {
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

void setLutName(PluginData* data, const std::string& name) {
    char* copy = duplicateText(name);
    delete[] data->lutName;
    data->lutName = copy;
    data->lutNameLength = static_cast<int32_t>(name.size());
}
