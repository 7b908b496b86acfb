// The LUT Manager's system window on Windows: in front of the host at once and staying there
// while the host's window is disabled.
#pragma once

#include <windows.h>

// Adds the popup, maximize and modal-frame style bits (0x81000082), replaces the app-window
// extended bit by the modal-frame and topmost ones, and shows the window topmost without moving
// or resizing it. Results are not checked: a failed call leaves the window as it was.
void applyLutManagerWindowStyle(HWND window);

// The screen's pixel ratio in this build: always 1.0, whatever the monitor's scaling.
float windowPixelRatio(void* window);
