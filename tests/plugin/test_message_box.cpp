// Message boxes: the style, button and selection tables, the hooks a host answers through, and the
// line on stderr when there is no display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bridge/message_box.h"
#include "platform/dialog_hooks.h"

namespace {

TEST(MessageBoxTables, AlertStyleOfEachBoxStyle) {
    struct Row {
        int style;
        int alertStyle;
    };
    const Row rows[] = {
        {0, platform::AlertStyleInformational}, {1, platform::AlertStyleWarning},
        {2, platform::AlertStyleCritical},      {3, platform::AlertStyleWarning},
        {4, platform::AlertStyleInformational}, {-1, platform::AlertStyleInformational},
    };
    for (const Row& row : rows)
        EXPECT_EQ(getAlertStyle(static_cast<BoxStyle>(row.style)), row.alertStyle) << "style " << row.style;
    EXPECT_EQ(platform::AlertStyleWarning, 0);
    EXPECT_EQ(platform::AlertStyleInformational, 1);
    EXPECT_EQ(platform::AlertStyleCritical, 2);
}

TEST(MessageBoxTables, ButtonsOfEachButtonSet) {
    struct Row {
        int buttons;
        std::vector<std::string> titles;
    };
    const Row rows[] = {
        {0, {"OK"}}, {1, {"OK", "Cancel"}}, {2, {"Yes", "No"}}, {3, {"OK"}}, {-5, {"OK"}},
    };
    for (const Row& row : rows) {
        platform::Alert alert;
        setButtons(alert, static_cast<BoxButtons>(row.buttons));
        EXPECT_EQ(alert.buttons, row.titles) << "buttons " << row.buttons;
    }
}

TEST(MessageBoxTables, SelectionOfEachResponse) {
    const BoxSelection None = BoxSelection::None;
    struct Row {
        int buttons;
        BoxSelection first, second, other;
    };
    const Row rows[] = {
        {0, BoxSelection::OK, None, None},
        {1, BoxSelection::OK, BoxSelection::Cancel, None},
        {2, BoxSelection::Yes, BoxSelection::No, None},
        {3, None, None, None},
    };
    for (const Row& row : rows) {
        const auto buttons = static_cast<BoxButtons>(row.buttons);
        EXPECT_EQ(getSelection(1000, buttons), row.first) << "buttons " << row.buttons;
        EXPECT_EQ(getSelection(1001, buttons), row.second) << "buttons " << row.buttons;
        EXPECT_EQ(getSelection(1002, buttons), row.other) << "buttons " << row.buttons;
        EXPECT_EQ(getSelection(0, buttons), row.other) << "buttons " << row.buttons;
    }
    EXPECT_EQ(static_cast<int>(BoxSelection::OK), 0);
    EXPECT_EQ(static_cast<int>(BoxSelection::Cancel), 1);
    EXPECT_EQ(static_cast<int>(BoxSelection::Yes), 2);
    EXPECT_EQ(static_cast<int>(BoxSelection::No), 3);
    EXPECT_EQ(static_cast<int>(BoxSelection::None), 4);
}

struct Recorded {
    std::string title, message;
    int style = -1, buttons = -1;
    int calls = 0;
    int answer = 0;
};

int recordBox(void* ctx, const char* title, const char* message, int style, int buttons) {
    auto* r = static_cast<Recorded*>(ctx);
    r->title = title;
    r->message = message;
    r->style = style;
    r->buttons = buttons;
    ++r->calls;
    return r->answer;
}

class HookedBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        KolvaneDialogHooks hooks{};
        hooks.ctx = &recorded;
        hooks.messageBox = recordBox;
        KolvaneSetDialogHooks(&hooks);
    }
    void TearDown() override { KolvaneSetDialogHooks(nullptr); }
    Recorded recorded;
};

TEST_F(HookedBoxes, ShowMessageIsACriticalBoxWithOneOkButtonTitleFirst) {
    showMessage("Error", "first line\nsecond line");
    EXPECT_EQ(recorded.calls, 1);
    EXPECT_EQ(recorded.title, "Error");
    EXPECT_EQ(recorded.message, "first line\nsecond line");  // passed whole, line feeds kept
    EXPECT_EQ(recorded.style, static_cast<int>(BoxStyle::Critical));
    EXPECT_EQ(recorded.buttons, static_cast<int>(BoxButtons::OK));
}

TEST_F(HookedBoxes, ShowBoxTakesTheMessageFirstAndReturnsTheHostsAnswer) {
    recorded.answer = static_cast<int>(BoxSelection::No);
    EXPECT_EQ(showBox("the text", "the title", BoxStyle::Question, BoxButtons::YesNo), BoxSelection::No);
    EXPECT_EQ(recorded.title, "the title");
    EXPECT_EQ(recorded.message, "the text");
    EXPECT_EQ(recorded.style, 3);
    EXPECT_EQ(recorded.buttons, 2);

    recorded.answer = static_cast<int>(BoxSelection::OK);
    EXPECT_EQ(showBox("m", "t", BoxStyle::Info), BoxSelection::OK);
    EXPECT_EQ(recorded.buttons, static_cast<int>(BoxButtons::OK));
}

TEST(HeadlessBoxes, WithoutADisplayOneLineGoesToStderrAndNothingBlocks) {
    KolvaneSetDialogHooks(nullptr);
    const char* display = std::getenv("DISPLAY");
    const std::string savedDisplay = display ? display : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");

    testing::internal::CaptureStderr();
    const BoxSelection selection = showBox("line one\nline two", "Notice", BoxStyle::Warning, BoxButtons::OKCancel);
    const std::string err = testing::internal::GetCapturedStderr();
    if (display) setenv("DISPLAY", savedDisplay.c_str(), 1);

    EXPECT_EQ(selection, BoxSelection::None);  // nobody pressed a button
    EXPECT_EQ(err, "Notice: line one line two\n");
}

}  // namespace
