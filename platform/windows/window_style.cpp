#include "platform/windows/window_style.h"

namespace {
constexpr LONG kAddedStyle = static_cast<LONG>(0x81000082u);  // WS_POPUP | WS_MAXIMIZE | DS_MODALFRAME | DS_SYSMODAL
}

void applyLutManagerWindowStyle(HWND window) {
    SetWindowLongA(window, GWL_STYLE, GetWindowLongA(window, GWL_STYLE) | kAddedStyle);
    const LONG extended = GetWindowLongA(window, GWL_EXSTYLE) & ~static_cast<LONG>(WS_EX_APPWINDOW);
    SetWindowLongA(window, GWL_EXSTYLE, extended | WS_EX_DLGMODALFRAME | WS_EX_TOPMOST);
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
}

float windowPixelRatio(void*) {
    return 1.0f;
}
