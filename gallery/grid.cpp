// The folder view: the loading view with its progress, the listing (local folder or online
// library folder), the tile pictures and the grid of tiles with their captions.
#include <nanogui/layout.h>
#include <nanogui/opengl.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <future>
#include <optional>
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

// The loading view is repainted at most this often: a repaint per entry made the listing of a
// large folder cost a frame per LUT.
constexpr auto kProgressRepaint = std::chrono::milliseconds(100);

// One listed entry during a rebuild: its key, mode and, once made, its tile's texture.
struct Entry {
    std::string key;
    std::string iconFolder;  // online folder and link entries: the folder whose icon they show
    int mode = kModeNoTile;
    std::future<std::vector<unsigned char>> pending;  // a LUT tile's picture, made on a worker thread
    toolkit::GlTexture texture;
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

// The id of an online LUT key (name:id); nothing when the key ends in no number.
std::optional<int> onlineLutId(const std::string& key) {
    const size_t colon = key.rfind(':');
    if (colon == std::string::npos) return std::nullopt;
    return std::stoi(key.substr(colon + 1));
}

// The LUT of a tile: read from its file, or for an online key (name:id) taken from the client's
// download cache, downloaded first when the cache no longer holds it.
Lut tileLut(OnlineAPI* online, const std::string& key, int mode) {
    if (!online) {
        std::string scratch;
        return Lut::loadFromFile(key, scratch, false, mode);
    }
    const std::optional<int> id = onlineLutId(key);
    return id ? online->downloadLut(*id) : Lut();
}

// The same without waiting on the network: an online LUT only while the cache holds it.
std::optional<Lut> tileLutAtHand(OnlineAPI* online, const std::string& key, int mode) {
    if (!online) return tileLut(nullptr, key, mode);
    const std::optional<int> id = onlineLutId(key);
    return id ? online->cachedLut(*id) : std::nullopt;
}

// The picture of an online folder or link tile: its folder's icon, or the folder tile.
std::vector<unsigned char> iconPicture(const MemoryStruct& icon, ThumbSize thumb, ThumbSize size,
                                       const std::vector<unsigned char>& folderTile) {
    return shrinkPicture(iconTile(icon.memory, icon.size, thumb.width, thumb.height, folderTile), thumb, size);
}

// A tile's picture made again at the size it now shows (the window grew), from what is at hand: the
// local file, or a LUT or icon still in the download cache. 0 when the scaled frame is gone (the
// window is closing) or the picture cannot be made so: the tile keeps the texture it has. It runs
// inside a drawing pass, so it sends no request and nothing it raises may leave it.
GLuint remadePicture(const ScaledFrame& scaled, const std::vector<unsigned char>& folderTile, OnlineAPI* online,
                     const nanogui::LutImageView& tile, const std::string& iconFolder, ThumbSize wanted) {
    try {
        if (scaled.empty() || folderTile.empty()) return 0;
        const ThumbSize size = textureSizeWithin(scaled.size, wanted.width, wanted.height);
        const int mode = tile.getMode();
        std::vector<unsigned char> picture;
        if (mode == kModeCube || mode == kMode3dl) {
            const std::optional<Lut> lut = tileLutAtHand(online, tile.getPath(), mode);
            if (lut) picture = lutThumbnail(tileFrame(scaled, size), *lut);
        } else if (online) {
            if (const std::optional<MemoryStruct> icon = online->cachedIcon(iconFolder.c_str()))
                picture = iconPicture(*icon, scaled.size, size, folderTile);
        } else {
            picture = shrinkPicture(folderTile, scaled.size, size);
        }
        return picture.empty() ? 0 : tileTexture(size, picture.data());
    } catch (...) {
        return 0;
    }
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

GLuint LutGallery::remadeTilePicture(const nanogui::LutImageView& tile, const std::string& iconFolder, int width,
                                     int height) {
    const ScaledFrame scaled{thumbnailFloats, thumbnailBytes, {thumbWidth, thumbHeight}, channels};
    return remadePicture(scaled, folderTile, onlineMode ? api.get() : nullptr, tile, iconFolder, {width, height});
}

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

        // Every tile's texture is made at the size the tile shows it in device pixels, as far as
        // the budget shared by all entries allows (a tile that grows with the window asks for a
        // sharper one, within its share), from the scaled frame brought to that size once.
        const ThumbSize thumb{thumbWidth, thumbHeight};
        const ScaledFrame scaled{thumbnailFloats, thumbnailBytes, thumb, channels};
        const ThumbSize size = withinBudget(textureSizeFor(thumb, screen->width(), screen->pixelRatio()), n);
        const ThumbSize largest = withinBudget(thumb, n);
        const TileFrame frame = tileFrame(scaled, size);
        const std::vector<unsigned char> folderPicture = shrinkPicture(folderTile, thumb, size);
        OnlineAPI* const online = onlineMode ? api.get() : nullptr;
        std::vector<Entry> entries(n);
        // The LUT pictures are independent of each other: reading and looking up run on worker
        // threads, at most one per core at a time, while this thread lists, downloads, makes the
        // textures and repaints the progress in entry order.
        const size_t workers = std::max(1u, std::thread::hardware_concurrency());
        std::deque<Entry*> inFlight;
        const auto finishOldest = [&inFlight, size] {
            Entry& done = *inFlight.front();
            inFlight.pop_front();
            const std::vector<unsigned char> picture = done.pending.get();
            if (picture.empty()) done.mode = kModeNoTile;  // the LUT has no table
            else done.texture.reset(tileTexture(size, picture.data()));
        };
        auto lastRepaint = std::chrono::steady_clock::time_point();
        for (size_t i = 0; i < n; ++i) {
            if (!window || !screen) return;
            Entry& entry = entries[i];
            if (onlineMode) {
                const nlohmann::json& item = reply.at(i);
                const int id = std::stoi(item.at("id").get<std::string>());
                entry.mode = id == kOnlineFolderId ? kModeFolder : id == kOnlineLinkId ? kModeLink : kMode3dl;
                const std::string name = item.at("lutname").get<std::string>();
                if (entry.mode == kMode3dl && !isPlainLutTitle(name)) entry.mode = kModeNoTile;  // a path, not a name
                if (entry.mode == kModeFolder) entry.key = name + ":" + item.at("folder").get<std::string>();
                else if (entry.mode == kModeLink) entry.key = name + ":" + item.at("url").get<std::string>();
                else entry.key = name + ":" + std::to_string(id);
                if (entry.mode == kModeFolder || entry.mode == kModeLink) {
                    entry.iconFolder = item.at("folder").get<std::string>();
                    const MemoryStruct icon = api->donwloadIconFolder(entry.iconFolder.c_str());
                    const std::vector<unsigned char> picture = iconPicture(icon, thumb, size, folderTile);
                    entry.texture.reset(tileTexture(size, picture.data()));
                }
            } else {
                entry.key = folder + separator + listed[i].name;
                // The listing says what the entry is: a folder named like a LUT stays a folder.
                entry.mode = listed[i].isFolder ? kModeFolder : ends_with(entry.key, ".3dl") ? kMode3dl : kModeCube;
                if (entry.mode == kModeFolder) entry.texture.reset(tileTexture(size, folderPicture.data()));
            }
            if (entry.mode == kModeCube || entry.mode == kMode3dl) {
                if (inFlight.size() >= workers) finishOldest();
                // Downloads stay on this thread (the client is not shared); files are read by the worker.
                if (online) {
                    const Lut lut = tileLut(online, entry.key, entry.mode);
                    entry.pending = std::async(std::launch::async, [&frame, lut] { return lutThumbnail(frame, lut); });
                } else {
                    entry.pending = std::async(std::launch::async, [&frame, key = entry.key, mode = entry.mode] {
                        return lutThumbnail(frame, tileLut(nullptr, key, mode));
                    });
                }
                inFlight.push_back(&entry);
            }
            // Progress after every entry; the window repaints (now and then) but handles no events.
            const float p = static_cast<float>(i) / (static_cast<float>(n) / 100.0f);
            progressSlider->setValue(p / 100.0f);
            loadingLabel->setCaption("Loading (" + std::to_string(static_cast<int>(p)) + "%)");
            if (std::chrono::steady_clock::now() - lastRepaint >= kProgressRepaint) {
                loadingPanel->setFixedWidth(window->width());
                screen->performLayout();
                toolkit::drawall();
                lastRepaint = std::chrono::steady_clock::now();
            }
        }
        while (!inFlight.empty()) finishOldest();
        if (!window || !screen) return;
        // The listing is spent: its memory is free again before the tiles are made.
        reply = nlohmann::json();
        std::vector<LutFolderEntry>().swap(listed);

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

            std::string caption, folderName;
            if (onlineMode) onlineCaption(entry.key, entry.mode, separatorChar, &caption, &folderName);
            else caption = folderName = entry.key.substr(folder.size() + separator.size());
            bool picked = false;
            if (entry.mode != kModeLink && !folderMatched) {
                folderMatched = entry.mode == kModeFolder && !previousFolder.empty() && previousFolder == folderName;
                picked = folderMatched || caption == currentFile;
            }
            auto* tile = new LutImageView(cell, entry.texture.release(), entry.key, entry.mode, picked,
                                          Vector2i(thumb.width, thumb.height));
            auto* label = new toolkit::Label(cell, caption, "sans");
            label->setFixedWidth(screen->size().x() / 4);
            tile->setCallbackFilePath([this](const std::string& path) { tileSelected(path); });
            tile->setCallback([this, tile] { tileActivated(tile); });
            // Only online folder and link tiles carry their icon's folder (a source without
            // captured text costs a tile no allocation).
            LutImageView::PictureSource source;
            if (entry.iconFolder.empty())
                source = [this](const LutImageView& shown, const Vector2i& wanted) {
                    return remadeTilePicture(shown, std::string(), wanted.x(), wanted.y());
                };
            else
                source = [this, icon = entry.iconFolder](const LutImageView& shown, const Vector2i& wanted) {
                    return remadeTilePicture(shown, icon, wanted.x(), wanted.y());
                };
            tile->setPictureSource(std::move(source), Vector2i(largest.width, largest.height));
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
