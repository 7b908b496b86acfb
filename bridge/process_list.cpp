// Process lookup from /proc: the short command name of each process ("comm").
#include <dirent.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "bridge/launch.h"

namespace {

bool isProcessId(const char* entry) {
    if (*entry == '\0') return false;
    for (const char* c = entry; *c != '\0'; ++c) {
        if (!std::isdigit(static_cast<unsigned char>(*c))) return false;
    }
    return true;
}

}  // namespace

bool find_pids(const char* name) {
    if (name == nullptr) return false;
    std::unique_ptr<DIR, int (*)(DIR*)> proc(::opendir("/proc"), ::closedir);
    if (!proc) return false;
    while (const dirent* entry = ::readdir(proc.get())) {
        if (!isProcessId(entry->d_name)) continue;
        std::ifstream comm(std::string("/proc/") + entry->d_name + "/comm");
        std::string command;
        // A process that ended meanwhile has no file any more: it does not count.
        if (!std::getline(comm, command)) continue;
        if (std::strcmp(command.c_str(), name) == 0) return true;
    }
    return false;
}
