// The folder view: the loading view with its progress, the listing (local folder or online
// library folder), the tile pictures and the grid of tiles with their captions.
#include <nanogui/layout.h>
#include <nanogui/opengl.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <future>
#include <nlohmann/json.hpp>
#include <thread>

#include "bridge/preferences.h"
#include "core/path_utils.h"
#include "gallery/lut_gallery.h"
#include "gallery/thumbnails.h"
#include "gallery/toolkit/button.h"
#include "gallery/toolkit/draw_loop.h"
#include "gallery/toolkit/gl_texture.h"
#include "gallery/toolkit/label.h"
#include "gallery/toolkit/lut_image_view.h"
#include "gallery/toolkit/scroll_panel.h"
#include "gallery/toolkit/screen.h"
#include "gallery/toolkit/slider.h"
#include "gallery/toolkit/text_box.h"
#include "gallery/toolkit/widget.h"
#include "gallery/toolkit/window.h"
#include "online/lut_title.h"
#include "online/online_api.h"
#include "platform/lut_folders.h"

namespace {

constexpr int kModeCube = 0;
constexpr int kMode3dl = 1;
constexpr int kModeFolder = toolkit::kFolderTileMode;
constexpr int kModeLink = toolkit::kLinkTileMode;
constexpr int kModeNoTile = -1;
constexpr int kOnlineFolderId = -1;
constexpr int kOnlineLinkId = -2;
constexpr int kTilesPerRow = 3;

// One listed entry during a rebuild: its key, mode and picture.
struct Entry {
    std::string key;
    std::string listedName;  // local entries: the name in the folder
    int mode = kModeNoTile;
    std::vector<float> lutPicture;           // LUT tiles
    std::future<std::vector<float>> pending;  // the LUT tile's lookup, on a worker thread
    std::vector<unsigned char> iconPicture;  // online folder and link tiles
};

// Input that waited while a folder loaded was aimed at the loading view: it is dropped when the
// rebuild ends, however it ends, so no click lands on tiles the user has not seen.
class DropWaitingInput {
public:
    explicit DropWaitingInput(nanogui::Screen* const& screen) : mScreen(screen) {}
    ~DropWaitingInput() {
        if (auto* screen = dynamic_cast<toolkit::Screen*>(mScreen)) screen->dropPendingInput();
    }
    DropWaitingInput(const DropWaitingInput&) = delete;
    DropWaitingInput& operator=(const DropWaitingInput&) = delete;

private:
    nanogui::Screen* const& mScreen;  // the session's field, read when the rebuild ends
};

void removeAllButToolbar(nanogui::Widget* window) {
    toolkit::removeChildrenFrom(*window, 1);
}

// The tile's texture: thumbWidth x thumbHeight, linear filtering, repeating edges.
GLuint makeTexture(int width, int height, GLint format, GLenum type, const void* pixels) {
    toolkit::GlTexture texture;
    GLuint name = 0;
    glGenTextures(1, &name);
    texture.reset(name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, static_cast<GLenum>(format), type, pixels);
    return texture.release();
}

// Caption and folder name of an online key: split at its first ':'; a folder's caption loses its
// last character (the listing names folders with a trailing '/'). A folder without a name before
// the ':' has nothing to drop: its caption is the whole key.
void onlineCaption(const std::string& key, int mode, char separator, std::string* caption, std::string* folderName) {
    const size_t colon = key.find(':');
    if (colon == std::string::npos) {
        *caption = *folderName = key;
        return;
    }
    *caption = key.substr(0, colon);
    if (mode == kModeFolder) {
        if (caption->empty()) *caption = key;
        else caption->pop_back();
    }
    const std::string rest = key.substr(colon + 1);
    const size_t last = rest.rfind(separator);
    *folderName = last == std::string::npos ? rest : rest.substr(last + 1);
}

}  // namespace

void LutGallery::setToolbarEnable(bool enable) {
    for (nanogui::Button* button : {upButton, folderButton, homeButton, favoriteButton, onlineButton, loginButton})
        if (button) button->setEnabled(enable);
}

void LutGallery::loading() {
    using namespace nanogui;
    window->setFixedSize(screen->size());
    pathBox->setValue(location[0]);
    removeAllButToolbar(window);
    Widget* view = new toolkit::Widget(window);
    view->setLayout(new BoxLayout(Orientation::Horizontal, Alignment::Middle, 10, 10));
    view->setFixedWidth(window->width());
    view->setFixedHeight(window->height() - window->height() / 5);
    loadingPanel = new toolkit::Widget(view);
    loadingPanel->setLayout(new BoxLayout(Orientation::Vertical, Alignment::Middle, 10, 10));
    loadingLabel = new toolkit::Label(loadingPanel, "Loading", "sans");
    loadingLabel->setFixedWidth(500);
    progressSlider = new toolkit::Slider(loadingPanel);
    progressSlider->setFixedWidth(500);
    progressSlider->setEnabled(false);
    progressSlider->setValue(0.0f);
    screen->performLayout();
    screen->setVisible(true);
}

void LutGallery::choseFolder() {
    callback("- LUTManager: ChoseFolder start");
    try {
        if (!window || !screen || location.size() != 3) return;
        if (!location[0].empty() && location[0] == pathBox->value()) return;
        // After stop released the scaled frame there is nothing to draw tiles from.
        if (thumbnailBytes.empty() && thumbnailFloats.empty()) return;
        selection.clear();
        setToolbarEnable(false);
        const DropWaitingInput dropWaitingInput(screen);
        loading();

        const std::string folder = location[0];
        const std::string separator = location[2];
        std::vector<LutFolderEntry> listed;
        nlohmann::json reply;
        size_t n = 0;
        if (onlineMode) {
            api->beginPress();
            if (api->getLastEmail().empty()) {
                const std::vector<std::string> saved = getLoginPassword();
                if (saved.size() == 2 && !saved[0].empty() && !saved[1].empty()) {
                    api->login(saved[0].c_str(), saved[1].c_str());
                    const std::string email = api->getLastEmail();
                    userLabel->setCaption("Email: " + (email.empty() ? std::string("Guest") : email));
                }
            }
            reply = api->lutBrowse(folder.c_str());
            n = reply.is_array() ? reply.size() : 0;
        } else {
            listed = findFiltersAndFolders(folder);
            n = listed.size();
        }

        const int pixelCount = thumbWidth * thumbHeight;
        const ScaledFrame frame{thumbnailFloats, thumbnailBytes, pixelCount, channels};
        std::vector<Entry> entries(n);
        // The thumbnails are independent of each other: their lookups run on worker threads, at
        // most one per core at a time, while this thread lists, downloads and repaints in entry order.
        const size_t workers = std::max(1u, std::thread::hardware_concurrency());
        std::deque<Entry*> inFlight;
        for (size_t i = 0; i < n; ++i) {
            if (!window || !screen) return;
            Entry& entry = entries[i];
            int id = 0;
            if (onlineMode) {
                const nlohmann::json& item = reply.at(i);
                id = std::stoi(item.at("id").get<std::string>());
                entry.mode = id == kOnlineFolderId ? kModeFolder : id == kOnlineLinkId ? kModeLink : kMode3dl;
                const std::string name = item.at("lutname").get<std::string>();
                if (entry.mode == kMode3dl && !isPlainLutTitle(name)) entry.mode = kModeNoTile;  // a path, not a name
                if (entry.mode == kModeFolder) entry.key = name + ":" + item.at("folder").get<std::string>();
                else if (entry.mode == kModeLink) entry.key = name + ":" + item.at("url").get<std::string>();
                else entry.key = name + ":" + std::to_string(id);
                if (entry.mode != kMode3dl) {
                    const MemoryStruct icon = api->donwloadIconFolder(item.at("folder").get<std::string>().c_str());
                    entry.iconPicture = iconTile(icon.memory, icon.size, thumbWidth, thumbHeight, folderTile);
                }
            } else {
                entry.listedName = listed[i].name;
                entry.key = folder + separator + listed[i].name;
                // The listing says what the entry is: a folder named like a LUT stays a folder.
                entry.mode = listed[i].isFolder ? kModeFolder : ends_with(entry.key, ".3dl") ? kMode3dl : kModeCube;
            }
            if (entry.mode == kModeCube || entry.mode == kMode3dl) {
                std::string scratch;
                const Lut lut = onlineMode ? api->downloadLut(id) : Lut::loadFromFile(entry.key, scratch, false, entry.mode);
                if (lut.getDimSize() <= 0 || !lut.getData()) {
                    entry.mode = kModeNoTile;
                } else {
                    if (inFlight.size() >= workers) {
                        inFlight.front()->lutPicture = inFlight.front()->pending.get();
                        inFlight.pop_front();
                    }
                    entry.pending = std::async(std::launch::async, [&frame, lut] { return lutThumbnail(frame, lut); });
                    inFlight.push_back(&entry);
                }
            }
            // Progress after every entry; the window repaints but handles no events meanwhile.
            const float p = static_cast<float>(i) / (static_cast<float>(n) / 100.0f);
            progressSlider->setValue(p / 100.0f);
            loadingLabel->setCaption("Loading (" + std::to_string(static_cast<int>(p)) + "%)");
            loadingPanel->setFixedWidth(window->width());
            screen->performLayout();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            toolkit::drawall();
        }
        for (Entry* entry : inFlight) entry->lutPicture = entry->pending.get();
        inFlight.clear();
        if (!window || !screen) return;

        using namespace nanogui;
        removeAllButToolbar(window);
        progressSlider = nullptr;
        loadingLabel = nullptr;
        loadingPanel = nullptr;
        auto* scroll = new toolkit::VScrollPanel(window);
        Widget* grid = new toolkit::Widget(scroll);
        grid->setLayout(new GridLayout(Orientation::Horizontal, kTilesPerRow, Alignment::Middle, 3, 3));

        const char separatorChar = separator.empty() ? '/' : separator[0];
        const size_t lastSeparator = startPath.rfind(separatorChar);
        const std::string currentFile = lastSeparator == std::string::npos ? startPath : startPath.substr(lastSeparator + 1);
        bool folderMatched = false;
        for (Entry& entry : entries) {
            if (entry.mode == kModeNoTile) continue;
            Widget* cell = new toolkit::Widget(grid);
            cell->setLayout(new BoxLayout(Orientation::Vertical, Alignment::Fill, 0, 0));
            GLuint texture = 0;
            const GLint format = channels == 4 ? GL_RGBA : GL_RGB;
            if (entry.mode == kModeFolder && !onlineMode)
                texture = makeTexture(thumbWidth, thumbHeight, GL_RGBA, GL_UNSIGNED_BYTE, folderTile.data());
            else if (entry.mode == kModeFolder || entry.mode == kModeLink)
                texture = makeTexture(thumbWidth, thumbHeight, format, GL_UNSIGNED_BYTE, entry.iconPicture.data());
            else
                texture = makeTexture(thumbWidth, thumbHeight, format, GL_FLOAT, entry.lutPicture.data());

            std::string caption, folderName;
            if (onlineMode) onlineCaption(entry.key, entry.mode, separatorChar, &caption, &folderName);
            else caption = folderName = entry.listedName;
            bool picked = false;
            if (entry.mode != kModeLink && !folderMatched) {
                folderMatched = entry.mode == kModeFolder && !previousFolder.empty() && previousFolder == folderName;
                picked = folderMatched || caption == currentFile;
            }
            auto* tile = new LutImageView(cell, texture, entry.key, entry.mode, picked);
            auto* label = new toolkit::Label(cell, caption, "sans");
            label->setFixedWidth(screen->size().x() / 4);
            tile->setCallbackFilePath([this](const std::string& path) { tileSelected(path); });
            tile->setCallback([this, tile] { tileActivated(tile); });
            // The pictures are in the textures now.
            std::vector<float>().swap(entry.lutPicture);
            std::vector<unsigned char>().swap(entry.iconPicture);
        }
        screen->performLayout();
        toolkit::drawall();
        screen->performLayout();
        if (scroll->scrollToCurrent()) toolkit::drawall();
        setToolbarEnable(true);
    } catch (...) {
        // The rebuild ends where it was; the user can still close the window.
        return;
    }
    callback("- LUTManager: ChoseFolder finish");
}
