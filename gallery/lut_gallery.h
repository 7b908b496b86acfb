// The LUT Manager window of one effect instance: a modal window that shows the instance's frame
// through every LUT of a folder (local or online) as a grid of thumbnails. The effect knows it only
// through this class and the two callbacks it creates it with.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/lut.h"
#include "gallery/toolkit/init_guard.h"

class OnlineAPI;
namespace nanogui {
class Screen;
class Window;
class Widget;
class Slider;
class Label;
class TextBox;
class Button;
class LutImageView;
}  // namespace nanogui

class LutGallery {
public:
    using FileCallback = std::function<void(std::string)>;
    using OnlineCallback = std::function<void(Lut, std::string, std::vector<unsigned char>)>;

    LutGallery(FileCallback fileCallback, OnlineCallback onlineCallback);
    // The owner stops a running window first. An object whose window was opened and never closed
    // (a session abandoned half way) closes it and shuts the toolkit down.
    ~LutGallery();
    LutGallery(const LutGallery&) = delete;
    LutGallery& operator=(const LutGallery&) = delete;

    // Keeps a copy of the frame scaled to 512 pixels wide and makes the folder tile. depth 16:
    // pixels of `channels` floats; otherwise `depth` bytes a pixel. Rows bottom first.
    void updateImage(const void* pixels, int width, int height, int channels, int depth);

    // Opens the window on the folder of path (a .cube/.3dl file: its local folder; anything else:
    // the online library, the folder of an online title), runs it modally on this thread until it
    // closes, then delivers a still-picked tile through the callbacks. Returns at once when busy.
    void start(std::string path, void* parentWindow);

    // The steps of start, for tests that drive an open window themselves: open (the window with
    // its first grid; false when it could not be made), then finish (closes the window, shuts the
    // toolkit down and delivers a still-picked tile).
    bool open(const std::string& path);
    void finish();

    // The macOS build's modal session without Cocoa: until the window closes.
    void runModal();

    // Asks the window to close at the next turn of its run and releases the scaled frame.
    void stop();
    bool isRunning();

    // The grid (grid.cpp).
    void choseFolder();
    void loading();
    void setToolbarEnable(bool enable);

    // The toolbar actions (toolbar.cpp).
    void goUp();
    void pickFolder();
    void openPresets(const std::string& presetsFolder);
    void openFavorite();
    void setFavorite();
    void openOnline();

    // The tile actions (tile_actions.cpp).
    void tileSelected(std::string path);
    void tileActivated(nanogui::LutImageView* tile);

    // The account panel (login_form.cpp).
    void loginForm();
    void loginPressed(nanogui::TextBox* emailBox, nanogui::TextBox* passwordBox, nanogui::Label* errorLabel);
    void exitPressed();

    // Trace texts of the session's steps: discarded.
    void callback(const char* text) {}

    // What tests and the benchmark look at.
    bool isOnlineMode() const { return onlineMode; }
    const std::vector<std::string>& getLocation() const { return location; }
    const std::string& getSelection() const { return selection; }
    const std::string& getPreviousFolder() const { return previousFolder; }
    int getThumbWidth() const { return thumbWidth; }
    int getThumbHeight() const { return thumbHeight; }
    const std::vector<unsigned char>& getThumbnailBytes() const { return thumbnailBytes; }
    const std::vector<float>& getThumbnailFloats() const { return thumbnailFloats; }
    const std::vector<unsigned char>& getFolderTile() const { return folderTile; }
    nanogui::Screen* getScreen() const { return screen; }
    nanogui::Window* getWindow() const { return window; }
    OnlineAPI* getApi() const { return api.get(); }

private:
    void buildToolbar();
    // A tile's picture made again at width x height, from what is at hand: its new texture, or 0
    // (grid.cpp).
    unsigned remadeTilePicture(const nanogui::LutImageView& tile, const std::string& iconFolder, int width,
                               int height);
    void deliverSelection();
    void releaseScreen();
    void closeWindow();
    // The key's name and number after its last ':' (an online LUT key); false without a number.
    static bool splitOnlineKey(const std::string& key, std::string* name, int* id);
    // The shown folder, the separator and name: the title an online LUT is stored under.
    std::string onlineTitle(const std::string& name) const;
    void deliverOnline(const std::string& name, int id);

    std::unique_ptr<OnlineAPI> api;
    bool onlineMode = true;
    std::string startPath;
    std::string selection;
    std::string previousFolder;
    std::vector<std::string> location;  // {shown folder, file name, separator}
    std::string favoriteFolder;
    FileCallback fileCallback;
    OnlineCallback onlineCallback;
    nanogui::Screen* screen = nullptr;  // owned from start until the end of start
    nanogui::Window* window = nullptr;
    nanogui::Slider* progressSlider = nullptr;
    nanogui::Label* loadingLabel = nullptr;
    nanogui::TextBox* pathBox = nullptr;
    nanogui::Widget* loadingPanel = nullptr;
    nanogui::Button* upButton = nullptr;
    nanogui::Button* folderButton = nullptr;
    nanogui::Button* homeButton = nullptr;
    nanogui::Button* favoriteButton = nullptr;
    nanogui::Button* onlineButton = nullptr;
    nanogui::Button* loginButton = nullptr;
    nanogui::Label* userLabel = nullptr;
    int channels = 0;
    int depth = 0;
    int thumbWidth = 0;
    int thumbHeight = 0;
    // The scaled frame: floats when depth is 16, else bytes; empty once released.
    std::vector<unsigned char> thumbnailBytes;
    std::vector<float> thumbnailFloats;
    bool running = false;
    std::optional<toolkit::InitGuard> toolkitSession;  // from open until the window is closed
    bool ready = true;
    std::vector<unsigned char> folderTile;  // thumbWidth x thumbHeight RGBA, the folder icon centred
};
