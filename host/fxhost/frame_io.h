// Frames as files: PAM (8-bit RGB_ALPHA, both builds) by the ".pam" ending, PNG otherwise (the
// Linux build; lodepng has no Windows build here).
#pragma once

#include <string>

#include "host/standin/world.h"

namespace fxhost {

// Throw std::runtime_error with a one-line reason.
standin::World readFrame(const std::string& path);
void writeFrame(const std::string& path, const standin::World& world);

standin::World readPam(const std::string& path);
void writePam(const std::string& path, const standin::World& world);  // 8-bit worlds only

}  // namespace fxhost
