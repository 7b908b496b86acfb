#pragma once
// The memory of releases on thumbnail tiles behind the double-click rule. Two releases on the same
// LUT tile within the interval are a double click; a release on another tile starts over. A
// release close to where a folder tile was released just before is the second half of a double
// click on that folder: it does nothing in the folder the first half opened. The product times
// releases with the steady clock (a wall clock would make a double click of a clock change); tests
// set their own.
#include <chrono>
#include <functional>
#include <string>

namespace toolkit {

using ClickTime = std::chrono::steady_clock::time_point;

inline constexpr float kDoubleClickMinMs = 10.0f;   // closer releases are a bounce
inline constexpr float kDoubleClickMaxMs = 800.0f;
inline constexpr int kDoubleClickSlopPx = 4;        // how far the pointer may move between the two

// Replaces the clock (an empty function restores the steady clock) and forgets the last release.
void setClickClock(std::function<ClickTime()> clock);

enum class TileRelease {
    Click,        // a click of its own
    DoubleClick,  // the second of two on the same LUT tile; the pair is used up
    FolderEcho,   // the second half of a double click on a folder tile; the pair is used up
};

// Classifies and records a release of the left button on the tile with this key (a LUT tile, or a
// folder tile when folder is true) at the screen point (x, y).
TileRelease tileReleased(const std::string& key, bool folder, int x, int y);

}  // namespace toolkit
