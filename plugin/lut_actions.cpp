// Applying a LUT to the instance, and the "Choose LUT File" button.
#include "plugin/lut_actions.h"

#include <cstdlib>
#include <memory>
#include <utility>

#include "core/base64.h"
#include "core/path_utils.h"
#include "platform/nfd.h"
#include "plugin/instance_record.h"
#include "plugin/lut_change.h"
#include "plugin/render_snapshot.h"

namespace {

constexpr int kCubeFormat = 0;
constexpr int k3dlFormat = 1;

struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};

// The new LUT goes into the instance (only with a table) and into the SaveParam value (always).
// Rendering stays off between the start and the end of the change.
void install(PluginData* data, const Lut& lut) {
    if (lut.getDimSize() > 0) replaceInstanceLut(*data, lut);
    storeSaveParam(data, lut);
}

}  // namespace

void applyLutFile(PluginData* data, std::string path) {
    data->applyEnabled = false;
    setLutName(data, path);
    const int format = ends_with(path, ".3dl") ? k3dlFormat : kCubeFormat;
    std::string blob;
    const Lut lut = Lut::loadFromFile(path, blob, true, format);
    // With stopAtBlob the reader hands back no preset text, so choosing a file clears the preset.
    data->preset = base64_decodeu(blob);
    data->presetSize = static_cast<int32_t>(blob.size());
    install(data, lut);
    data->applyEnabled = true;
}

void applyLutOnline(PluginData* data, Lut lut, std::string title, std::vector<unsigned char> preset) {
    data->applyEnabled = false;
    setLutName(data, title);
    data->presetSize = static_cast<int32_t>(preset.size());
    data->preset = std::move(preset);
    install(data, lut);
    data->applyEnabled = true;
}

PF_Err openLutFile(PluginData* data, PF_ParamDef* updateParam, PF_OutData* out_data) {
    // (The LUT Manager window, once it exists, makes this button do nothing while it runs.)
    nfdchar_t* chosen = nullptr;
    const nfdresult_t result = NFD_OpenDialog("3dl;cube;", nullptr, &chosen);
    std::unique_ptr<char, FreeDeleter> path(chosen);
    if (result == NFD_OKAY && path) applyLutFile(data, path.get());
    sendUpdateEvent(updateParam);
    out_data->out_flags |= PF_OutFlag_FORCE_RERENDER;
    return PF_Err_NONE;
}
