// What a click on a tile does: keep the selection in step with the picked tile, and on activation
// open a link, enter a folder, or hand a LUT to the effect through the window's callbacks.
#include "gallery/lut_gallery.h"
#include "gallery/toolkit/lut_image_view.h"
#include "gallery/web_link.h"

namespace {

// Cuts text before its last '/' (to "" without one).
std::string beforeLastSlash(const std::string& text, char separator) {
    const size_t last = text.rfind(separator);
    return last == std::string::npos ? std::string() : text.substr(0, last);
}

}  // namespace

void LutGallery::tileSelected(std::string path) { selection = std::move(path); }

void LutGallery::tileActivated(nanogui::LutImageView* tile) {
    try {
        // The action may rebuild the grid and so destroy the tile: take what it holds first.
        const std::string key = tile->getPath();
        const int mode = tile->getMode();
        const char separator = location[2].empty() ? '/' : location[2][0];
        const size_t colon = key.rfind(':');

        if (mode == toolkit::kLinkTileMode) {
            const std::string rest = colon == std::string::npos ? key : key.substr(colon + 1);
            openWebAddress("http:" + rest);
            return;
        }
        if (mode == toolkit::kFolderTileMode && !onlineMode) {
            location[0] = key;
            const size_t last = key.rfind(separator);
            previousFolder = last == std::string::npos ? key : key.substr(last + 1);
            selection.clear();
            choseFolder();
            return;
        }
        if (mode == toolkit::kFolderTileMode) {
            if (colon != std::string::npos) {
                std::string folder = key.substr(colon + 1);
                // Each "../" in the folder text is one step up from the folder it names.
                int levels = 0;
                for (size_t up; (up = folder.find("../")) != std::string::npos; ++levels) {
                    const size_t last = folder.rfind(separator);
                    folder = last == std::string::npos ? std::string() : folder.substr(0, last);
                    (void)up;
                }
                if (levels == 0) {
                    previousFolder = key.substr(0, colon);
                    if (!previousFolder.empty()) previousFolder.pop_back();
                    selection.clear();
                } else {
                    if (folder.find(separator) != std::string::npos) folder = beforeLastSlash(folder, separator);
                    for (int step = 1; step <= levels; ++step) {
                        if (step == levels) {
                            const size_t last = folder.rfind(separator);
                            previousFolder = last == std::string::npos ? folder : folder.substr(last + 1);
                        }
                        folder = beforeLastSlash(folder, separator);
                    }
                }
                location[0] = folder;
            }
            choseFolder();
            return;
        }
        if (onlineMode) {
            std::string name;
            int id = 0;
            if (splitOnlineKey(key, &name, &id)) deliverOnline(name, id);
            return;
        }
        if (fileCallback) fileCallback(key);
    } catch (...) {
        // The window stays open; what changed before the error stays changed.
    }
}
