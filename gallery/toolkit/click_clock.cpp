#include "gallery/toolkit/click_clock.h"

#include <optional>

namespace toolkit {
namespace {

std::function<ClickTime()> clock;
std::optional<ClickTime> lastRelease;  // process-wide: across grids and sessions

ClickTime now() { return clock ? clock() : std::chrono::steady_clock::now(); }

}  // namespace

void setClickClock(std::function<ClickTime()> replacement) {
    clock = std::move(replacement);
    lastRelease.reset();
}

float millisecondsSinceLastRelease() {
    const ClickTime t = now();
    const ClickTime before = lastRelease.value_or(t);
    lastRelease = t;
    return std::chrono::duration<float, std::milli>(t - before).count();
}

}  // namespace toolkit
