#include "gallery/toolkit/click_clock.h"

#include <cstdlib>
#include <optional>

namespace toolkit {
namespace {

struct Release {
    ClickTime time;
    std::string key;
    bool folder;
    int x, y;
};

std::function<ClickTime()> clock;
std::optional<Release> lastRelease;  // process-wide: across grids and sessions

ClickTime now() { return clock ? clock() : std::chrono::steady_clock::now(); }

}  // namespace

void setClickClock(std::function<ClickTime()> replacement) {
    clock = std::move(replacement);
    lastRelease.reset();
}

TileRelease tileReleased(const std::string& key, bool folder, int x, int y) {
    const Release release{now(), key, folder, x, y};
    if (lastRelease) {
        const Release& before = *lastRelease;
        const float dt = std::chrono::duration<float, std::milli>(release.time - before.time).count();
        const bool samePlace = std::abs(x - before.x) <= kDoubleClickSlopPx && std::abs(y - before.y) <= kDoubleClickSlopPx;
        if (before.folder && dt < kDoubleClickMaxMs && samePlace) {
            lastRelease.reset();
            return TileRelease::FolderEcho;
        }
        if (!folder && !before.folder && before.key == key && dt > kDoubleClickMinMs && dt < kDoubleClickMaxMs) {
            lastRelease.reset();
            return TileRelease::DoubleClick;
        }
    }
    lastRelease = release;
    return TileRelease::Click;
}

}  // namespace toolkit
