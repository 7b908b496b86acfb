// The Windows build has no PNG library: its frames are PAM files.
#include <stdexcept>

#include "host/fxhost/png_io.h"

namespace fxhost {

const bool kPngFrames = false;

standin::World readPng(const std::string& path) {
    throw std::runtime_error(path + ": this build reads frames as .pam only");
}

void writePng(const std::string& path, const standin::World&) {
    throw std::runtime_error(path + ": this build writes frames as .pam only");
}

}  // namespace fxhost
