// The session: the object's data, the scaled frame, start with its window and toolbar, the modal
// run, stop, and the delivery of a still-picked tile after the window has closed.
#include "gallery/lut_gallery.h"

#include <nanogui/button.h>
#include <nanogui/opengl.h>
#include <nanogui/label.h>
#include <nanogui/layout.h>
#include <nanogui/screen.h>
#include <nanogui/textbox.h>
#include <nanogui/window.h>

#include <cstring>
#include <stdexcept>

#include "bridge/message_box.h"
#include "bridge/preferences.h"
#include "core/path_utils.h"
#include "gallery/images.h"
#include "gallery/toolkit/button.h"
#include "gallery/toolkit/draw_loop.h"
#include "gallery/toolkit/label.h"
#include "gallery/toolkit/screen.h"
#include "gallery/toolkit/text_box.h"
#include "gallery/toolkit/widget.h"
#include "gallery/toolkit/window.h"
#include "online/online_api.h"

namespace {

constexpr int kScreenWidth = 1000;
constexpr int kScreenHeight = 700;
constexpr int kIconUp = 0xF114;
constexpr int kIconFolder = 0xF1A9;
constexpr int kIconPresets = 0xF1C3;
constexpr int kIconFavorite = 0xF257;
constexpr int kIconOnline = 0xF204;
constexpr int kIconLogin = 0xF1EB;
// The longest wait for window events in a turn of the modal run.
constexpr double kRefreshSeconds = 0.05;

}  // namespace

LutGallery::LutGallery(FileCallback fileCallback, OnlineCallback onlineCallback)
    : api(std::make_unique<OnlineAPI>()),
      fileCallback(std::move(fileCallback)),
      onlineCallback(std::move(onlineCallback)) {}

LutGallery::~LutGallery() { closeWindow(); }

void LutGallery::updateImage(const void* pixels, int width, int height, int channels, int depth) {
    if (!pixels || width <= 0 || height <= 0 || channels < 3 || channels > 4) return;
    const ThumbSize size = thumbSizeFor(width, height);
    if (size.width <= 0 || size.height <= 0) return;
    const size_t count = static_cast<size_t>(size.width) * size.height;
    thumbnailBytes.clear();
    thumbnailFloats.clear();
    if (depth == 16) {
        thumbnailFloats.resize(count * channels);
        resizeImage(static_cast<const float*>(pixels), thumbnailFloats.data(), width, height, size.width,
                    size.height, channels);
    } else {
        if (depth != channels) return;  // 8-bit pixels are `channels` bytes each
        thumbnailBytes.resize(count * depth);
        resizeImage(static_cast<const unsigned char*>(pixels), thumbnailBytes.data(), width, height, size.width,
                    size.height, channels);
    }
    thumbWidth = size.width;
    thumbHeight = size.height;
    this->channels = channels;
    this->depth = depth;
    folderTile.assign(count * 4, 0);
    AddBorders(folderIcon().data(), folderTile.data(), kFolderIconSize, kFolderIconSize, thumbWidth, thumbHeight,
               false);
}

void LutGallery::start(std::string path, void* parentWindow) {
    startPath = path;
    callback("LUTManager: start()");
    if (running) {
        callback("LUTManager: busy - exiting");
        return;
    }
    try {
        if (!open(path)) return;
        callback("LUTManager: Running mainloop");
        runModal();
        finish();
    } catch (...) {
        callback("LUTManager: Exception in LUTManager.start");
        showMessage("Exception", "KolvaneOFX: Failed to LUTManager.start");
        // Whatever way start ends, the system window closes and the toolkit shuts down.
        closeWindow();
        running = false;
        ready = true;
    }
}

bool LutGallery::open(const std::string& path) {
    startPath = path;
    running = true;
    ready = false;
    toolkitSession.emplace();
    callback("LUTManager: Creating LUT Manager screen");
    try {
        screen = new toolkit::Screen(nanogui::Vector2i(kScreenWidth, kScreenHeight), "LUT Manager", true, false, 8, 8,
                                     24, 8, 0, 4, 1);
        screen->incRef();
    } catch (...) {
        showMessage("Exception", "KolvaneOFX: Exception in new Screen");
        closeWindow();
        running = false, ready = true;
        return false;
    }
    try {
        window = new toolkit::Window(screen, "");
        window->setLayout(new nanogui::BoxLayout(nanogui::Orientation::Vertical, nanogui::Alignment::Minimum, 5, 5));
        window->setPosition(nanogui::Vector2i(0, 0));
        window->setSize(screen->size());
    } catch (...) {
        showMessage("Exception", "KolvaneOFX: Failed to create Window");
        closeWindow();
        running = false, ready = true;
        return false;
    }
    callback("LUTManager: getCurrentFolderAndFilePaths");
    location = getCurrentFolderAndFilePaths(startPath, false);
    onlineMode = !ends_with(location[1], ".3dl") && !ends_with(location[1], ".cube");
    if (onlineMode) location[2] = "/";
    previousFolder.clear();
    buildToolbar();
    callback("LUTManager: Choose folder");
    choseFolder();
    ready = true;
    return true;
}

void LutGallery::finish() {
    closeWindow();
    deliverSelection();
    running = false;
    ready = true;
}

void LutGallery::closeWindow() {
    releaseScreen();
    toolkitSession.reset();
}

void LutGallery::buildToolbar() {
    using namespace nanogui;
    Widget* toolbar = new toolkit::Widget(window);
    toolbar->setLayout(new BoxLayout(Orientation::Horizontal, Alignment::Middle, 10, 10));
    upButton = new toolkit::Button(toolbar, "", kIconUp);
    upButton->setFixedWidth(50);
    upButton->setCallback([this] { goUp(); });
    pathBox = new toolkit::TextBox(toolbar, "", false);
    pathBox->setEnabled(false);
    pathBox->setFixedWidth(500);
    folderButton = new toolkit::Button(toolbar, "", kIconFolder);
    folderButton->setCallback([this] { pickFolder(); });
    const std::string presets = getPresetsPath();
    if (!presets.empty()) {
        homeButton = new toolkit::Button(toolbar, "", kIconPresets);
        homeButton->setCallback([this, presets] { openPresets(presets); });
    }
    auto* favorite = new toolkit::Button(toolbar, "", kIconFavorite);
    favorite->setCallback([this] { openFavorite(); });
    favorite->setShiftCallback([this] { setFavorite(); });
    favoriteButton = favorite;
    onlineButton = new toolkit::Button(toolbar, "", kIconOnline);
    onlineButton->setCallback([this] { openOnline(); });
    loginButton = new toolkit::Button(toolbar, "", kIconLogin);
    // An error of the panel is dropped like those of the other actions: it must not cross the
    // window system's event handling.
    loginButton->setCallback([this] {
        try {
            loginForm();
        } catch (...) {
        }
    });
    userLabel = new toolkit::Label(toolbar, "", "sans");
}

// The macOS build's modal session without Cocoa: each turn waits for window events, at most the
// refresh period, then draws only when an event came or the view changed, so an untouched window
// takes no time from the host's renders. The run ends when a pass finds the window closing.
void LutGallery::runModal() {
    do {
        glfwWaitEventsTimeout(kRefreshSeconds);
    } while (toolkit::drawChanged());
}

void LutGallery::releaseScreen() {
    if (!screen) return;
    nanogui::Screen* closing = screen;
    screen = nullptr;
    window = nullptr;
    progressSlider = nullptr;
    loadingLabel = nullptr;
    pathBox = nullptr;
    loadingPanel = nullptr;
    upButton = folderButton = homeButton = favoriteButton = onlineButton = loginButton = nullptr;
    userLabel = nullptr;
    closing->decRef();
}

void LutGallery::stop() {
    if (screen) {
        try {
            glfwSetWindowShouldClose(screen->glfwWindow(), 1);
        } catch (...) {
            showMessage("Exception", "KolvaneFX exception in stop");
            return;
        }
    }
    std::vector<unsigned char>().swap(thumbnailBytes);
    std::vector<float>().swap(thumbnailFloats);
    std::vector<unsigned char>().swap(folderTile);
}

bool LutGallery::isRunning() {
    if (!screen) running = false;
    return running;
}

bool LutGallery::splitOnlineKey(const std::string& key, std::string* name, int* id) {
    const size_t colon = key.rfind(':');
    if (colon == std::string::npos) return false;
    *name = key.substr(0, colon);
    *id = std::stoi(key.substr(colon + 1));  // text that is no number throws
    return true;
}

std::string LutGallery::onlineTitle(const std::string& name) const {
    return location[0].empty() ? name : location[0] + location[2] + name;
}

void LutGallery::deliverOnline(const std::string& name, int id) {
    api->beginPress();
    const MemoryStruct presetBytes = api->downloadLutPreset(id);
    std::vector<unsigned char> preset(presetBytes.memory, presetBytes.memory + presetBytes.size);
    if (!onlineCallback) return;
    Lut lut = api->downloadLut(id);
    onlineCallback(lut, onlineTitle(name), preset);
}

void LutGallery::deliverSelection() {
    if (selection.empty()) return;
    if (onlineMode) {
        std::string name;
        int id = 0;
        if (splitOnlineKey(selection, &name, &id)) deliverOnline(name, id);
    } else if (fileCallback) {
        fileCallback(selection);
    }
}
