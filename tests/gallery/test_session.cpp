// The LUT Manager session with real windows on a private Xvfb server: the grid of a local folder
// (order, modes, captions, the picked tile, thumbnails read back and compared with the engine's
// lookup), start paths, the toolbar and tile actions, delivery after close, the login form against
// the loopback online library, and the effect's buttons while the window runs.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nanogui/label.h>
#include <nanogui/opengl.h>
#include <nanogui/screen.h>
#include <nanogui/button.h>
#include <nanogui/textbox.h>
#include <nanogui/window.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bridge/preferences.h"
#include "core/lut.h"
#include "core/lut_cpu.h"
#include "gallery/images.h"
#include "gallery/lut_gallery.h"
#include "gallery/toolkit/dispatch.h"
#include "gallery/toolkit/draw_loop.h"
#include "gallery/toolkit/lut_image_view.h"
#include "gallery/toolkit/screen.h"
#include "gallery/toolkit/scroll_panel.h"
#include "gallery/toolkit/text_box.h"
#include "gallery/toolkit/widget.h"
#include "online/download_cache.h"
#include "online/online_api.h"
#include "platform/dialog_hooks.h"
#include "plugin/lut_actions.h"
#include "plugin/lut_manager.h"
#include "tests/support/temp_dir.h"
#include "tests/gallery/gui_session.h"
#include "tests/online/library_service.h"

namespace {

// ---- files --------------------------------------------------------------------------------

void writeCube(const std::string& path, int n, double (*f)(double, int)) {
    std::ofstream out(path);
    out << "LUT_3D_SIZE " << n << "\n";
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r)
                out << f(r / double(n - 1), 0) << " " << f(g / double(n - 1), 1) << " " << f(b / double(n - 1), 2)
                    << "\n";
}
double identity(double v, int) { return v; }
double invert(double v, int) { return 1.0 - v; }
double warm(double v, int c) { return c == 0 ? std::min(1.0, v * 1.3) : c == 2 ? v * 0.7 : v; }

class Scratch {
    testsupport::TempDir dir_{"kolvane-session"};

public:
    std::string folder(const std::string& name) const {
        ::mkdir((path + "/" + name).c_str(), 0700);
        return path + "/" + name;
    }
    const std::string path = dir_.path();
};

// ---- dialogs answered by the test -----------------------------------------------------------

struct Dialogs {
    std::vector<std::string> boxes;  // "title|text"
    int pickFolderCalls = 0;
    int openDialogCalls = 0;
    std::string folderAnswer;  // empty: cancel
};
Dialogs* dialogs = nullptr;

void installDialogHooks(Dialogs* d) {
    dialogs = d;
    static const KolvaneDialogHooks hooks{
        nullptr,
        [](void*, const char* title, const char* message, int, int) {
            dialogs->boxes.push_back(std::string(title) + "|" + message);
            return 0;
        },
        [](void*, const char*, const char*, char**) {
            ++dialogs->openDialogCalls;
            return 2;
        },
        [](void*, const char*, char** out) {
            ++dialogs->pickFolderCalls;
            if (dialogs->folderAnswer.empty()) return 2;
            *out = ::strdup(dialogs->folderAnswer.c_str());
            return 1;
        }};
    KolvaneSetDialogHooks(&hooks);
}

// ---- the window -----------------------------------------------------------------------------

struct Tile {
    nanogui::LutImageView* view;
    std::string caption;
};

std::vector<Tile> tilesOf(LutGallery& gallery) {
    std::vector<Tile> tiles;
    nanogui::Window* window = gallery.getWindow();
    if (!window || window->childCount() < 2) return tiles;
    auto* scroll = dynamic_cast<toolkit::VScrollPanel*>(window->childAt(1));
    if (!scroll || scroll->childCount() != 1) return tiles;
    for (nanogui::Widget* cell : scroll->childAt(0)->children()) {
        auto* view = dynamic_cast<nanogui::LutImageView*>(cell->childAt(0));
        auto* label = dynamic_cast<nanogui::Label*>(cell->childAt(1));
        tiles.push_back({view, label ? label->caption() : ""});
    }
    return tiles;
}

struct TextureInfo {
    int width = 0, height = 0;
    GLint internalFormat = 0;
};

TextureInfo textureInfo(nanogui::LutImageView* tile) {
    TextureInfo info;
    glBindTexture(GL_TEXTURE_2D, tile->texture());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &info.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &info.height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &info.internalFormat);
    return info;
}

// The tile's texture read back as RGBA bytes, rows as stored.
std::vector<unsigned char> textureBytes(nanogui::LutImageView* tile) {
    const TextureInfo info = textureInfo(tile);
    std::vector<unsigned char> pixels(static_cast<size_t>(info.width) * info.height * 4);
    glBindTexture(GL_TEXTURE_2D, tile->texture());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// A frame of 64 x 36 RGBA bytes with gradients and a grey ramp: scaled to 512 x 288.
std::vector<unsigned char> testFrame() {
    std::vector<unsigned char> frame(64 * 36 * 4);
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 64; ++x) {
            unsigned char* p = &frame[(y * 64 + x) * 4];
            p[0] = static_cast<unsigned char>(x * 4), p[1] = static_cast<unsigned char>(y * 7);
            p[2] = static_cast<unsigned char>((x * y) % 256), p[3] = 10;
        }
    return frame;
}

struct Received {
    std::vector<std::string> files;
    struct Online {
        Lut lut;
        std::string title;
        std::vector<unsigned char> preset;
    };
    std::vector<Online> online;
};

class Session : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = std::make_unique<Scratch>();
        ::setenv("HOME", home_->path.c_str(), 1);
        home_->folder(".config");
        home_->folder(".config/KolvaneMac");  // the desktop application's preferences folder
        installDialogHooks(&dialogs_);
        makeGallery();
    }
    void TearDown() override {
        if (gallery_ && gallery_->getScreen()) gallery_->finish();
        gallery_.reset();
        KolvaneSetDialogHooks(nullptr);
    }
    void makeGallery() {
        gallery_ = std::make_unique<LutGallery>([this](std::string path) { received_.files.push_back(path); },
                                                [this](Lut lut, std::string title, std::vector<unsigned char> preset) {
                                                    received_.online.push_back({lut, title, preset});
                                                });
        const std::vector<unsigned char> frame = testFrame();
        gallery_->updateImage(frame.data(), 64, 36, 4, 4);
    }
    // Opens the window as start does, without its modal run (the test drives it).
    void open(const std::string& path) { ASSERT_TRUE(gallery_->open(path)); }

    Dialogs dialogs_;
    std::unique_ptr<Scratch> home_;
    std::unique_ptr<LutGallery> gallery_;
    Received received_;
};


// A local folder: sub-folders (reversed), then LUT files; unreadable LUTs get no tile; the tile of
// the current LUT is made picked. A folder named like a LUT is a folder tile, a file that only
// contains a LUT ending is no tile.
TEST_F(Session, LocalGridListsFoldersThenLutsAndPicksTheCurrentFile) {
    Scratch luts;
    luts.folder("Film");
    luts.folder("b.cube");
    writeCube(luts.path + "/warm.cube", 9, warm);
    writeCube(luts.path + "/invert.3dl.cube", 5, invert);
    std::ofstream(luts.path + "/broken.cube") << "LUT_3D_SIZE abc\n";
    std::ofstream(luts.path + "/a.cube.txt") << "x";
    std::ofstream(luts.path + "/.hidden.cube") << "x";
    open(luts.path + "/warm.cube");
    EXPECT_FALSE(gallery_->isOnlineMode());
    EXPECT_EQ(gallery_->getLocation(), (std::vector<std::string>{luts.path, "warm.cube", "/"}));

    std::vector<std::string> captions;
    int picked = 0;
    for (const Tile& t : tilesOf(*gallery_)) {
        ASSERT_NE(t.view, nullptr);
        captions.push_back(t.caption);
        EXPECT_EQ(t.view->getPath(), luts.path + "/" + t.caption);
        const int expectedMode = t.caption == "Film" || t.caption == "b.cube" ? 2 : 0;
        EXPECT_EQ(t.view->getMode(), expectedMode) << t.caption;
        if (t.view->isPicked()) {
            ++picked;
            EXPECT_EQ(t.caption, "warm.cube");
        }
    }
    ASSERT_EQ(captions.size(), 4u);
    // The two folders come first, each once.
    EXPECT_TRUE((captions[0] == "Film" && captions[1] == "b.cube") || (captions[0] == "b.cube" && captions[1] == "Film"));
    EXPECT_EQ(picked, 1);
    EXPECT_EQ(gallery_->getSelection(), "");  // a tile made picked sets no selection
}

// Every LUT tile's texture holds the scaled frame through that LUT, as the engine computes it, in
// 8-bit RGBA at the size the tile shows it (not the 512-wide scaled frame).
TEST_F(Session, ThumbnailsAreTheEngineLookupOfTheScaledFrameAtTheShownSize) {
    Scratch luts;
    writeCube(luts.path + "/warm.cube", 9, warm);
    writeCube(luts.path + "/invert.cube", 17, invert);
    open(luts.path + "/warm.cube");
    ASSERT_EQ(gallery_->getThumbWidth(), 512);
    ASSERT_EQ(gallery_->getThumbHeight(), 288);
    const std::vector<Tile> tiles = tilesOf(*gallery_);
    ASSERT_EQ(tiles.size(), 2u);
    std::vector<std::vector<unsigned char>> pictures;
    for (const Tile& t : tiles) {
        const TextureInfo texture = textureInfo(t.view);
        EXPECT_EQ(texture.internalFormat, GL_RGBA8) << t.caption;
        // A window 1000 wide shows a 512 x 288 frame in tiles of 318 x 179.
        EXPECT_EQ(texture.width, 318) << t.caption;
        EXPECT_EQ(texture.height, 179) << t.caption;
        EXPECT_EQ(t.view->size(), nanogui::Vector2i(318, 179)) << t.caption;
        const int w = texture.width, h = texture.height;
        std::vector<unsigned char> frame(static_cast<size_t>(w) * h * 4);
        resizeImage(gallery_->getThumbnailBytes().data(), frame.data(), 512, 288, w, h, 4);
        std::string blob;
        const Lut lut = Lut::loadFromFile(t.view->getPath(), blob, false, 0);
        std::vector<float> expected(static_cast<size_t>(w) * h * 4);
        applyLutCPUTrilinear(frame.data(), expected.data(), lut.getData(), 0.0f, 1.0f, false, lut.getDimSize(),
                             w * h, 4);
        const std::vector<unsigned char> shown = textureBytes(t.view);
        int off = 0;
        for (size_t i = 0; i < shown.size(); ++i) {
            const float v = std::min(1.0f, std::max(0.0f, expected[i]));
            if (std::abs(int(shown[i]) - int(std::lround(v * 255.0f))) > 1) ++off;
        }
        EXPECT_EQ(off, 0) << t.caption;
        pictures.push_back(shown);
    }
    EXPECT_NE(pictures[0], pictures[1]);  // two LUTs, two pictures
}

// Where the window opens, by the start path.
TEST_F(Session, StartPathChoosesTheLocalFolderOrTheOnlineLibrary) {
    struct Case {
        const char* path;
        bool online;
        const char* folder;
    };
    for (const Case& c : {Case{"", true, ""}, Case{"/nowhere/a/LUTs/warm.CUBE", false, "/nowhere/a/LUTs"},
                          Case{"/nowhere/a/x.3DL", false, "/nowhere/a"}, Case{"Film/Warm", true, "Film"},
                          Case{"Kolvane look", true, ""}}) {
        makeGallery();
        open(c.path);
        EXPECT_EQ(gallery_->isOnlineMode(), c.online) << c.path;
        EXPECT_EQ(gallery_->getLocation()[0], c.folder) << c.path;
        EXPECT_EQ(gallery_->getLocation()[2], "/") << c.path;
        gallery_->finish();
        EXPECT_TRUE(received_.files.empty());
    }
}

TEST_F(Session, SecondStartWhileRunningReturnsAtOnce) {
    open("");
    ASSERT_TRUE(gallery_->isRunning());
    nanogui::Screen* screen = gallery_->getScreen();
    gallery_->start("/x/y.cube", nullptr);  // would block in a modal run if it opened
    EXPECT_EQ(gallery_->getScreen(), screen);
    EXPECT_TRUE(gallery_->isRunning());
    gallery_->finish();
    EXPECT_FALSE(gallery_->isRunning());
}

// Up from a folder picks the folder tile just left; picking a folder, with cancel.
TEST_F(Session, ToolbarUpAndPickFolder) {
    Scratch luts;
    const std::string film = luts.folder("Film");
    luts.folder("Other");
    writeCube(film + "/warm.cube", 5, warm);
    writeCube(luts.path + "/top.cube", 5, identity);
    open(film + "/warm.cube");
    gallery_->goUp();
    EXPECT_EQ(gallery_->getLocation()[0], luts.path);
    EXPECT_EQ(gallery_->getPreviousFolder(), "Film");
    int picked = 0;
    for (const Tile& t : tilesOf(*gallery_))
        if (t.view->isPicked()) {
            ++picked;
            EXPECT_EQ(t.caption, "Film");
        }
    EXPECT_EQ(picked, 1);

    dialogs_.folderAnswer = "";  // cancelled: nothing changes
    gallery_->pickFolder();
    EXPECT_EQ(dialogs_.pickFolderCalls, 1);
    EXPECT_EQ(gallery_->getLocation()[0], luts.path);
    dialogs_.folderAnswer = film + "/";
    gallery_->openOnline();
    EXPECT_TRUE(gallery_->isOnlineMode());
    gallery_->pickFolder();
    EXPECT_FALSE(gallery_->isOnlineMode());
    EXPECT_EQ(gallery_->getLocation(), (std::vector<std::string>{film, "", "/"}));
    ASSERT_EQ(tilesOf(*gallery_).size(), 1u);
}

TEST_F(Session, OnlineUpSteps) {
    struct Case {
        const char* from;
        const char* to;
        const char* previous;
    };
    open("");
    for (const Case& c : {Case{"A/B", "A", "B"}, Case{"A", "", "A"}, Case{"", "", ""}}) {
        const_cast<std::vector<std::string>&>(gallery_->getLocation())[0] = c.from;
        gallery_->goUp();
        EXPECT_EQ(gallery_->getLocation()[0], c.to) << c.from;
        EXPECT_EQ(gallery_->getPreviousFolder(), c.previous) << c.from;
    }
}

TEST_F(Session, FavouriteFolder) {
    Scratch luts;
    const std::string film = luts.folder("Film");
    writeCube(film + "/a.cube", 5, warm);
    const std::string hint =
        "To set favorite folder, please navigate to the folder first, and then shift-click favorite button.";
    open("");
    gallery_->openFavorite();  // nothing stored
    ASSERT_EQ(dialogs_.boxes.size(), 1u);
    EXPECT_EQ(dialogs_.boxes[0], "Notification|" + hint);
    gallery_->setFavorite();  // online: nothing stored
    EXPECT_EQ(dialogs_.boxes.back(), "Changed|" + hint);
    EXPECT_EQ(getMarkerFolder(), "");

    gallery_->openPresets(film);
    gallery_->setFavorite();
    EXPECT_EQ(dialogs_.boxes.back(), "Changed|Favorite path changed to: " + film + "/");
    EXPECT_EQ(getMarkerFolder(), film + "/");

    // A new window reads the stored value and opens it without its trailing separator.
    gallery_->finish();
    makeGallery();
    open("");
    gallery_->openFavorite();
    EXPECT_FALSE(gallery_->isOnlineMode());
    EXPECT_EQ(gallery_->getLocation()[0], film);
    ASSERT_EQ(tilesOf(*gallery_).size(), 1u);
}

// Tiles the test makes itself, to hand to the tile action.
nanogui::LutImageView* makeTile(LutGallery& gallery, const std::string& key, int mode) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const unsigned char pixel[4] = {1, 2, 3, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    auto* holder = new toolkit::Widget(gallery.getWindow());
    return new nanogui::LutImageView(holder, texture, key, mode, false);
}

TEST_F(Session, OnlineFolderTilesFollowTheirUpSteps) {
    struct Case {
        const char* shown;
        const char* key;
        const char* folder;
        const char* previous;
    };
    open("");
    for (const Case& c : {Case{"", "Film/:Film", "Film", "Film"}, Case{"A/B", "Up:A/B/../", "A", "B"},
                          Case{"A", "Up:A/../", "", "A"}, Case{"A/B", "Up:A/B/../../", "", "A"},
                          Case{"X", "Odd:A/..", "A/..", "Od"}, Case{"X", "no colon", "X", "keep"}}) {
        auto& location = const_cast<std::vector<std::string>&>(gallery_->getLocation());
        location[0] = c.shown;
        gallery_->tileSelected("keep");
        const_cast<std::string&>(gallery_->getPreviousFolder()) = "keep";
        gallery_->tileActivated(makeTile(*gallery_, c.key, 2));
        EXPECT_EQ(gallery_->getLocation()[0], c.folder) << c.key;
        EXPECT_EQ(gallery_->getPreviousFolder(), c.previous) << c.key;
    }
}

TEST_F(Session, LocalTilesEnterFoldersAndHandLutsToTheEffect) {
    Scratch luts;
    const std::string film = luts.folder("Film");
    writeCube(film + "/in.cube", 5, invert);
    writeCube(luts.path + "/top.cube", 5, identity);
    open(luts.path + "/top.cube");
    gallery_->tileSelected(luts.path + "/top.cube");
    gallery_->tileActivated(makeTile(*gallery_, film, 2));
    EXPECT_EQ(gallery_->getLocation()[0], film);
    EXPECT_EQ(gallery_->getPreviousFolder(), "Film");
    EXPECT_EQ(gallery_->getSelection(), "");
    ASSERT_EQ(tilesOf(*gallery_).size(), 1u);
    gallery_->tileActivated(makeTile(*gallery_, film + "/in.cube", 0));
    EXPECT_EQ(received_.files, (std::vector<std::string>{film + "/in.cube"}));
    gallery_->finish();  // nothing picked: nothing more
    EXPECT_EQ(received_.files.size(), 1u);
}

// Clicks as the window system delivers them, in the middle of a tile.
// One time stamp serves every tile of the process: a test's first click waits until an earlier
// test's last click is out of the double-click interval.
void waitOutDoubleClick() { std::this_thread::sleep_for(std::chrono::milliseconds(900)); }

void clickTile(LutGallery& gallery, nanogui::LutImageView* tile) {
    nanogui::Screen* screen = gallery.getScreen();
    const nanogui::Vector2i p = tile->absolutePosition() + tile->size() / 2;
    screen->cursorPosCallbackEvent(p.x() + 1, p.y() + 2);  // the toolkit shifts the cursor by (-1, -2)
    screen->mouseButtonCallbackEvent(GLFW_MOUSE_BUTTON_1, GLFW_PRESS, 0);
    screen->mouseButtonCallbackEvent(GLFW_MOUSE_BUTTON_1, GLFW_RELEASE, 0);
}

TEST_F(Session, PickedTileIsDeliveredWhenTheWindowCloses) {
    Scratch luts;
    writeCube(luts.path + "/a.cube", 5, identity);
    writeCube(luts.path + "/b.cube", 5, invert);
    open(luts.path + "/a.cube");
    toolkit::drawall();
    waitOutDoubleClick();
    for (const Tile& t : tilesOf(*gallery_))
        if (t.caption == "b.cube") clickTile(*gallery_, t.view);
    EXPECT_EQ(gallery_->getSelection(), luts.path + "/b.cube");
    EXPECT_TRUE(received_.files.empty());  // one click only picks
    gallery_->finish();
    EXPECT_EQ(received_.files, (std::vector<std::string>{luts.path + "/b.cube"}));
}

// A double-click that starts on the tile made picked (the current LUT) applies it during the run
// and leaves it picked, so it is delivered a second time when the window closes.
TEST_F(Session, DoubleClickOnThePickedTileDeliversTwice) {
    Scratch luts;
    writeCube(luts.path + "/a.cube", 5, identity);
    writeCube(luts.path + "/b.cube", 5, invert);
    open(luts.path + "/a.cube");
    toolkit::drawall();
    waitOutDoubleClick();
    nanogui::LutImageView* current = nullptr;
    for (const Tile& t : tilesOf(*gallery_))
        if (t.caption == "a.cube") current = t.view;
    ASSERT_NE(current, nullptr);
    ASSERT_TRUE(current->isPicked());
    clickTile(*gallery_, current);  // unpicks (the pick follows the clicks)
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    clickTile(*gallery_, current);  // picks again, then the double-click applies
    EXPECT_EQ(received_.files, (std::vector<std::string>{luts.path + "/a.cube"}));
    gallery_->finish();
    EXPECT_EQ(received_.files, (std::vector<std::string>{luts.path + "/a.cube", luts.path + "/a.cube"}));
}

TEST_F(Session, StopReleasesTheFrameAndALaterGridDoesNothing) {
    Scratch luts;
    writeCube(luts.path + "/a.cube", 5, identity);
    const std::string other = luts.folder("Other");
    writeCube(other + "/b.cube", 5, identity);
    open(luts.path + "/a.cube");
    gallery_->stop();
    EXPECT_TRUE(gallery_->getThumbnailBytes().empty());
    EXPECT_TRUE(gallery_->getFolderTile().empty());
    EXPECT_TRUE(toolkit::drawall() == false);  // asked to close: the run would end now
    gallery_->tileActivated(makeTile(*gallery_, other, 2));  // a click queued behind the stop
    EXPECT_EQ(gallery_->getLocation()[0], other);
    gallery_->finish();
    EXPECT_FALSE(gallery_->isRunning());
}

// The effect's file and step buttons do nothing while the window runs.
TEST_F(Session, ChooseAndStepButtonsDoNothingWhileTheWindowRuns) {
    Scratch luts;
    writeCube(luts.path + "/a.cube", 5, identity);
    writeCube(luts.path + "/b.cube", 5, invert);
    PluginData data;
    data.lutName = new char[64];
    std::snprintf(data.lutName, 64, "%s", (luts.path + "/a.cube").c_str());
    data.lutNameLength = static_cast<int32_t>(std::strlen(data.lutName));
    data.gallery = gallery_.release();
    ASSERT_TRUE(data.gallery->open(luts.path + "/a.cube"));
    ASSERT_TRUE(lutManagerRunning(&data));
    PF_OutData out{};
    EXPECT_EQ(openLutFile(&data, nullptr, &out), PF_Err_NONE);
    EXPECT_EQ(dialogs_.openDialogCalls, 0);
    EXPECT_EQ(nextPrevLutFile(&data, nullptr, &out, true), PF_Err_NONE);
    EXPECT_EQ(nextPrevLutFile(&data, nullptr, &out, false), PF_Err_NONE);
    EXPECT_EQ(std::string(data.lutName), luts.path + "/a.cube");
    EXPECT_EQ(out.out_flags, 0);
    data.gallery->finish();
    EXPECT_FALSE(lutManagerRunning(&data));
    // Setdown releases the window object with the record.
}


// ---- drawing: what is shown, and only when something changed ---------------------------------

double red(double, int c) { return c == 0 ? 1.0 : 0.0; }

// A folder of count LUTs that colour every pixel red: tiles that cannot be mistaken for the window.
std::string redFolder(const Scratch& luts, int count) {
    for (int i = 0; i < count; ++i) writeCube(luts.path + "/red" + std::to_string(10 + i) + ".cube", 5, red);
    return luts.path;
}

toolkit::VScrollPanel* scrollPanelOf(LutGallery& gallery) {
    return dynamic_cast<toolkit::VScrollPanel*>(gallery.getWindow()->childAt(1));
}

// Turns of the window's run (wait for events, draw what changed) until the window is drawn no more.
void runTurnsUntilStill(LutGallery& gallery) {
    for (int still = 0, turns = 0; still < 3 && turns < 200; ++turns) {
        guitest::pumpEvents(50);
        const bool drew = static_cast<toolkit::Screen*>(gallery.getScreen())->needsDraw();
        toolkit::drawChanged();
        still = drew ? 0 : still + 1;
    }
}

// Scrolled with the wheel (real X input), the grid's tiles slide under the toolbar: what the X
// server shows of the toolbar stays as it was, and the tile row cut by the panel's top edge shows
// only below it.
TEST_F(Session, AScrolledGridLeavesTheToolbarUntouched) {
    Scratch luts;
    open(redFolder(luts, 30) + "/red10.cube");  // the first tile is picked: its white frame too
    GLFWwindow* window = gallery_->getScreen()->glfwWindow();
    toolkit::VScrollPanel* panel = scrollPanelOf(*gallery_);
    ASSERT_NE(panel, nullptr);
    runTurnsUntilStill(*gallery_);
    const int panelTop = panel->absolutePosition().y();
    ASSERT_GT(panelTop, 20);
    const guitest::ShownPixels before = guitest::shownPixels(window);

    ASSERT_EQ(guitest::xdotool(window, "mousemove --window %W 500 400 click --repeat 3 --delay 30 5"), 0);
    runTurnsUntilStill(*gallery_);
    ASSERT_GT(panel->scroll(), 0.0f) << "the wheel did not reach the grid";
    const nanogui::LutImageView* first = tilesOf(*gallery_).at(0).view;
    ASSERT_LT(first->absolutePosition().y(), panelTop) << "no tile reaches under the toolbar";
    ASSERT_GT(first->absolutePosition().y() + first->height(), panelTop + 10);

    const guitest::ShownPixels after = guitest::shownPixels(window);
    int changed = 0;
    for (int y = 0; y < panelTop; ++y)
        for (int x = 0; x < after.width; ++x) changed += after.at(x, y) != before.at(x, y) ? 1 : 0;
    EXPECT_EQ(changed, 0) << "toolbar pixels drawn over";
    // The cut row shows below the edge, in the tile's own colour.
    const int middle = first->absolutePosition().x() + first->width() / 2;
    EXPECT_EQ(after.at(middle, panelTop + 8) & 0xFFFFFFu, 0xFF0000u);
}

// A window nobody touches is not drawn again while its run waits; closing it still ends the run
// within a turn, with no event to wake the wait.
TEST_F(Session, AnUntouchedWindowIsNotDrawnWhileItRuns) {
    struct Probe : toolkit::Widget {
        using toolkit::Widget::Widget;
        void draw(NVGcontext*) override { ++draws; }
        std::atomic<int> draws{0};
    };
    Scratch luts;
    open(redFolder(luts, 6) + "/red10.cube");
    auto* probe = new Probe(gallery_->getWindow());
    runTurnsUntilStill(*gallery_);
    probe->draws = 0;

    GLFWwindow* window = gallery_->getScreen()->glfwWindow();
    std::atomic<bool> ended{false};
    bool woken = false;
    std::thread user([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        glfwSetWindowShouldClose(window, GLFW_TRUE);
        for (int i = 0; i < 300 && !ended; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!ended) {
            woken = true;
            glfwPostEmptyEvent();
        }
    });
    gallery_->runModal();
    ended = true;
    user.join();
    EXPECT_LE(probe->draws, 1);
    EXPECT_FALSE(woken) << "the run waited for an event to notice the close";
}

// A wider window makes the tiles it shows sharper (their pictures made again at the new size, at
// most the scaled frame's); tiles out of view keep theirs until they are shown.
TEST_F(Session, AWiderWindowRemakesTheTilesItShows) {
    Scratch luts;
    open(redFolder(luts, 30) + "/red10.cube");
    GLFWwindow* window = gallery_->getScreen()->glfwWindow();
    runTurnsUntilStill(*gallery_);
    const std::vector<Tile> tiles = tilesOf(*gallery_);
    ASSERT_EQ(textureInfo(tiles[0].view).width, 318);

    glfwSetWindowSize(window, 1600, 700);
    runTurnsUntilStill(*gallery_);
    int width = 0, height = 0;
    glfwGetWindowSize(window, &width, &height);
    ASSERT_EQ(width, 1600);
    EXPECT_EQ(tiles[0].view->size(), nanogui::Vector2i(518, 291));
    const TextureInfo sharp = textureInfo(tiles[0].view);
    EXPECT_EQ(sharp.width, 512);
    EXPECT_EQ(sharp.height, 288);
    const std::vector<unsigned char> pixels = textureBytes(tiles[0].view);
    EXPECT_EQ(std::vector<unsigned char>(pixels.begin(), pixels.begin() + 4), (std::vector<unsigned char>{255, 0, 0, 255}));
    EXPECT_EQ(textureInfo(tiles[29].view).width, 318);  // the last row is out of view
}

// ---- the grid's textures within their budget ------------------------------------------------

double blue(double, int c) { return c == 2 ? 1.0 : 0.0; }

// What the textures of all tiles of the grid hold, by OpenGL's own figures.
size_t textureBytesOf(const std::vector<Tile>& tiles) {
    size_t bytes = 0;
    for (const Tile& t : tiles) {
        const TextureInfo info = textureInfo(t.view);
        bytes += static_cast<size_t>(info.width) * info.height * 4;
    }
    return bytes;
}

// The red of the middle texel of the tile's texture: 255 from a red LUT, 0 from a blue one.
int middleRed(nanogui::LutImageView* tile) {
    const TextureInfo info = textureInfo(tile);
    const std::vector<unsigned char> pixels = textureBytes(tile);
    return pixels.at((static_cast<size_t>(info.height / 2) * info.width + info.width / 2) * 4);
}

// Shows every row of the grid in turn, drawing each.
void scrollThrough(LutGallery& gallery) {
    toolkit::VScrollPanel* panel = scrollPanelOf(gallery);
    for (int step = 0; step <= 20; ++step) {
        panel->setScroll(step / 20.0f);
        toolkit::drawall();
    }
}

// Screens of these sessions have the pixel ratio of a high-density display.
class RatioTwoSession : public Session {
protected:
    void open(const std::string& path) {
        Session::open(path);
        ASSERT_EQ(gallery_->getScreen()->pixelRatio(), 2.0f) << "the desktop's scaling factor was not read";
    }
    guitest::PixelRatioTwo ratio_;
};

// At ratio 2 a square frame's tiles would each take 512 x 512 texels: a few hundred entries (folders
// count as well) share the budget instead, and stay within it while every row is shown. The grid
// is laid out as for the full-size image all the same.
TEST_F(RatioTwoSession, AllTileTexturesStayWithinTheBudget) {
    std::vector<unsigned char> square(64 * 64 * 4, 200);
    gallery_->updateImage(square.data(), 64, 64, 4, 4);
    Scratch luts;
    for (int i = 0; i < 262; ++i) luts.folder("folder" + std::to_string(1000 + i));
    redFolder(luts, 10);
    open(luts.path + "/red10.cube");
    ASSERT_EQ(gallery_->getThumbWidth(), 512);
    ASSERT_EQ(gallery_->getThumbHeight(), 512);
    const std::vector<Tile> tiles = tilesOf(*gallery_);
    ASSERT_EQ(tiles.size(), 272u);
    const size_t budget = size_t(256) << 20;
    EXPECT_LE(textureBytesOf(tiles), budget);
    EXPECT_GT(textureBytesOf(tiles), budget / 10 * 9) << "the textures are smaller than the budget needs";
    const nanogui::Vector2i full = toolkit::tileSize(gallery_->getScreen()->width(), nanogui::Vector2i(512, 512));
    for (const Tile& t : tiles) {
        EXPECT_EQ(t.view->size(), full) << t.caption;
        EXPECT_EQ(t.view->imageSize(), nanogui::Vector2i(512, 512)) << t.caption;
    }
    EXPECT_EQ(middleRed(tiles.back().view), 255);

    scrollThrough(*gallery_);
    EXPECT_LE(textureBytesOf(tiles), budget);
}

// At ratio 2 a 16:9 frame's tiles are made at the scaled frame's size already: shown, each keeps its
// texture (a tile made again would show the LUT's new colours).
TEST_F(RatioTwoSession, TilesAtTheScaledFramesSizeAreNeverMadeAgain) {
    Scratch luts;
    open(redFolder(luts, 30) + "/red10.cube");
    const std::vector<Tile> tiles = tilesOf(*gallery_);
    ASSERT_EQ(tiles.size(), 30u);
    std::vector<GLuint> names;
    for (const Tile& t : tiles) {
        names.push_back(t.view->texture());
        EXPECT_EQ(textureInfo(t.view).width, 512);
    }
    for (int i = 0; i < 30; ++i) writeCube(luts.path + "/red" + std::to_string(10 + i) + ".cube", 5, blue);

    scrollThrough(*gallery_);
    runTurnsUntilStill(*gallery_);
    for (size_t i = 0; i < tiles.size(); ++i) {
        EXPECT_EQ(tiles[i].view->texture(), names[i]) << tiles[i].caption;
        EXPECT_EQ(middleRed(tiles[i].view), 255) << tiles[i].caption;
    }
}

// In a window a little wider than makes the tiles 512 wide, the tiles made again at the scaled
// frame's size keep that texture at every later drawing.
TEST_F(Session, TilesAtTheScaledFramesSizeInAWideWindowAreMadeOnce) {
    Scratch luts;
    open(redFolder(luts, 30) + "/red10.cube");
    GLFWwindow* window = gallery_->getScreen()->glfwWindow();
    runTurnsUntilStill(*gallery_);
    glfwSetWindowSize(window, 1780, 700);
    for (int i = 0; i < 100 && gallery_->getScreen()->width() != 1780; ++i) guitest::pumpEvents(10);
    ASSERT_EQ(gallery_->getScreen()->width(), 1780);
    toolkit::drawall();

    const std::vector<Tile> tiles = tilesOf(*gallery_);
    std::vector<std::pair<nanogui::LutImageView*, GLuint>> remade;
    for (const Tile& t : tiles)
        if (textureInfo(t.view).width == 512) remade.emplace_back(t.view, t.view->texture());
    ASSERT_GE(remade.size(), 3u);
    for (int i = 0; i < 30; ++i) writeCube(luts.path + "/red" + std::to_string(10 + i) + ".cube", 5, blue);

    for (int i = 0; i < 3; ++i) toolkit::drawall();
    runTurnsUntilStill(*gallery_);
    for (const auto& [tile, name] : remade) {
        EXPECT_EQ(tile->texture(), name) << tile->getPath();
        EXPECT_EQ(middleRed(tile), 255) << tile->getPath();
    }
}

// ---- the online library (the loopback service) ----------------------------------------------

class OnlineSession : public Session {
protected:
    static void SetUpTestSuite() { service_ = new onlinetest::LibraryService(); }
    static void TearDownTestSuite() {
        delete service_;
        service_ = nullptr;
    }
    static onlinetest::LibraryService* service_;
};
onlinetest::LibraryService* OnlineSession::service_ = nullptr;

TEST_F(OnlineSession, RootGridKeysModesCaptionsAndPictures) {
    open("");
    const std::vector<Tile> tiles = tilesOf(*gallery_);
    struct Expected {
        const char* key;
        int mode;
        const char* caption;
    };
    const std::vector<Expected> expected{{"My Looks:My Looks", 2, "My Look"},
                                         {"Shop:https://127.0.0.1/shop", -2, "Shop"},
                                         {"Root One:1", 1, "Root One"},
                                         {"Kodak:Film Looks/Kodak", 2, "Koda"},
                                         {"Root Two:2", 1, "Root Two"},
                                         {"Root Three:3", 1, "Root Three"}};
    ASSERT_EQ(tiles.size(), expected.size());
    // Every picture at the size the tiles show: the folder tile brought down to it.
    const int w = 318, h = 179;
    std::vector<unsigned char> folderPicture(static_cast<size_t>(w) * h * 4);
    resizePicture(gallery_->getFolderTile().data(), folderPicture.data(), gallery_->getThumbWidth(),
                  gallery_->getThumbHeight(), w, h);
    for (size_t i = 0; i < tiles.size(); ++i) {
        EXPECT_EQ(tiles[i].view->getPath(), expected[i].key);
        EXPECT_EQ(tiles[i].view->getMode(), expected[i].mode);
        EXPECT_EQ(tiles[i].caption, expected[i].caption);
        EXPECT_FALSE(tiles[i].view->isPicked());
        ASSERT_EQ(textureInfo(tiles[i].view).width, w);
        ASSERT_EQ(textureInfo(tiles[i].view).height, h);
        const std::vector<unsigned char> pixels = textureBytes(tiles[i].view);
        const unsigned char* middle = &pixels[(static_cast<size_t>(h / 2) * w + w / 2) * 4];
        if (expected[i].mode == 1) {
            // A one-colour LUT colours every pixel of the frame alike.
            const onlinetest::Rgb8 c = onlinetest::lutColour(std::stoi(std::string(expected[i].key).substr(
                std::string(expected[i].key).rfind(':') + 1)));
            EXPECT_NEAR(middle[0], c.r, 1);
            EXPECT_NEAR(middle[1], c.g, 1);
            EXPECT_NEAR(middle[2], c.b, 1);
            EXPECT_NEAR(pixels[0], c.r, 1);
        } else if (i == 0 || i == 3) {
            // The folder's icon (a 4 x 3 PNG) in the middle of a transparent tile.
            EXPECT_EQ(std::vector<unsigned char>(middle, middle + 4), (std::vector<unsigned char>{200, 40, 10, 255}));
            EXPECT_EQ(pixels[3], 0);
        } else {
            // No icon: the plain folder picture.
            EXPECT_EQ(pixels, folderPicture);
        }
    }
}

// A folder entry with an empty name has no last character to drop: its caption is its whole key.
TEST_F(OnlineSession, FolderWithoutANameIsCaptionedByItsWholeKey) {
    open("Nameless/x");
    EXPECT_EQ(gallery_->getLocation()[0], "Nameless");
    const std::vector<Tile> tiles = tilesOf(*gallery_);
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_EQ(tiles[0].view->getPath(), ":Film");
    EXPECT_EQ(tiles[0].view->getMode(), 2);
    EXPECT_EQ(tiles[0].caption, ":Film");
}

TEST_F(OnlineSession, OnlineTitlePicksItsTileAndClosingDeliversThePickedLut) {
    open("My Looks/Warm");
    EXPECT_TRUE(gallery_->isOnlineMode());
    EXPECT_EQ(gallery_->getLocation()[0], "My Looks");
    int picked = 0;
    for (const Tile& t : tilesOf(*gallery_))
        if (t.view->isPicked()) {
            ++picked;
            EXPECT_EQ(t.view->getPath(), "Warm:10");
        }
    EXPECT_EQ(picked, 1);
    gallery_->tileSelected("Co:ol:11");  // the name may hold ':'; the id follows the last one
    gallery_->finish();
    ASSERT_EQ(received_.online.size(), 1u);
    EXPECT_EQ(received_.online[0].title, "My Looks/Co:ol");
    EXPECT_EQ(received_.online[0].lut.getDimSize(), 2);
    const std::string preset = "PRESET-11";
    EXPECT_EQ(std::string(received_.online[0].preset.begin(), received_.online[0].preset.begin() + preset.size()),
              preset);
}

TEST_F(OnlineSession, OnlineLutTilesAndLinks) {
    open("");
    auto& location = const_cast<std::vector<std::string>&>(gallery_->getLocation());
    location[0] = "Film/Kodak";
    gallery_->tileActivated(makeTile(*gallery_, "Warm:Cool:10", 1));
    ASSERT_EQ(received_.online.size(), 1u);
    EXPECT_EQ(received_.online[0].title, "Film/Kodak/Warm:Cool");
    const onlinetest::Rgb8 c = onlinetest::lutColour(10);
    EXPECT_NEAR(received_.online[0].lut.getData()[0] * 255.0f, c.r, 1.0f);
    location[0] = "";
    gallery_->tileActivated(makeTile(*gallery_, "Neutral:12x", 1));
    ASSERT_EQ(received_.online.size(), 2u);
    EXPECT_EQ(received_.online[1].title, "Neutral");
    for (const char* key : {"Warm:", "Warm:abc", "no colon", "Big:99999999999"})
        gallery_->tileActivated(makeTile(*gallery_, key, 1));
    EXPECT_EQ(received_.online.size(), 2u);
    EXPECT_TRUE(gallery_->isRunning());

    // A link opens "http:" and what follows the key's last ':' in the browser.
    Scratch bin;
    const std::string record = bin.path + "/record.txt";
    std::ofstream(bin.path + "/xdg-open") << "#!/bin/sh\nprintf '%s' \"$1\" > '" << record << ".part'\nmv '"
                                          << record << ".part' '" << record << "'\n";
    ::chmod((bin.path + "/xdg-open").c_str(), 0700);
    const std::string oldPath = std::getenv("PATH");
    ::setenv("PATH", (bin.path + ":/usr/bin:/bin").c_str(), 1);
    gallery_->tileActivated(makeTile(*gallery_, "Shop:https://127.0.0.1/shop?a=1&b=2", -2));
    ::setenv("PATH", oldPath.c_str(), 1);
    std::string opened;
    for (int i = 0; i < 300 && opened.empty(); ++i) {
        std::ifstream in(record);
        std::getline(in, opened);
        if (opened.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(opened, "http://127.0.0.1/shop?a=1&b=2");
    EXPECT_EQ(gallery_->getLocation()[0], "");
}

// Tiles made again while the window is drawn take only what is at hand: with the downloads gone
// from the cache, a wider window sends no request; the LUT and icon tiles keep their textures, and
// a tile whose LUT is still kept is made sharper from it.
TEST_F(OnlineSession, TilesMadeAgainWhileDrawingSendNoRequest) {
    open("");
    runTurnsUntilStill(*gallery_);
    const std::vector<Tile> tiles = tilesOf(*gallery_);
    ASSERT_EQ(tiles.size(), 6u);
    emptyDownloadCaches();
    ASSERT_FALSE(gallery_->getApi()->cachedLut(1));
    ASSERT_EQ(gallery_->getApi()->downloadLut(2).getDimSize(), 2);  // "Root Two" is kept again
    const size_t before = service_->requests().size();

    glfwSetWindowSize(gallery_->getScreen()->glfwWindow(), 1600, 700);
    runTurnsUntilStill(*gallery_);
    ASSERT_EQ(gallery_->getScreen()->width(), 1600);
    EXPECT_EQ(service_->requests().size(), before);
    for (const Tile& t : tiles) {
        ASSERT_EQ(t.view->size().x(), 518) << t.caption;
        EXPECT_EQ(textureInfo(t.view).width, t.caption == "Root Two" ? 512 : 318) << t.caption;
    }
}

// ---- the login form ---------------------------------------------------------------------------

template <typename T>
void collect(nanogui::Widget* w, std::vector<T*>& out) {
    if (auto* t = dynamic_cast<T*>(w)) out.push_back(t);
    for (nanogui::Widget* child : w->children()) collect(child, out);
}

struct Form {
    std::vector<nanogui::TextBox*> boxes;
    std::vector<nanogui::Button*> buttons;
    std::vector<nanogui::Label*> labels;
};

Form formOf(LutGallery& gallery) {
    Form f;
    nanogui::Window* window = gallery.getWindow();
    for (int i = 1; i < window->childCount(); ++i) {
        collect(window->childAt(i), f.boxes);
        collect(window->childAt(i), f.buttons);
        collect(window->childAt(i), f.labels);
    }
    return f;
}

std::string toolbarAccount(LutGallery& gallery) {
    std::vector<nanogui::Label*> labels;
    collect(gallery.getWindow()->childAt(0), labels);
    return labels.empty() ? "" : labels.back()->caption();
}

// The form's whole road in one process: the remembered attempt lives as long as the process.
TEST_F(OnlineSession, LoginFormAttemptsSuccessAndExit) {
    open("");
    gallery_->loginForm();
    Form f = formOf(*gallery_);
    ASSERT_EQ(f.boxes.size(), 2u);
    ASSERT_EQ(f.buttons.size(), 1u);
    EXPECT_EQ(f.buttons[0]->caption(), "Login");
    EXPECT_FALSE(dynamic_cast<toolkit::TextBox*>(f.boxes[0])->masked());
    EXPECT_TRUE(dynamic_cast<toolkit::TextBox*>(f.boxes[1])->masked());
    nanogui::Label* error = f.labels.back();
    EXPECT_EQ(error->fontSize(), 21);
    const size_t logins = service_->count("/lutlogin.php");

    // The first press with both boxes empty matches the initial failed attempt: nothing is sent.
    f.buttons[0]->callback()();
    EXPECT_EQ(error->caption(), "Error message: Incorrect E-Mail or Password");
    EXPECT_EQ(service_->count("/lutlogin.php"), logins);

    f.boxes[0]->setValue("ann@example.com");
    f.boxes[1]->setValue("wrong");
    f.buttons[0]->callback()();
    EXPECT_EQ(error->caption(), "Error: Incorrect Password!");
    EXPECT_EQ(service_->count("/lutlogin.php"), logins + 1);
    f.buttons[0]->callback()();  // the same failing input is not sent again
    EXPECT_EQ(error->caption(), "Error: Incorrect Password!");
    EXPECT_EQ(service_->count("/lutlogin.php"), logins + 1);

    // The remembered attempt outlives the window.
    gallery_->finish();
    makeGallery();
    open("");
    gallery_->loginForm();
    f = formOf(*gallery_);
    f.boxes[0]->setValue("ann@example.com");
    f.boxes[1]->setValue("wrong");
    f.buttons[0]->callback()();
    EXPECT_EQ(service_->count("/lutlogin.php"), logins + 1);

    f.boxes[1]->setValue("pa ss&#+=");
    f.buttons[0]->callback()();
    EXPECT_EQ(service_->count("/lutlogin.php"), logins + 2);
    EXPECT_EQ(getLoginPassword(), (std::vector<std::string>{"ann@example.com", "pa ss&#+="}));
    EXPECT_EQ(toolbarAccount(*gallery_), "E-mail: ann@example.com");
    f = formOf(*gallery_);
    ASSERT_EQ(f.buttons.size(), 1u);
    EXPECT_EQ(f.buttons[0]->caption(), "Exit");
    EXPECT_TRUE(f.boxes.empty());
    EXPECT_EQ(f.labels[0]->caption(), "E-Mail: ann@example.com");

    f.buttons[0]->callback()();  // Exit: guest, the saved login forgotten, the form again
    EXPECT_EQ(getLoginPassword(), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(toolbarAccount(*gallery_), "E-mail: Guest");
    f = formOf(*gallery_);
    EXPECT_EQ(f.boxes.size(), 2u);
    EXPECT_EQ(service_->count("/lutlogin.php"), logins + 2);

    // Code 0 counts as success: saved, and the rebuilt panel signs in with it once more.
    f.boxes[0]->setValue("zero@test");
    f.boxes[1]->setValue("x");
    f.buttons[0]->callback()();
    EXPECT_EQ(getLoginPassword(), (std::vector<std::string>{"zero@test", "x"}));
    EXPECT_EQ(service_->count("/lutlogin.php"), logins + 4);
    EXPECT_EQ(formOf(*gallery_).boxes.size(), 2u);
}

// Where the result line's text lies when the label draws it, wrapped at the label's width when it
// has one (as the label draws it).
struct TextBox {
    float x0, y0, x1, y1;
};
TextBox textBoundsOf(nanogui::Screen& screen, nanogui::Label& label) {
    NVGcontext* ctx = screen.nvgContext();
    const nanogui::Vector2i at = label.absolutePosition();
    float b[4] = {0, 0, 0, 0};
    nvgFontFace(ctx, label.font().c_str());
    nvgFontSize(ctx, label.fontSize());
    nvgTextAlign(ctx, NVG_ALIGN_LEFT | NVG_ALIGN_TOP);
    if (label.fixedWidth() > 0)
        nvgTextBoxBounds(ctx, at.x(), at.y(), label.fixedWidth(), label.caption().c_str(), nullptr, b);
    else
        nvgTextBounds(ctx, at.x(), at.y(), label.caption().c_str(), nullptr, b);
    return {b[0], b[1], b[2], b[3]};
}

// The result line shows its text whole: its lines lie inside the label, and nothing of the label
// is cut by the row, the panel or the window. A glyph's bearing may reach a pixel past the text's
// origin.
void expectShownWhole(LutGallery& gallery, nanogui::Label& label) {
    for (int i = 0; i < 2; ++i) toolkit::drawall();
    const nanogui::Vector2i at = label.absolutePosition();
    const TextBox text = textBoundsOf(*gallery.getScreen(), label);
    EXPECT_GE(text.x0, at.x() - 1.0f);
    EXPECT_LE(text.x1, at.x() + label.width() + 1.0f);
    EXPECT_GE(text.y0, at.y() - 1.0f);
    EXPECT_LE(text.y1, at.y() + label.height() + 1.0f);
    const toolkit::Rect shown = toolkit::visibleRect(label);
    EXPECT_EQ(shown.x0, at.x());
    EXPECT_EQ(shown.y0, at.y());
    EXPECT_EQ(shown.width(), label.width());
    EXPECT_EQ(shown.height(), label.height());
}

// Every result text shows whole (the longest is wider than the row), also when a new form repeats
// the remembered failure without a request.
TEST_F(OnlineSession, LoginResultTextsShowWhole) {
    struct Case {
        const char* email;
        const char* text;
    };
    open("");
    gallery_->loginForm();
    const auto press = [this](const char* email) {
        Form f = formOf(*gallery_);
        f.boxes.at(0)->setValue(email);
        f.boxes.at(1)->setValue("secret");
        f.buttons.at(0)->callback()();
        return f.labels.back();
    };
    for (const Case& c : {Case{"dash@test", "Error message: Incorrect E-Mail or Password"},
                          Case{"minus1@test", "Error: Incorrect Password!"},
                          Case{"minus3@test", "Too many login attempts. Please try again in 30 minutes."}}) {
        SCOPED_TRACE(c.email);
        nanogui::Label* error = press(c.email);
        ASSERT_EQ(error->caption(), c.text);
        expectShownWhole(*gallery_, *error);
    }
    const size_t logins = service_->count("/lutlogin.php");
    gallery_->loginForm();
    nanogui::Label* repeated = press("minus3@test");
    EXPECT_EQ(service_->count("/lutlogin.php"), logins);
    ASSERT_EQ(repeated->caption(), "Too many login attempts. Please try again in 30 minutes.");
    expectShownWhole(*gallery_, *repeated);
}

// A saved login signs the new window's client in before the listing and the panel.
TEST_F(OnlineSession, SavedLoginSignsInWithoutTyping) {
    saveLoginPassword("bob@example.com", "hunter2");
    makeGallery();
    open("");
    EXPECT_EQ(toolbarAccount(*gallery_), "Email: bob@example.com");
    gallery_->loginForm();
    Form f = formOf(*gallery_);
    ASSERT_EQ(f.buttons.size(), 1u);
    EXPECT_EQ(f.buttons[0]->caption(), "Exit");
}

// LUT titles that are paths or local file names get no tile; folders and links keep theirs.
TEST_F(OnlineSession, GridLeavesOutLutTitlesThatAreNoPlainNames) {
    open("Separators/Alpha");
    std::vector<std::string> keys;
    for (const Tile& t : tilesOf(*gallery_)) keys.push_back(t.view->getPath());
    EXPECT_EQ(keys, (std::vector<std::string>{"Alpha:83", "Omega:93", "Kept/:Separators/Kept",
                                              "Web/Link:https://127.0.0.1/l"}));
}

// A password with the characters that mark up the preferences file, typed into the form: saved,
// read back whole, and good for the next window's sign-in.
TEST_F(OnlineSession, LoginFormPasswordWithMarkupCharactersSurvivesTheSave) {
    const std::string password = "p<w>x&\"q\"'";
    open("");
    gallery_->loginForm();
    Form f = formOf(*gallery_);
    ASSERT_EQ(f.boxes.size(), 2u);
    f.boxes[0]->setValue("carol@example.com");
    f.boxes[1]->setValue(password);
    f.buttons[0]->callback()();
    EXPECT_EQ(getLoginPassword(), (std::vector<std::string>{"carol@example.com", password}));
    gallery_->finish();

    makeGallery();
    const size_t logins = service_->count("/lutlogin.php");
    open("");
    EXPECT_EQ(toolbarAccount(*gallery_), "Email: carol@example.com");
    EXPECT_EQ(service_->count("/lutlogin.php"), logins + 1);
}

}  // namespace
