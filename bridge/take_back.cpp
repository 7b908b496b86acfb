// Taking over the LUT (and preset) that the desktop application wrote for an instance.
#include "bridge/take_back.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <iostream>
#include <memory>

#include "bridge/kolvane_bridge.h"
#include "bridge/lut_record.h"
#include "bridge/owned_file.h"
#include "bridge/shared_records.h"
#include "plugin/instance_record.h"
#include "plugin/lut_change.h"
#include "plugin/plugin_data.h"
#include "plugin/render_snapshot.h"

namespace {

// The application's preset for this instance, when it says it saved one.
void takePreset(ImageMapping& image, PluginData* data) {
    if (readFlag(image.presetSaved) != 1) return;
    if (data->presetPath != nullptr && openOwnedFile(data->presetPath, O_RDONLY, false).valid()) {
        writeFlag(image.presetBusy, 1);
        if (std::optional<std::vector<unsigned char>> bytes = ReadAllBytes(data->presetPath)) {
            data->preset = std::move(*bytes);
            data->presetSize = static_cast<int32_t>(data->preset.size());
        }
        writeFlag(image.presetBusy, 0);
    }
    writeFlag(image.presetSaved, 0);
}

}  // namespace

void checkLutMapping(PF_ParamDef* updateParam, PluginData* data) {
    if (data == nullptr || !lutFileMapping || !lutFileMapping->is_open()) return;
    LutMapping& record = *lutFileMapping->data();
    if (readFlag(record.lutReady) != 1 || record.instanceId != data->instanceId) return;
    std::optional<TakenLut> taken = readLutRecord(record);
    if (!taken) return;  // a size the planes cannot hold, or 0: no LUT to take

    // Under the LUT lock, as every replacement: a frame rendering now keeps its own snapshot.
    replaceInstanceLut(*data, taken->lut);
    storeSaveParam(data, taken->lut);

    if (fileMapping && fileMapping->is_open()) takePreset(*fileMapping->data(), data);
    setLutName(data, taken->name);

    writeFlag(record.lutReady, 0);
    sendUpdateEvent(updateParam);
    data->applyEnabled = true;
}

std::optional<std::vector<unsigned char>> ReadAllBytes(const char* path) {
    UniqueFd file = openOwnedFile(path, O_RDONLY, false);
    if (!file.valid()) return std::nullopt;
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || info.st_size > INT32_MAX) return std::nullopt;  // no preset is 2 GB

    // The application may still be writing: what is read never goes past the size found now.
    std::string bytes;
    readToOpenedSize(file.get(), bytes);
    std::cout << bytes.size() << std::endl;
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

int32_t filesize(const char* path) {
    // Opening a FIFO for its size would wait for a writer: only a regular file has one.
    UniqueFd file = openRegularFile(path);
    struct stat info {};
    if (!file.valid() || ::fstat(file.get(), &info) != 0) return -1;
    return static_cast<int32_t>(static_cast<int64_t>(info.st_size));
}
