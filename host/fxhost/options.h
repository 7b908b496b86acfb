// The command line of fxhost.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/standin/standin.h"

namespace fxhost {

struct Options {
    std::string in, out;
    std::optional<std::string> lut;
    std::optional<int> blend;          // 0..255
    std::optional<int> renderChoice;   // "Change render:" value: 1 gpu, 2 cpu
    standin::HostApp app = standin::HostApp::AfterEffects;
    std::vector<std::string> presses;  // button labels, in order
    std::optional<std::string> saveProject;
    std::optional<std::string> project;
    std::optional<std::string> plugin;
};

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The usage text, naming the frame files this build reads and writes.
std::string usage();

// argv[1] must be "render". Throws UsageError.
Options parseOptions(int argc, char** argv);

}  // namespace fxhost
