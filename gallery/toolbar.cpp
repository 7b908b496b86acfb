// The toolbar's actions: up, pick a folder, the Presets folder, the favourite folder (shift-click
// stores it) and the online library. Each drops any error it meets; the window stays open.
#include <cstdlib>
#include <memory>

#include "bridge/message_box.h"
#include "bridge/preferences.h"
#include "core/path_utils.h"
#include "gallery/lut_gallery.h"
#include "platform/nfd.h"

namespace {

const char* const kFavoriteHint =
    "To set favorite folder, please navigate to the folder first, and then shift-click favorite button.";

struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};

}  // namespace

void LutGallery::goUp() {
    try {
        const char separator = location[2].empty() ? '/' : location[2][0];
        const size_t last = location[0].rfind(separator);
        if (last != std::string::npos) {
            previousFolder = location[0].substr(last + 1);
            location[0] = location[0].substr(0, last);
        } else if (onlineMode) {
            previousFolder = location[0];
            location[0].clear();
        }
        choseFolder();
    } catch (...) {
    }
}

void LutGallery::pickFolder() {
    try {
        nfdchar_t* chosen = nullptr;
        const nfdresult_t result = NFD_PickFolder(nullptr, &chosen);
        std::unique_ptr<char, FreeDeleter> path(chosen);
        if (result != NFD_OKAY || !path) return;
        location = getCurrentFolderAndFilePaths(path.get(), true);
        onlineMode = false;
        choseFolder();
    } catch (...) {
    }
}

void LutGallery::openPresets(const std::string& presetsFolder) {
    try {
        location = getCurrentFolderAndFilePaths(presetsFolder, true);
        onlineMode = false;
        choseFolder();
    } catch (...) {
    }
}

void LutGallery::openFavorite() {
    try {
        if (favoriteFolder.empty()) favoriteFolder = getMarkerFolder();
        if (!favoriteFolder.empty()) {
            location = getCurrentFolderAndFilePaths(favoriteFolder, true);
            onlineMode = false;
            choseFolder();
        } else {
            showMessage("Notification", kFavoriteHint);
        }
    } catch (...) {
    }
}

void LutGallery::setFavorite() {
    try {
        if (onlineMode) {
            showMessage("Changed", kFavoriteHint);
            return;
        }
        favoriteFolder = location[0] + location[2];
        setMarkerFolder(favoriteFolder);
        showMessage("Changed", "Favorite path changed to: " + favoriteFolder);
    } catch (...) {
    }
}

void LutGallery::openOnline() {
    try {
        location[2] = "/";
        location[0].clear();
        onlineMode = true;
        choseFolder();
    } catch (...) {
    }
}
