#pragma once
// Real windows for the toolkit tests: a private Xvfb server (started on a free display, stopped at
// the end), the toolkit initialised once, and a test screen whose frames can be read back.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nanogui/opengl.h>

#include "gallery/toolkit/screen.h"
#include "tests/support/temp_dir.h"

namespace guitest {

// A screen on a system window of the given size with the OpenGL 4.1 core context the LUT
// Manager asks for. drawAll keeps the frame it drew (read before the buffers are swapped).
class TestScreen : public toolkit::Screen {
public:
    TestScreen(int width, int height);

    void drawAll() override;
    // Shows the screen, then lays it out and draws it twice: a window takes its size from the
    // system window while it is drawn (after its parent has clipped it to its old size), so the
    // second layout sees the sizes the user sees.
    void settle();

    int drawCount() const { return mDrawCount; }
    // Runs inside each drawAll, before the widgets are drawn (it may throw).
    std::function<void()> onDraw;
    // The last frame's pixel at (x, y), y from the top; RGBA.
    std::uint32_t pixel(int x, int y) const;
    std::uint8_t channel(int x, int y, int c) const;

    // Input as the window system delivers it, through the screen's callback entry points.
    void moveTo(int x, int y);
    void click(int x, int y, int button = GLFW_MOUSE_BUTTON_1, int mods = 0);  // press + release
    void press(int x, int y, int button = GLFW_MOUSE_BUTTON_1, int mods = 0);
    void release(int x, int y, int button = GLFW_MOUSE_BUTTON_1, int mods = 0);
    void key(int key, int action, int mods = 0);
    void wheel(int x, int y, double dy);
    void resizeSystemWindow(int width, int height);

    using nanogui::Screen::mFocusPath;

private:
    int mDrawCount = 0;
    int mFrameWidth = 0, mFrameHeight = 0;
    std::vector<std::uint8_t> mFrame;
};

// Real input and real pixels through the X server, as a user's session has them.
// Runs xdotool with the arguments (its exit status); %W in them stands for the window's X id.
int xdotool(GLFWwindow* window, const std::string& arguments);
// What the X server shows of the window: 0xRRGGBB at (x, y), y from the top.
struct ShownPixels {
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb;
    std::uint32_t at(int x, int y) const { return rgb.at(std::size_t(y) * width + x); }
};
ShownPixels shownPixels(GLFWwindow* window);
// Handles the window system's events for a while (what a turn of a run does before drawing).
void pumpEvents(int milliseconds);

// Screens made while it lives get the pixel ratio 2 of a high-density desktop: the toolkit reads
// GNOME's scaling factor, here from a private settings file. Screens made before or after keep 1.
class PixelRatioTwo {
public:
    PixelRatioTwo();
    ~PixelRatioTwo();
    PixelRatioTwo(const PixelRatioTwo&) = delete;
    PixelRatioTwo& operator=(const PixelRatioTwo&) = delete;

private:
    testsupport::TempDir mFolder{"kolvane-ratio"};  // the settings file's
};

// An RGBA texture of the given size, row 0 first in memory; the caller owns it.
GLuint makeTexture(int width, int height, const std::vector<std::uint8_t>& rgba);
GLuint makeSolidTexture(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b);

}  // namespace guitest
