// drawall and the main loop over real screens: the pass flag, hidden and closing screens, the
// loop's end, its refresh thread and its exception handling.
#include <fstream>
#include <functional>
#include <vector>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "gallery/toolkit/draw_loop.h"
#include "gallery/toolkit/screen.h"
#include "tests/gallery/gui_session.h"

namespace {

using guitest::TestScreen;

int threadCount() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Threads:", 0) == 0)
            return std::stoi(line.substr(8));
    return -1;
}

// Two screens in the registry's order (by window handle).
struct TwoScreens {
    TwoScreens() {
        nanogui::ref<TestScreen> a = new TestScreen(200, 150);
        nanogui::ref<TestScreen> b = new TestScreen(200, 150);
        a->setVisible(true);
        b->setVisible(true);
        const bool aFirst = nanogui::__nanogui_screens.begin()->second == a.get();
        first = aFirst ? a : b;
        second = aFirst ? b : a;
    }
    nanogui::ref<TestScreen> first, second;
};

TEST(Drawall, WithNoScreenIsFalse) {
    ASSERT_TRUE(nanogui::__nanogui_screens.empty());
    EXPECT_FALSE(toolkit::drawall());
    EXPECT_FALSE(toolkit::passRunning());
}

TEST(Drawall, DrawsEveryVisibleScreen) {
    TwoScreens screens;
    EXPECT_TRUE(toolkit::drawall());
    EXPECT_EQ(screens.first->drawCount(), 1);
    EXPECT_EQ(screens.second->drawCount(), 1);
}

TEST(Drawall, ReenteredDuringAPassDrawsNothingAndIsTrue) {
    nanogui::ref<TestScreen> screen = new TestScreen(200, 150);
    screen->setVisible(true);
    int inner = -1;
    bool innerPass = false;
    screen->onDraw = [&] {
        innerPass = toolkit::passRunning();
        inner = toolkit::drawall();
    };
    EXPECT_TRUE(toolkit::drawall());
    EXPECT_EQ(inner, 1);
    EXPECT_TRUE(innerPass);
    EXPECT_EQ(screen->drawCount(), 1);
    EXPECT_FALSE(toolkit::passRunning());
}

TEST(Drawall, AHiddenFirstScreenStopsThePass) {
    TwoScreens screens;
    screens.first->setVisible(false);
    EXPECT_FALSE(toolkit::drawall());
    EXPECT_EQ(screens.first->drawCount(), 0);
    EXPECT_EQ(screens.second->drawCount(), 0);
}

TEST(Drawall, AFirstScreenAskedToCloseIsHiddenAndStopsThePass) {
    TwoScreens screens;
    glfwSetWindowShouldClose(screens.first->glfwWindow(), GLFW_TRUE);
    EXPECT_FALSE(toolkit::drawall());
    EXPECT_FALSE(screens.first->visible());
    EXPECT_EQ(screens.first->drawCount(), 0);
    EXPECT_EQ(screens.second->drawCount(), 0);
    EXPECT_FALSE(toolkit::drawall());  // still registered and hidden
}

TEST(Drawall, ADrawingThatThrowsClearsThePassFlag) {
    nanogui::ref<TestScreen> screen = new TestScreen(200, 150);
    screen->setVisible(true);
    screen->onDraw = [] { throw std::runtime_error("lost context"); };
    EXPECT_THROW(toolkit::drawall(), std::runtime_error);
    EXPECT_FALSE(toolkit::passRunning());
    screen->onDraw = nullptr;
    EXPECT_TRUE(toolkit::drawall());
    EXPECT_EQ(screen->drawCount(), 2);
}

// Handles events and draws what changed until the screen's drawing count stops moving.
int settleDrawing(TestScreen& screen) {
    int count = -1;
    while (count != screen.drawCount()) {
        count = screen.drawCount();
        guitest::pumpEvents(60);
        toolkit::drawChanged();
    }
    return count;
}

// An untouched screen is drawn once and then left alone; input (through the window system), an
// uncovered window and a widget's request each bring one more drawing; a screen asked to close
// still ends the pass.
TEST(DrawChanged, DrawsOnlyWhenSomethingHappened) {
    nanogui::ref<TestScreen> screen = new TestScreen(300, 200);
    screen->setVisible(true);
    guitest::pumpEvents(100);
    EXPECT_TRUE(toolkit::drawChanged());
    const int first = screen->drawCount();
    EXPECT_EQ(first, 1);
    for (int i = 0; i < 5; ++i) {
        guitest::pumpEvents(20);
        EXPECT_TRUE(toolkit::drawChanged());
    }
    EXPECT_EQ(screen->drawCount(), first) << "an idle screen was drawn again";

    GLFWwindow* cover = nullptr;
    struct Step {
        const char* what;
        std::function<void()> before;  // whatever it takes to get there, drawn or not
        std::function<void()> happen;  // what must bring exactly one drawing
    };
    const std::vector<Step> steps{
        {"pointer moved", [] {}, [&] { guitest::xdotool(screen->glfwWindow(), "mousemove --window %W 120 80"); }},
        {"wheel", [] {}, [&] { guitest::xdotool(screen->glfwWindow(), "click --window %W 5"); }},
        // The pointer leaves both windows first, so that only the uncovering reaches the screen.
        {"uncovered",
         [&] {
             guitest::xdotool(screen->glfwWindow(), "mousemove 1590 1190");
             glfwWindowHint(GLFW_VISIBLE, GLFW_TRUE);
             cover = glfwCreateWindow(300, 200, "cover", nullptr, nullptr);
             glfwDefaultWindowHints();
             glfwSetWindowPos(cover, 0, 0);
             guitest::pumpEvents(100);
         },
         [&] { glfwDestroyWindow(cover); }},
        {"asked by a widget", [] {}, [&] { toolkit::requestRedraw(*screen); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.before();
        const int expected = settleDrawing(*screen) + 1;
        step.happen();
        for (int i = 0; i < 50 && screen->drawCount() < expected; ++i) {
            guitest::pumpEvents(10);
            toolkit::drawChanged();
        }
        EXPECT_EQ(screen->drawCount(), expected);
        guitest::pumpEvents(50);
        toolkit::drawChanged();
        EXPECT_EQ(screen->drawCount(), expected) << "drawn again without anything new";
    }

    glfwSetWindowShouldClose(screen->glfwWindow(), GLFW_TRUE);
    EXPECT_FALSE(toolkit::drawChanged());
    EXPECT_FALSE(screen->visible());
}

class MainLoop : public ::testing::Test {
protected:
    void SetUp() override {
        screen = new TestScreen(200, 150);
        screen->setVisible(true);
        threadsBefore = threadCount();
    }
    // After the loop: nothing left running, its thread joined.
    void expectStopped() {
        EXPECT_FALSE(toolkit::mainloopActive());
        EXPECT_FALSE(toolkit::passRunning());
        EXPECT_EQ(threadCount(), threadsBefore);
    }
    void closeAfter(int draws) {
        screen->onDraw = [this, draws] {
            if (screen->drawCount() == draws)
                glfwSetWindowShouldClose(screen->glfwWindow(), GLFW_TRUE);
        };
    }

    nanogui::ref<TestScreen> screen;
    int threadsBefore = 0;
};

TEST_F(MainLoop, EndsWhenTheLastScreenIsAskedToClose) {
    closeAfter(3);
    bool sawRefreshThread = false;
    auto onDraw = screen->onDraw;
    screen->onDraw = [&] {
        sawRefreshThread = sawRefreshThread || threadCount() == threadsBefore + 1;
        onDraw();
    };
    toolkit::mainloop(10);
    EXPECT_FALSE(screen->visible());
    EXPECT_EQ(screen->drawCount(), 3);
    EXPECT_TRUE(sawRefreshThread);
    expectStopped();
}

TEST_F(MainLoop, ASecondCallWhileRunningReturnsAtOnce) {
    bool activeAfterSecondCall = false;
    screen->onDraw = [&] {
        if (screen->drawCount() == 2) {
            toolkit::mainloop(10);
            activeAfterSecondCall = toolkit::mainloopActive();
        }
        if (screen->drawCount() == 4)
            glfwSetWindowShouldClose(screen->glfwWindow(), GLFW_TRUE);
    };
    toolkit::mainloop(10);
    EXPECT_TRUE(activeAfterSecondCall);
    EXPECT_EQ(screen->drawCount(), 4);
    expectStopped();
}

TEST_F(MainLoop, LeaveEndsTheLoop) {
    screen->onDraw = [&] {
        if (screen->drawCount() == 2)
            toolkit::leave();
    };
    toolkit::mainloop(10);
    EXPECT_EQ(screen->drawCount(), 2);
    EXPECT_TRUE(screen->visible());
    expectStopped();
}

TEST_F(MainLoop, AStandardExceptionIsReportedAndEndsTheLoop) {
    screen->onDraw = [&] {
        if (screen->drawCount() == 2)
            throw std::runtime_error("shader failed");
    };
    ::testing::internal::CaptureStderr();
    toolkit::mainloop(10);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Caught exception in main loop: shader failed\n");
    expectStopped();
}

TEST_F(MainLoop, AnyOtherExceptionEndsTheLoopQuietly) {
    screen->onDraw = [&] {
        if (screen->drawCount() == 2)
            throw 42;
    };
    ::testing::internal::CaptureStderr();
    toolkit::mainloop(10);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    expectStopped();
    // The next loop runs normally.
    closeAfter(3);
    toolkit::mainloop(10);
    EXPECT_FALSE(screen->visible());
}

// Without a refresh thread nothing would wake a wait after the last screen has gone.
TEST_F(MainLoop, WithoutRefreshItEndsWithoutAnotherWait) {
    screen->setVisible(false);
    for (int i = 0; i < 5; ++i)
        glfwPollEvents();
    bool finished = false, hung = false;
    std::thread watchdog([&] {
        for (int i = 0; i < 300 && !finished; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!finished) {
            hung = true;
            glfwPostEmptyEvent();
        }
    });
    toolkit::mainloop(0);
    finished = true;
    watchdog.join();
    EXPECT_FALSE(hung);
    EXPECT_EQ(screen->drawCount(), 0);
    expectStopped();
}

}  // namespace
