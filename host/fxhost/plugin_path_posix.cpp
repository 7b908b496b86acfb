#include <unistd.h>

#include <climits>
#include <filesystem>

#include "host/fxhost/plugin_path.h"

namespace fxhost {

std::string defaultPluginPath() {
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "KolvanePlugin.so";
    self[n] = '\0';
    return (std::filesystem::path(self).parent_path().parent_path() / "lib" / "KolvanePlugin.so").string();
}

}  // namespace fxhost
