#pragma once
// The clock that times releases on thumbnail tiles for the double-click rule. The product uses the
// steady clock (a wall clock would make a double click of a clock change); tests set their own.
#include <chrono>
#include <functional>

namespace toolkit {

using ClickTime = std::chrono::steady_clock::time_point;

inline constexpr float kDoubleClickMinMs = 10.0f;   // closer releases are a bounce
inline constexpr float kDoubleClickMaxMs = 800.0f;

// Replaces the clock (an empty function restores the steady clock) and forgets the last release.
void setClickClock(std::function<ClickTime()> clock);

// Milliseconds since the previous release on a tile (0 for the first ever), and records this one.
float millisecondsSinceLastRelease();

// Whether two releases dt milliseconds apart make a double click (both bounds excluded).
inline bool isDoubleClick(float dt) { return dt > kDoubleClickMinMs && dt < kDoubleClickMaxMs; }

}  // namespace toolkit
