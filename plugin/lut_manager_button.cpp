// "Open LUT Manager": the current frame goes to a new LUT Manager window of the instance, which
// runs modally inside this call; a LUT chosen in it is applied like a chosen file or an online
// step, through the two callbacks.
#include <utility>

#include "gallery/lut_gallery.h"
#include "plugin/gallery_frame.h"
#include "plugin/lut_actions.h"
#include "plugin/lut_change.h"
#include "plugin/lut_manager.h"

namespace {

constexpr int kImageChannels = 4;

// An object whose window no longer runs is deleted; a running one is left alone, since the start
// call that runs it is still on the stack.
void releaseIfIdle(LutGallery* gallery) {
    if (gallery && !gallery->isRunning()) delete gallery;
}

}  // namespace

bool lutManagerRunning(PluginData* data) { return data && data->gallery && data->gallery->isRunning(); }

void releaseLutManager(PluginData* data) {
    if (!data || !data->gallery) return;
    LutGallery* gallery = std::exchange(data->gallery, nullptr);
    gallery->stop();
    releaseIfIdle(gallery);
}

PF_Err openLutGallery(PluginData* data, PF_ParamDef* updateParam, PF_OutData* out_data, void* parentWindow) {
    if (!data) return PF_Err_NONE;
    std::vector<unsigned char> image = frameForLutManager(data->sourceWorld, data->pixelFormat);
    if (image.empty()) return PF_Err_NONE;
    const int width = data->sourceWorld->width, height = data->sourceWorld->height;
    try {
        if (lutManagerRunning(data)) data->gallery->stop();
        auto fileCallback = [data, updateParam, out_data](std::string path) {
            data->gallery->stop();
            applyLutFile(data, std::move(path));
            sendUpdateEvent(updateParam);
            out_data->out_flags |= PF_OutFlag_FORCE_RERENDER;
        };
        auto onlineCallback = [data, updateParam, out_data](Lut lut, std::string title,
                                                              std::vector<unsigned char> preset) {
            data->gallery->stop();
            applyLutOnline(data, std::move(lut), std::move(title), std::move(preset));
            sendUpdateEvent(updateParam);
            out_data->out_flags |= PF_OutFlag_FORCE_RERENDER;
        };
        LutGallery* previous = std::exchange(data->gallery, new LutGallery(fileCallback, onlineCallback));
        releaseIfIdle(previous);
        data->gallery->updateImage(image.data(), width, height, kImageChannels, kImageChannels);
        std::vector<unsigned char>().swap(image);
        const std::string name = data->lutNameLength > 0 && data->lutName ? data->lutName : "";
        data->gallery->start(name, parentWindow);
        out_data->out_flags |= PF_OutFlag_FORCE_RERENDER;
    } catch (...) {
        // The window's failures end here; the host gets no error.
    }
    return PF_Err_NONE;
}
