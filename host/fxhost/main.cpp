// fxhost: renders a frame (PNG or PAM) through the effect, loaded in the stand-in host as a host would.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "host/fxhost/frame_io.h"
#include "host/fxhost/options.h"
#include "host/fxhost/path_checks.h"
#include "host/fxhost/plugin_path.h"
#include "host/standin/standin.h"

namespace {

const char* const kChooseLut = "Choose LUT File";
const char* const kBlend = "Blend";
const char* const kRenderChoice = "Change render:";

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

// The plug-in's file, absolute so that the loader opens the file that was checked rather than
// searching for a bare name. The default path is UTF-8; a path on the command line or in the
// environment is in the system's narrow encoding.
std::filesystem::path pluginPath(const fxhost::Options& o) {
    if (o.plugin) return std::filesystem::absolute(*o.plugin);
    if (const char* env = std::getenv("KOLVANE_PLUGIN"); env && *env) return std::filesystem::absolute(env);
    return std::filesystem::absolute(std::filesystem::u8path(fxhost::defaultPluginPath()));
}

// Every file named is checked before the first is opened, so nothing waits on a FIFO and a run
// that cannot write its result fails before it renders.
void checkFiles(const fxhost::Options& o, const std::filesystem::path& plugin) {
    fxhost::checkFileToRead("the frame", o.in);
    fxhost::checkFileToWrite("the frame", o.out);
    if (o.lut) fxhost::checkFileToRead("the LUT file", *o.lut);
    if (o.project) fxhost::checkFileToRead("the project file", *o.project);
    if (o.saveProject) fxhost::checkFileToWrite("the project file", *o.saveProject);
    fxhost::checkFileToRead("the plug-in", plugin);
}

// Every step ends here: a message box, an error code or a message text is a failure.
void check(standin::Host& host, PF_Err err, const std::string& step) {
    const auto boxes = host.dialogs().messageBoxes();
    if (!boxes.empty())
        throw Failure(step + ": the plug-in showed a message box \"" + oneLine(boxes.front().title) + "\": " +
                      oneLine(boxes.front().text));
    if (err != PF_Err_NONE) throw Failure(step + " failed with error " + std::to_string(err));
    const std::string message = host.lastOutData().return_msg;
    if (!message.empty()) throw Failure(step + ": " + oneLine(message));
}

int paramNamed(const standin::Host& host, const char* name) {
    const int index = host.paramIndex(name);
    if (index < 0) throw Failure(std::string("the effect has no parameter \"") + name + "\"");
    return index;
}

standin::World blankLike(const standin::World& w) { return standin::World(w.width(), w.height(), w.depth()); }

int run(const fxhost::Options& o) {
    const std::filesystem::path plugin = pluginPath(o);
    checkFiles(o, plugin);
    standin::World input = fxhost::readFrame(o.in);
    if (o.lut && !std::ifstream(*o.lut)) throw Failure("cannot read the LUT file " + *o.lut);

    auto module = standin::Module::load(plugin.u8string());  // the loader takes UTF-8
    if (!module->hasDialogHooks()) throw Failure("the plug-in " + module->path() + " exports no KolvaneSetDialogHooks");
    standin::Host host(module, o.app);

    if (o.project) check(host, host.openProject(*o.project), "opening the project");
    else check(host, host.apply(), "setting up the effect");

    if (o.lut) {
        if (host.buttonIndex(kChooseLut) < 0) throw Failure("the effect has no \"Choose LUT File\" button");
        host.dialogs().answerNextChooser(std::filesystem::absolute(*o.lut).string());
        check(host, host.pressButton(kChooseLut), "choosing the LUT");
    }
    if (o.blend) host.setValue(paramNamed(host, kBlend), *o.blend);
    if (o.renderChoice) host.setValue(paramNamed(host, kRenderChoice), *o.renderChoice);

    standin::World output = blankLike(input);
    check(host, host.render(input, output), "rendering");
    if (!o.presses.empty()) {
        for (const std::string& label : o.presses) {
            if (host.buttonIndex(label) < 0) throw Failure("the effect has no button \"" + label + "\"");
            check(host, host.pressButton(label), "pressing \"" + label + "\"");
        }
        output = blankLike(input);
        check(host, host.render(input, output), "rendering again");
    }
    if (o.saveProject) check(host, host.saveProject(*o.saveProject), "saving the project");
    fxhost::writeFrame(o.out, output);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(fxhost::parseOptions(argc, argv));
    } catch (const fxhost::UsageError& e) {
        std::cerr << "fxhost: " << e.what() << "\n" << fxhost::usage() << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "fxhost: " << oneLine(e.what()) << "\n";
        return 1;
    }
}
