// Taking over the LUT (and preset) that the desktop application wrote for an instance.
#include "bridge/take_back.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>

#include "bridge/kolvane_bridge.h"
#include "bridge/owned_file.h"
#include "bridge/shared_records.h"
#include "plugin/instance_record.h"
#include "plugin/lut_change.h"
#include "plugin/plugin_data.h"
#include "plugin/render_snapshot.h"

namespace {

Lut lutFromRecord(const LutMapping& record) {
    const int n = record.dimSize;
    const size_t entries = static_cast<size_t>(n) * n * n;
    std::shared_ptr<float[]> table(new float[entries * 4]);
    for (size_t i = 0; i < entries; ++i) {
        table[i * 4 + 0] = record.redPlane[i];
        table[i * 4 + 1] = record.greenPlane[i];
        table[i * 4 + 2] = record.bluePlane[i];
        table[i * 4 + 3] = 1.0f;
    }
    return Lut(table, n, record.inputRange0, record.inputRange1);
}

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
    // The planes hold 64 samples an axis at most: a larger (or negative) size is never read.
    if (record.dimSize < 0 || record.dimSize > 64) return;

    Lut lut = lutFromRecord(record);
    replaceInstanceLut(*data, lut);
    storeSaveParam(data, lut);

    if (fileMapping && fileMapping->is_open()) takePreset(*fileMapping->data(), data);

    std::string name(record.lutName, strnlen(record.lutName, sizeof(record.lutName)));
    setLutName(data, "Kolvane " + name);

    writeFlag(record.lutReady, 0);
    sendUpdateEvent(updateParam);
    data->applyEnabled = true;
}

std::optional<std::vector<unsigned char>> ReadAllBytes(const char* path) {
    UniqueFd file = openOwnedFile(path, O_RDONLY, false);
    if (!file.valid()) return std::nullopt;
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return std::nullopt;
    const int32_t size = static_cast<int32_t>(info.st_size);
    if (size < 0) return std::nullopt;  // 2 GB or more: no preset is that large

    // The application may still be writing: what is read never goes past the size found above.
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::read(file.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    bytes.resize(done);
    std::cout << done << std::endl;
    return bytes;
}

int32_t filesize(const char* path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in.is_open()) return -1;
    return static_cast<int32_t>(static_cast<int64_t>(in.tellg()));
}
