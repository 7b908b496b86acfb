// "Next LUT" and "Previous LUT": step the instance to the neighbouring LUT of the folder that holds
// its current one, a local folder (the name is a .cube or .3dl path) or an online library folder.
#include <algorithm>

#include "core/path_utils.h"
#include "platform/lut_folders.h"
#include "plugin/instance_record.h"
#include "plugin/lut_actions.h"
#include "plugin/lut_change.h"
#include "plugin/lut_manager.h"
#include "plugin/lut_step.h"

namespace {

// The current entry: the first name equal to file, else the first that begins with it.
std::optional<size_t> currentIndex(const std::vector<std::string>& names, const std::string& file) {
    const auto equal = std::find(names.begin(), names.end(), file);
    if (equal != names.end()) return static_cast<size_t>(equal - names.begin());
    const auto begins = std::find_if(names.begin(), names.end(),
                                     [&](const std::string& name) { return name.compare(0, file.size(), file) == 0; });
    if (begins != names.end()) return static_cast<size_t>(begins - names.begin());
    return std::nullopt;
}

}  // namespace

std::optional<size_t> neighbourIndex(const std::vector<std::string>& names, const std::string& file, bool next) {
    const std::optional<size_t> i = currentIndex(names, file);
    if (!i) return std::nullopt;
    if (next) return *i + 1 == names.size() ? 0 : *i + 1;
    return *i == 0 ? names.size() - 1 : *i - 1;
}

std::string entryPath(const std::string& folder, const std::string& separator, const std::string& name) {
    return folder.empty() ? name : folder + separator + name;
}

PF_Err nextPrevLutFile(PluginData* data, PF_ParamDef* updateParam, PF_OutData* out_data, bool next) {
    if (lutManagerRunning(data) || data->lutName == nullptr) return PF_Err_NONE;
    const std::vector<std::string> parts = getCurrentFolderAndFilePaths(data->lutName, false);
    const std::string& folder = parts[0];
    const std::string& file = parts[1];
    const std::string& separator = parts[2];

    if (ends_with(file, ".3dl") || ends_with(file, ".cube")) {
        const std::vector<std::string> names = findFilters(folder);
        if (const std::optional<size_t> j = neighbourIndex(names, file, next)) {
            const std::string newPath = entryPath(folder, separator, names[*j]);
            setLutName(data, newPath);
            applyLutFile(data, newPath);
        }
    } else {
        stepOnlineFolder(data, folder, file, separator, next);
    }
    sendUpdateEvent(updateParam);
    out_data->out_flags |= PF_OutFlag_FORCE_RERENDER;
    return PF_Err_NONE;
}
