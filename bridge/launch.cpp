#include "bridge/launch.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "bridge/message_box.h"
#include "bridge/preferences.h"

extern char** environ;

namespace {

bool isValidUtf8(const char* text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    while (*s != 0) {
        int follow = 0;
        unsigned int code = 0;
        if (*s < 0x80) {
            ++s;
            continue;
        } else if ((*s & 0xE0) == 0xC0) {
            follow = 1, code = *s & 0x1F;
        } else if ((*s & 0xF0) == 0xE0) {
            follow = 2, code = *s & 0x0F;
        } else if ((*s & 0xF8) == 0xF0) {
            follow = 3, code = *s & 0x07;
        } else {
            return false;
        }
        ++s;
        for (int i = 0; i < follow; ++i, ++s) {
            if ((*s & 0xC0) != 0x80) return false;
            code = (code << 6) | (*s & 0x3F);
        }
        static const unsigned int kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[follow] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    }
    return true;
}

int waitForExit(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) == -1) {
        if (errno != EINTR) return -1;
    }
    return status;
}

bool spawn(const std::string& program, std::vector<char*>& argv, pid_t* pid) {
    // The application starts with no signal blocked, whatever the host's thread blocks.
    posix_spawnattr_t attributes;
    if (::posix_spawnattr_init(&attributes) != 0) return false;
    sigset_t none;
    sigemptyset(&none);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    int result = ::posix_spawn(pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
    ::posix_spawnattr_destroy(&attributes);
    return result == 0;
}

// Starts program with its arguments (argv[0] is the program itself). wait: returns when it has
// exited; otherwise it runs on its own. False when it could not be started.
bool spawnProgram(const std::string& program, const std::vector<std::string>& arguments, bool wait) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    if (wait) {
        if (!spawn(program, argv, &pid)) return false;
        waitForExit(pid);
        return true;
    }
    // In the background an intermediate child starts the program and ends at once: the program is
    // then adopted by the system's reaper and never lingers as a zombie of the host.
    pid_t middle = ::fork();
    if (middle == -1) return false;
    if (middle == 0) ::_exit(spawn(program, argv, &pid) ? 0 : 1);
    int status = waitForExit(middle);
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool isPathAccessibleFunc(const char* path, AccessKind mode) {
    if (path == nullptr || !isValidUtf8(path)) return false;
    return ::access(path, static_cast<int>(mode)) == 0;
}

bool isPathAccessible(const char* path, AccessKind mode) {
    return isPathAccessibleFunc(path, mode);
}

bool isModalMode() {
    std::string mode = getValueFromReg("ModalPluginMode", false);
    return mode.empty() || mode == "1";
}

void startKolvane(const std::string& path, bool modal) {
    std::string preferences = preferencesFilePath();
    if (preferences.empty() || !isPathAccessible(preferences.c_str(), AccessRead)) {
        std::string shown = preferences.empty() ? "$HOME/.config/KolvaneMac/reg.xml" : preferences;
        showMessage("Error",
                    "Failed to open Kolvane preferences file. Please check that path is accessible and "
                    "permissions are granted:\n" + shown);
        return;
    }
    if (find_pids(kApplicationProcessName)) return;

    std::string program = getValueFromReg("ProgramPath", false);
    if (program.empty()) {
        showMessage("Error",
                    "Kolvane preferences not found. Please install Kolvane and run it before using this "
                    "function. \n\nFile " + path + " not found");
        return;
    }
    // No shell: the path stays one argument whatever blanks, quotes, ';' or '&' it holds.
    std::vector<std::string> arguments{program, "-plugin"};
    if (!path.empty()) arguments.push_back(path);
    if (!spawnProgram(program, arguments, modal)) {
        showMessage("Error",
                    "Kolvane executable not found. Please install Kolvane and run it before using this "
                    "function.\nExpected location: " + program);
    }
}
