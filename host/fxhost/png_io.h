// PNG files as host worlds: 16-bit PNGs become 16-bit worlds (host white 32768), every other
// PNG an 8-bit world; worlds are written back at their own depth.
#pragma once

#include <string>

#include "host/standin/world.h"

namespace fxhost {

// Whether this build reads and writes PNG frames (the Windows build has no PNG library).
extern const bool kPngFrames;

// Throws std::runtime_error with a one-line reason.
standin::World readPng(const std::string& path);
void writePng(const std::string& path, const standin::World& world);

// 0..65535 <-> 0..32768, rounded to nearest.
uint16_t pngToHost16(uint16_t v);
uint16_t hostToPng16(uint16_t v);  // host values above 32768 (over-white) clamp to 65535

}  // namespace fxhost
