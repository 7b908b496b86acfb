#include "host/fxhost/options.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iterator>

#include "host/fxhost/png_io.h"

namespace fxhost {

std::string usage() {
    const std::string in = kPngFrames ? "IN.png|IN.pam" : "IN.pam", out = kPngFrames ? "OUT.png|OUT.pam" : "OUT.pam";
    return "usage: fxhost render --in " + in + " --out " + out + " [--lut FILE] [--blend 0..255]\n"
           "                     [--render gpu|cpu] [--host ae|premiere] [--press LABEL]...\n"
           "                     [--save-project P] [--project P] [--plugin PATH]";
}

namespace {

const char* const kFlags[] = {"--in",    "--out",   "--lut",          "--blend",   "--render",
                              "--host",  "--press", "--save-project", "--project", "--plugin"};

bool isFlag(const std::string& word) { return std::find(std::begin(kFlags), std::end(kFlags), word) != std::end(kFlags); }

int parseBlend(const std::string& text) {
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || v < 0 || v > 255)
        throw UsageError("--blend takes a whole number from 0 to 255, not \"" + text + "\"");
    return static_cast<int>(v);
}

}  // namespace

Options parseOptions(int argc, char** argv) {
    if (argc < 2 || std::string(argv[1]) != "render") throw UsageError("the only command is \"render\"");
    Options o;
    for (int i = 2; i < argc; ++i) {
        const std::string flag = argv[i];
        if (!isFlag(flag)) throw UsageError("unknown option " + flag);
        if (i + 1 >= argc) throw UsageError(flag + " needs a value");
        const std::string value = argv[++i];
        if (flag == "--in") o.in = value;
        else if (flag == "--out") o.out = value;
        else if (flag == "--lut") o.lut = value;
        else if (flag == "--blend") o.blend = parseBlend(value);
        else if (flag == "--render") {
            if (value == "gpu") o.renderChoice = 1;
            else if (value == "cpu") o.renderChoice = 2;
            else throw UsageError("--render takes gpu or cpu");
        } else if (flag == "--host") {
            if (value == "ae") o.app = standin::HostApp::AfterEffects;
            else if (value == "premiere") o.app = standin::HostApp::Premiere;
            else throw UsageError("--host takes ae or premiere");
        } else if (flag == "--press") o.presses.push_back(value);
        else if (flag == "--save-project") o.saveProject = value;
        else if (flag == "--project") o.project = value;
        else if (flag == "--plugin") o.plugin = value;
    }
    if (o.in.empty() || o.out.empty()) throw UsageError("--in and --out are required");
    return o;
}

}  // namespace fxhost
