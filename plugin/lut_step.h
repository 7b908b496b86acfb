// The stepping rule of "Next LUT" and "Previous LUT", shared by local and online folders, and the
// online step (its own file: a build without the online client links a step that changes nothing).
#pragma once

#include <optional>
#include <string>
#include <vector>

struct PluginData;

// The index to step to from the current entry: the first name equal to file or, when none is, the
// first name that begins with it (byte for byte; an empty file matches the first name). The next
// one (wrapping to the first) or the previous one (wrapping to the last); nothing when no name
// matches.
std::optional<size_t> neighbourIndex(const std::vector<std::string>& names, const std::string& file, bool next);

// folder + separator + name, or name alone in the root ("" folder).
std::string entryPath(const std::string& folder, const std::string& separator, const std::string& name);

// Steps to the neighbouring LUT of an online folder: signs in with the saved login, lists the
// folder, downloads the preset and the LUT and installs them with the new name. A folder that
// cannot be listed, or where file is not found, changes nothing.
void stepOnlineFolder(PluginData* data, const std::string& folder, const std::string& file,
                      const std::string& separator, bool next);
