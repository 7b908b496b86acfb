#include "gallery/toolkit/draw_loop.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <iostream>
#include <thread>

#include <nanogui/opengl.h>

#include "gallery/toolkit/screen.h"

namespace toolkit {
namespace {

// The loop flag is read by the refresh thread; the pass flag only on the window's thread.
std::atomic<bool> loopActive{false};
bool passFlag = false;

// Holds the pass flag for one pass; a screen's drawing that throws still clears it.
class PassGuard {
public:
    PassGuard() { passFlag = true; }
    ~PassGuard() { passFlag = false; }
    PassGuard(const PassGuard&) = delete;
    PassGuard& operator=(const PassGuard&) = delete;
};

bool askedToClose(nanogui::Screen& screen) {
    return glfwWindowShouldClose(screen.glfwWindow()) != 0;
}

// Wakes the loop's wait every period until the loop flag clears; joined when the loop ends.
class RefreshThread {
public:
    explicit RefreshThread(int periodMs) {
        if (periodMs > 0)
            mThread = std::thread([periodMs] {
                while (loopActive) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(periodMs));
                    glfwPostEmptyEvent();
                }
            });
    }
    ~RefreshThread() { join(); }
    RefreshThread(const RefreshThread&) = delete;
    RefreshThread& operator=(const RefreshThread&) = delete;

    bool running() const { return mThread.joinable(); }
    void join() {
        if (mThread.joinable())
            mThread.join();
    }

private:
    std::thread mThread;
};

// One pass of the loop: hides screens asked to close, draws the others; false when none drew.
bool loopPass() {
    PassGuard guard;
    int drawn = 0;
    for (auto& [window, screen] : nanogui::__nanogui_screens) {
        if (!screen->visible())
            continue;
        if (askedToClose(*screen)) {
            screen->setVisible(false);
            continue;
        }
        screen->drawAll();
        ++drawn;
    }
    return drawn > 0;
}

// Our screens tell whether anything happened since they were drawn; others are always drawn.
bool wantsDrawing(nanogui::Screen& screen) {
    const auto* ours = dynamic_cast<const Screen*>(&screen);
    return !ours || ours->needsDraw();
}

bool guardedPass(bool changedOnly) {
    if (passFlag)
        return true;
    PassGuard guard;
    if (nanogui::__nanogui_screens.empty())
        return false;
    for (auto& [window, screen] : nanogui::__nanogui_screens) {
        if (!screen->visible())
            return false;
        if (askedToClose(*screen)) {
            screen->setVisible(false);
            return false;
        }
        if (!changedOnly || wantsDrawing(*screen))
            screen->drawAll();
    }
    return true;
}

}  // namespace

bool drawall() { return guardedPass(false); }

bool drawChanged() { return guardedPass(true); }

void mainloop(int refresh) {
    if (loopActive.exchange(true))
        return;
    std::unique_ptr<RefreshThread> refresher;
    try {
        refresher = std::make_unique<RefreshThread>(refresh);
        while (loopActive) {
            if (!passFlag && !loopPass())
                loopActive = false;
            // Without a refresh thread nothing would end a wait after the last screen has gone.
            if (loopActive || refresher->running())
                glfwWaitEvents();
        }
        glfwPollEvents();
    } catch (const std::exception& e) {
        std::cerr << "Caught exception in main loop: " << e.what() << std::endl;
    } catch (...) {
        // Not ours to report; the loop still ends cleanly below.
    }
    loopActive = false;
    if (refresher)
        refresher->join();
}

void leave() { loopActive = false; }

bool mainloopActive() { return loopActive; }

bool passRunning() { return passFlag; }

}  // namespace toolkit
