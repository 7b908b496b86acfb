#include "host/fxhost/path_checks.h"

#include <stdexcept>
#include <system_error>

namespace fxhost {
namespace {

namespace fs = std::filesystem;

// What stands at a path instead of a regular file, or "" when a regular file does.
std::string notARegularFile(fs::file_type type) {
    switch (type) {
    case fs::file_type::regular: return "";
    case fs::file_type::not_found: return "no such file";
    case fs::file_type::directory: return "it is a folder";
    case fs::file_type::fifo: return "it is a FIFO";
    case fs::file_type::block:
    case fs::file_type::character: return "it is a device";
    case fs::file_type::socket: return "it is a socket";
    default: return "it is not a regular file";  // or its folder cannot be searched
    }
}

fs::file_type typeOf(const fs::path& path) {
    std::error_code ec;
    return fs::status(path, ec).type();  // stat, never open
}

}  // namespace

void checkFileToRead(const std::string& what, const fs::path& path) {
    const std::string why = notARegularFile(typeOf(path));
    if (!why.empty()) throw std::runtime_error("cannot read " + what + " " + path.string() + ": " + why);
}

void checkFileToWrite(const std::string& what, const fs::path& path) {
    const fs::file_type type = typeOf(path);
    if (type == fs::file_type::not_found) {
        const fs::path folder = path.parent_path();
        if (!folder.empty() && typeOf(folder) != fs::file_type::directory)
            throw std::runtime_error("cannot write " + what + " " + path.string() + ": no folder " + folder.string());
        return;
    }
    const std::string why = notARegularFile(type);
    if (!why.empty()) throw std::runtime_error("cannot write " + what + " " + path.string() + ": " + why);
}

}  // namespace fxhost
