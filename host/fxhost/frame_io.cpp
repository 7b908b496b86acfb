#include "host/fxhost/frame_io.h"

#include "core/path_utils.h"
#include "host/fxhost/png_io.h"

namespace fxhost {

standin::World readFrame(const std::string& path) {
    return ends_with(path, ".pam") ? readPam(path) : readPng(path);
}

void writeFrame(const std::string& path, const standin::World& world) {
    if (ends_with(path, ".pam")) writePam(path, world);
    else writePng(path, world);
}

}  // namespace fxhost
