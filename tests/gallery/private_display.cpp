#include "tests/gallery/private_display.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace guitest {

// Xvfb picks a free display and writes its number to our pipe.
PrivateXServer::PrivateXServer() {
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    mPid = fork();
    if (mPid == 0) {
        // The server ends with its owner, even when the owner is killed.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "2560x1600x24", "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty()) {
        waitpid(mPid, nullptr, 0);
        throw std::runtime_error("Xvfb did not start");
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
}

PrivateXServer::~PrivateXServer() {
    if (mPid > 0) {
        kill(mPid, SIGTERM);
        waitpid(mPid, nullptr, 0);
    }
}

void useScalingFactor(int ratio, const std::string& configFolder) {
    // KDE's setting is read instead when the desktop says it is KDE.
    unsetenv("XDG_CURRENT_DESKTOP");
    if (ratio == 1) {
        setenv("GSETTINGS_BACKEND", "memory", 1);
        unsetenv("XDG_CONFIG_HOME");
        return;
    }
    const std::string settings = configFolder + "/glib-2.0/settings";
    mkdir((configFolder + "/glib-2.0").c_str(), 0700);
    mkdir(settings.c_str(), 0700);
    std::ofstream(settings + "/keyfile") << "[org/gnome/desktop/interface]\nscaling-factor=uint32 " << ratio << "\n";
    setenv("GSETTINGS_BACKEND", "keyfile", 1);
    setenv("XDG_CONFIG_HOME", configFolder.c_str(), 1);
}

}  // namespace guitest
