#include "tests/gallery/gui_session.h"

#include "tests/gallery/private_display.h"

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <nanogui/nanogui.h>

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/Xutil.h>

#include <chrono>

namespace guitest {
namespace {

class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // The toolkit takes its pixel ratio from the desktop's scaling factor (KDE's when the
        // desktop is KDE, else GNOME's): a settings store of this process alone keeps it 1.
        useScalingFactor(1, "");
        // Many test programs run at once: a few rasteriser threads each are enough.
        setenv("LP_NUM_THREADS", "2", 0);
        // No shader cache in the home folder, and no cache threads started behind our backs.
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
        unsetenv("WAYLAND_DISPLAY");
        mServer = std::make_unique<PrivateXServer>();
        nanogui::init();
    }
    // The toolkit stays initialised until the process ends: shutting GLFW down makes Mesa unload
    // its DRI driver, and the blocks the driver still holds would then look leaked to the leak
    // checker of the sanitizer build (it cannot tell whose they were once the driver is gone).
    void TearDown() override { mServer.reset(); }

private:
    std::unique_ptr<PrivateXServer> mServer;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);


}  // namespace

PixelRatioTwo::PixelRatioTwo() { useScalingFactor(2, mFolder.path()); }

PixelRatioTwo::~PixelRatioTwo() { useScalingFactor(1, ""); }

TestScreen::TestScreen(int width, int height)
    : toolkit::Screen(nanogui::Vector2i(width, height), "toolkit test", true, false, 8, 8, 24, 8,
                      0, 4, 1) {}

void TestScreen::drawAll() {
    glfwMakeContextCurrent(mGLFWWindow);
    glClearColor(mBackground[0], mBackground[1], mBackground[2], mBackground[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    drawContents();
    ++mDrawCount;
    if (onDraw)
        onDraw();
    drawWidgets();
    glfwGetFramebufferSize(mGLFWWindow, &mFrameWidth, &mFrameHeight);
    mFrame.assign(std::size_t(mFrameWidth) * mFrameHeight * 4, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, mFrameWidth, mFrameHeight, GL_RGBA, GL_UNSIGNED_BYTE, mFrame.data());
    glfwSwapBuffers(mGLFWWindow);
}

void TestScreen::settle() {
    setVisible(true);
    for (int i = 0; i < 2; ++i) {
        performLayout();
        drawAll();
    }
}

std::uint8_t TestScreen::channel(int x, int y, int c) const {
    if (x < 0 || y < 0 || x >= mFrameWidth || y >= mFrameHeight)
        throw std::out_of_range("pixel outside the frame");
    const std::size_t row = std::size_t(mFrameHeight - 1 - y);  // GL rows start at the bottom
    return mFrame[(row * mFrameWidth + x) * 4 + c];
}

std::uint32_t TestScreen::pixel(int x, int y) const {
    return std::uint32_t(channel(x, y, 0)) << 24 | std::uint32_t(channel(x, y, 1)) << 16 |
           std::uint32_t(channel(x, y, 2)) << 8 | channel(x, y, 3);
}

// The toolkit's cursor callback moves points by (-1, -2); the window system's are unshifted.
void TestScreen::moveTo(int x, int y) { cursorPosCallbackEvent(x + 1, y + 2); }

void TestScreen::press(int x, int y, int button, int mods) {
    moveTo(x, y);
    mouseButtonCallbackEvent(button, GLFW_PRESS, mods);
}

void TestScreen::release(int x, int y, int button, int mods) {
    moveTo(x, y);
    mouseButtonCallbackEvent(button, GLFW_RELEASE, mods);
}

void TestScreen::click(int x, int y, int button, int mods) {
    press(x, y, button, mods);
    release(x, y, button, mods);
}

void TestScreen::key(int key, int action, int mods) { keyCallbackEvent(key, 0, action, mods); }

void TestScreen::wheel(int x, int y, double dy) {
    moveTo(x, y);
    scrollCallbackEvent(0, dy);
}

void TestScreen::resizeSystemWindow(int width, int height) {
    glfwSetWindowSize(mGLFWWindow, width, height);
    // The server applies the request at once (no window manager); wait until it reports it.
    for (int i = 0; i < 200; ++i) {
        int w = 0, h = 0;
        glfwPollEvents();
        glfwGetWindowSize(mGLFWWindow, &w, &h);
        if (w == width && h == height)
            return;
        usleep(5000);
    }
    throw std::runtime_error("the system window kept its size");
}

int xdotool(GLFWwindow* window, const std::string& arguments) {
    std::string line = "xdotool " + arguments;
    const std::string id = std::to_string(glfwGetX11Window(window));
    for (std::size_t at = line.find("%W"); at != std::string::npos; at = line.find("%W", at))
        line.replace(at, 2, id);
    // The server must have seen everything the window asked of it before the input arrives.
    XSync(glfwGetX11Display(), False);
    return std::system((line + " >/dev/null 2>&1").c_str());
}

ShownPixels shownPixels(GLFWwindow* window) {
    ShownPixels shown;
    glfwGetWindowSize(window, &shown.width, &shown.height);
    Display* display = glfwGetX11Display();
    XSync(display, False);
    XImage* image = XGetImage(display, glfwGetX11Window(window), 0, 0, unsigned(shown.width),
                              unsigned(shown.height), AllPlanes, ZPixmap);
    if (!image)
        throw std::runtime_error("the window could not be read back");
    shown.rgb.resize(std::size_t(shown.width) * shown.height);
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x)
            shown.rgb[std::size_t(y) * shown.width + x] = std::uint32_t(XGetPixel(image, x, y)) & 0xFFFFFFu;
    XDestroyImage(image);
    return shown;
}

void pumpEvents(int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end)
        glfwWaitEventsTimeout(0.01);
}

GLuint makeTexture(int width, int height, const std::vector<std::uint8_t>& rgba) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return name;
}

GLuint makeSolidTexture(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::vector<std::uint8_t> rgba;
    rgba.reserve(std::size_t(width) * height * 4);
    for (int i = 0; i < width * height; ++i)
        rgba.insert(rgba.end(), {r, g, b, 255});
    return makeTexture(width, height, rgba);
}

}  // namespace guitest
