#pragma once
// The LUT Manager's window seen from outside, as a person sees it, for the end-to-end tests: shell
// commands (xdotool), its pixels through the window probe (WINDOW_PROBE_PATH), and where its tiles
// lie.
#include <array>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>

namespace guitest {

// The output of a shell command line, trailing newline dropped.
inline std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        ::pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

using Rgb = std::array<int, 3>;

// The colour at (x, y) of the window; -1s when it cannot be read.
inline Rgb windowPixel(const std::string& window, int x, int y) {
    std::istringstream in(run(std::string("'") + WINDOW_PROBE_PATH + "' pixel " + window + " " + std::to_string(x) +
                              " " + std::to_string(y)));
    Rgb rgb{-1, -1, -1};
    in >> rgb[0] >> rgb[1] >> rgb[2];
    return rgb;
}

// The middle of tile index in the 1000 x 700 window: tiles of a 640 x 360 frame are 318 x 179 with
// their caption below, three to a row, under the toolbar.
inline std::array<int, 2> tileCentre(int index) { return {12 + 159 + (index % 3) * 327, 66 + 90 + (index / 3) * 199}; }

// Whether tile index shows a picture: its middle differs from the empty window below the grid.
inline bool tileDrawn(const std::string& window, int index) {
    const auto [x, y] = tileCentre(index);
    return windowPixel(window, x, y) != windowPixel(window, 995, 690);
}

// Whether tile index shows the white frame of the picked tile (just inside its left edge).
inline bool tileFramedWhite(const std::string& window, int index) {
    const Rgb rgb = windowPixel(window, 13 + (index % 3) * 327, tileCentre(index)[1]);
    return rgb[0] >= 250 && rgb[1] >= 250 && rgb[2] >= 250;
}

// Clicks in the middle of tile index (count times, delayMs apart).
inline void clickTile(const std::string& window, int index, int count, int delayMs = 400) {
    const auto [x, y] = tileCentre(index);
    run("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
        " click --repeat " + std::to_string(count) + " --delay " + std::to_string(delayMs) + " 1");
}

// The window drops the input that waited while a folder loaded a moment after it shows the grid:
// clicks LUT tile index until one click lands, seen by its white frame coming (framed) or going,
// each click two seconds after the last so that no two make a double-click. False when no click
// lands within a minute.
inline bool clickUntilFramed(const std::string& window, int index, bool framed) {
    for (int attempt = 0; attempt < 30; ++attempt) {
        clickTile(window, index, 1);
        for (int look = 0; look < 20; ++look) {
            if (tileFramedWhite(window, index) == framed) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    return false;
}

}  // namespace guitest
