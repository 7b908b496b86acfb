// "Open Kolvane": hands the instance's frame and preset to the desktop application and starts it.
// The order of the record writes is what the application relies on.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "bridge/kolvane_bridge.h"
#include "bridge/launch.h"
#include "bridge/message_box.h"
#include "bridge/owned_file.h"
#include "bridge/pixel_access.h"
#include "bridge/shared_records.h"
#include "plugin/plugin_data.h"

namespace {

// Host white (32768) becomes 65535; a value above host white saturates instead of overflowing.
uint16_t widen16(uint16_t v) {
    return static_cast<uint16_t>(std::min<uint32_t>(uint32_t{v} * 65535u / 32768u, 65535u));
}

// The frame as R, G, B, A unsigned 16-bit values over the full range, bottom row first.
std::vector<unsigned char> convert16(PF_LayerDef& world) {
    const std::vector<uint16_t> values = rgbaBottomUp<uint16_t>(world, sampleIntegral16, widen16);
    std::vector<unsigned char> bytes(values.size() * sizeof(uint16_t));
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

// Writes the stored preset to presetSavePath, replacing an older file (never through a symbolic
// link, never into another user's file). False when the file cannot be made as this user's own
// file or not all of it can be written.
bool writePresetFile(const PluginData& data) {
    UniqueFd file;
    if (data.presetSavePath != nullptr) {
        ::unlink(data.presetSavePath);
        file = openOwnedFile(data.presetSavePath, O_WRONLY, true);
    }
    const size_t wanted = static_cast<size_t>(data.presetSize);
    if (data.preset.size() < wanted) showMessage("Error!", "Kolvane Preset corrupt: data truncated");
    if (!file.valid() || ::ftruncate(file.get(), 0) != 0) return false;
    const size_t count = std::min(wanted, data.preset.size());
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::write(file.get(), data.preset.data() + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

PF_Err openKolvane(PluginData* data, PF_ParamDef* updateParam, PF_OutData* out_data) {
    if (data == nullptr || data->sourceWorld == nullptr) return PF_Err_NONE;
    if (!sharedRecordsAvailable()) {
        showMessage("Error",
                    "The exchange with Kolvane is unavailable: its shared memory could not be created in "
                    "the temporary folder.");
        return PF_Err_NONE;
    }
    ImageMapping& image = *fileMapping->data();
    LutMapping& lutRecord = *lutFileMapping->data();

    image.connected = 1;
    image.instanceId = data->instanceId;
    writeFlag(image.presetBusy, 1);

    PF_LayerDef& world = *data->sourceWorld;
    const FrameDepth depth = frameDepth(data->pixelFormat);
    if (depth == FrameDepth::Unsupported) return PF_Err_NONE;
    const int width = world.width, height = world.height;
    int32_t bytesPerPixel = 0;
    if (depth != FrameDepth::Float) {
        bytesPerPixel = depth == FrameDepth::Bits8 ? 4 : 8;
        // A world without pixel data (or without a sane size) ends the hand-over here.
        if (width < 0 || height < 0 || (world.data == nullptr && width > 0 && height > 0)) return PF_Err_NONE;
        const uint64_t frameBytes = uint64_t(width) * uint64_t(height) * uint64_t(bytesPerPixel);
        if (frameBytes > kFramePixelBytes) {
            showMessage("Error", "The frame is too large to hand over to Kolvane: " + std::to_string(width) +
                                     " x " + std::to_string(height) + " pixels of " +
                                     std::to_string(bytesPerPixel) + " bytes do not fit in " +
                                     std::to_string(kFramePixelBytes) + " bytes.");
            return PF_Err_NONE;
        }
        std::vector<unsigned char> pixels = depth == FrameDepth::Bits8 ? rgba8BottomUp(world) : convert16(world);
        if (!pixels.empty()) std::memcpy(image.framePixels, pixels.data(), pixels.size());
    }

    std::memset(image.clipName, 0, sizeof(image.clipName));
    std::memcpy(image.clipName, "clipName", 8);
    writeFlag(image.presetSaved, 0);
    image.frameWidth = width;
    image.frameHeight = height;
    image.bytesPerPixel = bytesPerPixel;
    writeFlag(image.imageReady, 1);

    lutRecord.connected = 1;
    lutRecord.instanceId = data->instanceId;
    writeFlag(lutRecord.lutReady, 0);

    const bool modal = isModalMode();
    if (data->presetSize < 1) {
        writeFlag(image.presetBusy, 0);
        // One argument for the application, passed without a shell: no escaping needed.
        std::string argument = (data->lutNameLength >= 1 && data->lutName != nullptr) ? data->lutName : "";
        startKolvane(argument, modal);
    } else {
        const bool written = writePresetFile(*data);
        writeFlag(image.presetBusy, 0);
        if (!written) {
            // Another user's file (or one that cannot be removed) would hand the application bytes
            // that are not this instance's preset.
            const std::string path = data->presetSavePath != nullptr ? data->presetSavePath : "";
            showMessage("Error", "The preset file " + path +
                                     " belongs to another user or cannot be replaced. Remove it and try again.");
            return PF_Err_NONE;
        }
        startKolvane(data->presetSavePath != nullptr ? data->presetSavePath : "", modal);
    }

    if (modal) {
        checkLutMapping(updateParam, data);
    } else {
        data->awaitingBridge = true;
    }
    if (out_data != nullptr) out_data->out_flags |= PF_OutFlag_FORCE_RERENDER;
    return PF_Err_NONE;
}
