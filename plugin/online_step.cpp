// The online half of "Next LUT" / "Previous LUT": a client made for the step and released after it.
#include <charconv>
#include <nlohmann/json.hpp>
#include <utility>

#include "bridge/preferences.h"
#include "core/path_utils.h"
#include "online/lut_title.h"
#include "online/online_api.h"
#include "plugin/instance_record.h"
#include "plugin/lut_actions.h"
#include "plugin/lut_step.h"

namespace {

using OnlineEntries = std::vector<std::pair<std::string, int>>;

// A whole decimal integer ("-1", "17"); nothing for "+1", "12a", " 3" or a number too long for an int.
std::optional<int> decimalId(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || at != end || text.empty()) return std::nullopt;
    return value;
}

// The (title, id) pairs of the LUTs of a folder, in the service's order. Folders (-1), links (-2),
// LUTs whose title is no plain name, and elements that are not an object with string "id" and
// "lutname" and a decimal id are left out.
OnlineEntries findFilters(const std::string& folder, OnlineAPI* api) {
    OnlineEntries entries;
    if (ends_with(folder, ".3dl") || ends_with(folder, ".cube")) return entries;
    const nlohmann::json reply = api->lutBrowse(folder.c_str());
    if (!reply.is_array()) return entries;
    for (const nlohmann::json& element : reply) {
        if (!element.is_object()) continue;
        const auto id = element.find("id");
        const auto title = element.find("lutname");
        if (id == element.end() || title == element.end() || !id->is_string() || !title->is_string()) continue;
        const std::optional<int> value = decimalId(id->get<std::string>());
        if (!value || *value < 0) continue;
        std::string name = title->get<std::string>();
        if (isPlainLutTitle(name)) entries.emplace_back(std::move(name), *value);
    }
    return entries;
}

// Titles repeat in a folder: the last entry of that title wins.
std::optional<int> lastIdOf(const OnlineEntries& entries, const std::string& title) {
    std::optional<int> id;
    for (const auto& entry : entries)
        if (entry.first == title) id = entry.second;
    return id;
}

}  // namespace

void stepOnlineFolder(PluginData* data, const std::string& folder, const std::string& file,
                      const std::string& separator, bool next) {
    OnlineAPI client;
    if (client.getLastEmail().empty()) {
        const std::vector<std::string> saved = getLoginPassword();
        if (saved.size() == 2 && !saved[0].empty() && !saved[1].empty()) client.login(saved[0].c_str(), saved[1].c_str());
    }
    const OnlineEntries entries = findFilters(folder, &client);
    std::vector<std::string> names;
    for (const auto& entry : entries) names.push_back(entry.first);
    const std::optional<size_t> j = neighbourIndex(names, file, next);
    if (!j) return;

    const std::string newPath = entryPath(folder, separator, names[*j]);
    setLutName(data, newPath);
    if (const std::optional<int> id = lastIdOf(entries, names[*j])) {
        const MemoryStruct preset = client.downloadLutPreset(*id);
        std::vector<unsigned char> presetBytes(preset.memory, preset.memory + preset.size);
        const Lut lut = client.downloadLut(*id);
        applyLutOnline(data, lut, newPath, std::move(presetBytes));
    }
}
