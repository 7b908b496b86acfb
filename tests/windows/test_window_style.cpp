// The LUT Manager's window style on a real Win32 window (Wine's null display driver).
#include <gtest/gtest.h>

#include "platform/windows/window_style.h"

namespace {

class Window : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"KolvaneStyleTest";
        RegisterClassW(&windowClass);
        // Created hidden, like the toolkit's window, with the app-window bit set beforehand.
        window = CreateWindowExW(WS_EX_APPWINDOW, L"KolvaneStyleTest", L"LUT Manager", WS_OVERLAPPEDWINDOW, 120, 80,
                                 640, 400, nullptr, nullptr, windowClass.hInstance, nullptr);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override { DestroyWindow(window); }

    HWND window = nullptr;
};

TEST_F(Window, StyleBitsSetAndShownTopmostWithoutMovingOrResizing) {
    RECT before{};
    GetWindowRect(window, &before);
    ASSERT_FALSE(IsWindowVisible(window));

    applyLutManagerWindowStyle(window);

    const DWORD style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
    const DWORD extended = static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE));
    EXPECT_EQ(style & 0x81000082u, 0x81000082u);
    EXPECT_EQ(extended & WS_EX_TOPMOST, static_cast<DWORD>(WS_EX_TOPMOST));
    EXPECT_EQ(extended & WS_EX_DLGMODALFRAME, static_cast<DWORD>(WS_EX_DLGMODALFRAME));
    EXPECT_EQ(extended & WS_EX_APPWINDOW, 0u);
    EXPECT_TRUE(IsWindowVisible(window));

    RECT after{};
    GetWindowRect(window, &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
}

}  // namespace
