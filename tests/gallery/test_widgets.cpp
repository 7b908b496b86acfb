// Our widget classes in a real window: keys reach every widget whatever has the focus, clicks take
// no focus, the Shift callback, the window that fills its system window, children painted last to
// first, and masked text boxes compared with plain ones drawn beside them.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nanogui/layout.h>
#include <nanogui/opengl.h>
#include <nanogui/theme.h>

#include "gallery/toolkit/button.h"
#include "gallery/toolkit/label.h"
#include "gallery/toolkit/scroll_panel.h"
#include "gallery/toolkit/slider.h"
#include "gallery/toolkit/text_box.h"
#include "gallery/toolkit/widget.h"
#include "gallery/toolkit/window.h"
#include "tests/gallery/gui_session.h"

namespace {

using guitest::TestScreen;
using nanogui::Vector2i;

// A widget that fills its rectangle with one colour and records the clicks it takes.
class Swatch : public toolkit::Widget {
public:
    Swatch(nanogui::Widget* parent, nanogui::Color colour) : toolkit::Widget(parent), mColour(colour) {}
    void draw(NVGcontext* ctx) override {
        nvgBeginPath(ctx);
        nvgRect(ctx, mPos.x(), mPos.y(), mSize.x(), mSize.y());
        nvgFillColor(ctx, mColour);
        nvgFill(ctx);
    }
    bool mouseButtonEvent(const Vector2i&, int, bool down, int) override {
        clicks += down ? 1 : 0;
        return true;
    }
    int clicks = 0;

private:
    nanogui::Color mColour;
};

Vector2i centreOf(const nanogui::Widget* w) { return w->absolutePosition() + w->size() / 2; }

// A window with a row of three buttons in a nested container and an editable text box.
struct Form {
    Form() : screen(new TestScreen(600, 400)) {
        window = new toolkit::Window(screen, "Form");
        auto* column = new toolkit::Widget(window);
        column->setLayout(new nanogui::BoxLayout(nanogui::Orientation::Vertical,
                                                 nanogui::Alignment::Minimum, 40, 10));
        auto* row = new toolkit::Widget(column);
        row->setLayout(new nanogui::BoxLayout(nanogui::Orientation::Horizontal,
                                              nanogui::Alignment::Middle, 0, 10));
        for (const char* caption : {"One", "Two", "Three"}) {
            auto* button = new toolkit::Button(row, caption);
            button->setCallback([this, caption] { calls.push_back(caption); });
            buttons.push_back(button);
        }
        text = new toolkit::TextBox(column, "name", false);
        text->setEditable(true);
        text->setFixedSize(Vector2i(200, 30));
        screen->settle();
    }

    void clickButton(int i) {
        const Vector2i p = centreOf(buttons.at(i));
        screen->click(p.x(), p.y());
    }

    nanogui::ref<TestScreen> screen;
    toolkit::Window* window = nullptr;
    std::vector<toolkit::Button*> buttons;
    toolkit::TextBox* text = nullptr;
    std::vector<std::string> calls;
};

TEST(ShiftButton, ShiftHeldRunsOnlyTheShiftCallback) {
    Form form;
    int shiftCalls = 0;
    form.buttons[0]->setShiftCallback([&] { ++shiftCalls; });

    for (int shiftKey : {GLFW_KEY_LEFT_SHIFT, GLFW_KEY_RIGHT_SHIFT}) {
        SCOPED_TRACE(shiftKey);
        form.calls.clear();
        shiftCalls = 0;
        form.screen->key(shiftKey, GLFW_PRESS, GLFW_MOD_SHIFT);
        form.clickButton(0);
        EXPECT_EQ(shiftCalls, 1);
        // Without a Shift callback the normal one runs, Shift or not.
        form.clickButton(1);
        EXPECT_EQ(form.calls, std::vector<std::string>{"Two"});

        form.screen->key(shiftKey, GLFW_RELEASE);
        form.clickButton(0);
        EXPECT_EQ(shiftCalls, 1);
        EXPECT_EQ(form.calls, (std::vector<std::string>{"Two", "One"}));
    }
}

TEST(ShiftButton, RepeatChangesNothingAndOtherKeysAreIgnored) {
    Form form;
    toolkit::Button* button = form.buttons[0];
    form.screen->key(GLFW_KEY_LEFT_SHIFT, GLFW_REPEAT);
    EXPECT_FALSE(button->shiftHeld());
    form.screen->key(GLFW_KEY_LEFT_SHIFT, GLFW_PRESS);
    form.screen->key(GLFW_KEY_LEFT_SHIFT, GLFW_REPEAT);
    EXPECT_TRUE(button->shiftHeld());
    EXPECT_TRUE(button->keyboardEvent(GLFW_KEY_RIGHT_SHIFT, 0, GLFW_REPEAT, 0));
    EXPECT_TRUE(button->shiftHeld());

    for (int key : {GLFW_KEY_A, GLFW_KEY_LEFT_CONTROL, GLFW_KEY_ENTER, GLFW_KEY_SPACE})
        for (int action : {GLFW_PRESS, GLFW_RELEASE})
            EXPECT_FALSE(button->keyboardEvent(key, 0, action, 0)) << key;
    EXPECT_TRUE(button->shiftHeld());
    form.screen->key(GLFW_KEY_RIGHT_SHIFT, GLFW_RELEASE);
    EXPECT_FALSE(button->shiftHeld());
}

TEST(ShiftButton, ReleaseOutsideTheButtonRunsNoCallback) {
    Form form;
    const Vector2i p = centreOf(form.buttons[0]);
    form.screen->press(p.x(), p.y());
    EXPECT_TRUE(form.buttons[0]->pushed());
    form.screen->release(p.x(), p.y() + 200);
    EXPECT_TRUE(form.calls.empty());
    EXPECT_FALSE(form.buttons[0]->pushed());
}

// The login form takes its own button out during the click; the button keeps itself alive until
// its click ends, whatever container it sits in (here one of the toolkit's own).
TEST(ShiftButton, ACallbackMayRemoveItsButton) {
    nanogui::ref<TestScreen> screen = new TestScreen(400, 300);
    auto* window = new toolkit::Window(screen, "");
    auto* holder = new nanogui::Widget(window);
    auto* button = new toolkit::Button(holder, "Login");
    button->setSize(Vector2i(100, 30));
    button->setPosition(Vector2i(50, 50));
    std::vector<std::string> calls;
    button->setCallback([&calls, holder, button] {
        holder->removeChild(button);
        calls.push_back("removed");
    });
    screen->settle();
    holder->setSize(Vector2i(400, 300));
    screen->click(100, 65);
    EXPECT_EQ(calls, std::vector<std::string>{"removed"});
    EXPECT_EQ(holder->childCount(), 0);
    screen->drawAll();
}

// The focus sits in the text box; Shift still reaches every button, nested or not.
TEST(KeyBroadcast, KeysReachEveryButtonWhateverHasTheFocus) {
    Form form;
    const Vector2i p = centreOf(form.text);
    form.screen->click(p.x(), p.y());
    ASSERT_TRUE(form.text->focused());

    form.screen->key(GLFW_KEY_LEFT_SHIFT, GLFW_PRESS);
    for (auto* button : form.buttons)
        EXPECT_TRUE(button->shiftHeld()) << button->caption();
    // A click on a button leaves the focus where it was.
    form.clickButton(1);
    EXPECT_TRUE(form.text->focused());
    form.screen->key(GLFW_KEY_LEFT_SHIFT, GLFW_RELEASE);
    for (auto* button : form.buttons)
        EXPECT_FALSE(button->shiftHeld()) << button->caption();
}

TEST(KeyBroadcast, LabelsAndSlidersPassKeysToTheirChildren) {
    nanogui::ref<TestScreen> screen = new TestScreen(400, 300);
    auto* window = new toolkit::Window(screen, "");
    auto* label = new toolkit::Label(window, "caption");
    auto* slider = new toolkit::Slider(window);
    auto* inLabel = new toolkit::Button(label, "a");
    auto* inSlider = new toolkit::Button(slider, "b");
    screen->setVisible(true);
    screen->key(GLFW_KEY_RIGHT_SHIFT, GLFW_PRESS);
    EXPECT_TRUE(inLabel->shiftHeld());
    EXPECT_TRUE(inSlider->shiftHeld());
}

TEST(WindowClicks, AClickOnAnEmptyPartTakesNoFocusAndDragsNothing) {
    Form form;
    const Vector2i p = centreOf(form.text);
    form.screen->click(p.x(), p.y());
    ASSERT_TRUE(form.text->focused());

    const Vector2i empty(550, 350);
    EXPECT_FALSE(form.window->mouseButtonEvent(empty, GLFW_MOUSE_BUTTON_1, true, 0));
    form.screen->click(empty.x(), empty.y());
    EXPECT_TRUE(form.text->focused());

    // A press on the title bar and a drag: the window stays put.
    form.screen->press(300, 10);
    form.screen->moveTo(360, 80);
    form.screen->release(360, 80);
    EXPECT_EQ(form.window->position(), Vector2i(0, 0));
    EXPECT_FALSE(form.window->mouseDragEvent(Vector2i(300, 10), Vector2i(60, 70), 1, 0));
}

TEST(WindowSize, WindowAndFirstChildTakeTheSystemWindowSizeAtEveryDraw) {
    nanogui::ref<TestScreen> screen = new TestScreen(1000, 700);
    auto* window = new toolkit::Window(screen, "");
    auto* first = new toolkit::Widget(window);
    auto* second = new toolkit::Widget(window);
    second->setSize(Vector2i(10, 10));
    auto* empty = new toolkit::Window(screen, "");
    screen->setVisible(true);
    screen->drawAll();
    EXPECT_EQ(window->size(), Vector2i(1000, 700));
    EXPECT_EQ(first->size(), Vector2i(1000, 700));
    EXPECT_EQ(second->size(), Vector2i(10, 10));
    EXPECT_EQ(empty->size(), Vector2i(1000, 700));

    first->setSize(Vector2i(5, 5));
    screen->resizeSystemWindow(800, 500);
    screen->drawAll();
    EXPECT_EQ(window->size(), Vector2i(800, 500));
    EXPECT_EQ(first->size(), Vector2i(800, 500));
    EXPECT_EQ(window->position(), Vector2i(0, 0));
}

// At pixel ratio 2 the system window has twice the screen's size in device pixels: the window, its
// first child and the grid's scroll panel still take the screen's size in the toolkit's points.
TEST(WindowSize, AtPixelRatioTwoTheWindowTakesTheScreensSize) {
    nanogui::ref<TestScreen> screen;
    {
        guitest::PixelRatioTwo ratio;
        screen = new TestScreen(1000, 700);
    }
    ASSERT_EQ(screen->pixelRatio(), 2.0f) << "the desktop's scaling factor was not read";
    auto* window = new toolkit::Window(screen, "");
    auto* first = new toolkit::Widget(window);
    auto* panel = new toolkit::VScrollPanel(first);
    new toolkit::Widget(panel);
    screen->settle();
    int width = 0, height = 0;
    glfwGetWindowSize(screen->glfwWindow(), &width, &height);
    EXPECT_EQ(Vector2i(width, height), Vector2i(2000, 1400));
    EXPECT_EQ(screen->size(), Vector2i(1000, 700));
    EXPECT_EQ(window->size(), Vector2i(1000, 700));
    EXPECT_EQ(first->size(), Vector2i(1000, 700));
    EXPECT_EQ(panel->height(), toolkit::panelHeightFor(700));
}

// Two children on one rectangle: the first is painted over the second, the second gets the click.
TEST(ChildOrder, EarlierChildrenArePaintedOverLaterOnes) {
    nanogui::ref<TestScreen> screen = new TestScreen(400, 300);
    auto* window = new toolkit::Window(screen, "");
    auto* panel = new toolkit::Widget(window);
    auto* red = new Swatch(panel, nanogui::Color(255, 0, 0, 255));
    auto* blue = new Swatch(panel, nanogui::Color(0, 0, 255, 255));
    screen->setVisible(true);
    screen->drawAll();  // sizes the panel to the window
    for (Swatch* s : {red, blue}) {
        s->setPosition(Vector2i(100, 100));
        s->setSize(Vector2i(100, 100));
    }
    screen->drawAll();
    EXPECT_EQ(screen->pixel(150, 150), 0xff0000ffu);
    screen->click(150, 150);
    EXPECT_EQ(blue->clicks, 1);
    EXPECT_EQ(red->clicks, 0);
}

// The pixels of a box, row by row.
std::vector<std::uint32_t> boxPixels(const TestScreen& screen, const nanogui::Widget* box) {
    std::vector<std::uint32_t> out;
    const Vector2i at = box->absolutePosition();
    for (int y = 0; y < box->height(); ++y)
        for (int x = 0; x < box->width(); ++x)
            out.push_back(screen.pixel(at.x() + x, at.y() + y));
    return out;
}

// Pixels whose channels differ by more than a rounding step (the caret is placed at fractions).
int differingPixels(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    int count = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8) {
            const int ca = int(a[i] >> shift & 0xff), cb = int(b[i] >> shift & 0xff);
            if (std::abs(ca - cb) > 2) {
                ++count;
                break;
            }
        }
    return count + int(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

struct MaskCase {
    const char* name;
    const char* value;
    const char* asterisks;
};

class MaskedTextBox : public ::testing::TestWithParam<MaskCase> {};

// A masked box draws exactly what a plain box holding the asterisks draws, committed or edited.
TEST_P(MaskedTextBox, DrawsOneAsteriskPerByte) {
    nanogui::ref<TestScreen> screen = new TestScreen(600, 300);
    auto* window = new toolkit::Window(screen, "");
    auto* form = new toolkit::Widget(window);  // the window's first child takes its size
    auto* masked = new toolkit::TextBox(form, GetParam().value, true);
    auto* plain = new toolkit::TextBox(form, GetParam().asterisks, false);
    auto* blank = new toolkit::TextBox(form, "", false);
    int y = 20;
    for (toolkit::TextBox* box : {masked, plain, blank}) {
        box->setEditable(true);
        box->setFixedSize(Vector2i(200, 30));
        box->setPosition(Vector2i(20, y));
        y += 60;
    }
    screen->settle();
    EXPECT_EQ(masked->value(), GetParam().value);
    EXPECT_EQ(differingPixels(boxPixels(*screen, masked), boxPixels(*screen, plain)), 0);
    EXPECT_EQ(differingPixels(boxPixels(*screen, masked), boxPixels(*screen, blank)) == 0,
              std::string(GetParam().value).empty());

    // Being edited: the same click point gives the same cursor in both.
    screen->click(60, 35);
    ASSERT_TRUE(masked->focused());
    screen->drawAll();
    const auto editedMasked = boxPixels(*screen, masked);
    screen->click(60, 95);
    ASSERT_TRUE(plain->focused());
    screen->drawAll();
    EXPECT_EQ(differingPixels(editedMasked, boxPixels(*screen, plain)), 0);
    EXPECT_EQ(masked->value(), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Values, MaskedTextBox,
                         ::testing::Values(MaskCase{"ThreeLetters", "abc", "***"},
                                           MaskCase{"TwoByteCharacter", "\xc3\xa9", "**"},
                                           MaskCase{"Empty", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MaskedTextBox, MaskOfCountsBytes) {
    EXPECT_EQ(toolkit::maskOf("abc"), "***");
    EXPECT_EQ(toolkit::maskOf("\xc3\xa9"), "**");
    EXPECT_EQ(toolkit::maskOf(""), "");
}

}  // namespace
