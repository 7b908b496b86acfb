#pragma once
// What the programs that open real windows share: a private X server, and the desktop's scaling
// factor (the toolkit's pixel ratio) set for this process alone.
#include <string>

#include <sys/types.h>

namespace guitest {

// Xvfb on a free display, with room for a 1000 x 700 window at pixel ratio 2; DISPLAY names it
// while it lives. It ends with this object, and with the process however the process ends.
class PrivateXServer {
public:
    PrivateXServer();  // throws std::runtime_error when the server does not start
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

private:
    pid_t mPid = -1;
};

// Screens made from now on get this pixel ratio: the toolkit reads GNOME's scaling factor, here
// from a private settings store (ratio 1: one that holds nothing; otherwise a keyfile written in
// configFolder, which must exist).
void useScalingFactor(int ratio, const std::string& configFolder);

}  // namespace guitest
