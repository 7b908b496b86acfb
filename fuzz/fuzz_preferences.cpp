// Reads arbitrary bytes as the preferences file shared with the desktop application: every value
// the plug-in reads (with and without inserting what is missing), then the two writers.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bridge/preferences.h"

namespace {

// A HOME of this process's own with the preferences folder, removed at exit. In memory where the
// system offers it: every rewrite syncs its file, which costs a disk write per call on /tmp.
std::string memoryFolder() {
    std::error_code ignored;
    return std::filesystem::is_directory("/dev/shm", ignored) ? "/dev/shm" : "/tmp";
}

class FuzzHome {
public:
    FuzzHome() : home_(memoryFolder() + "/kolvane_fuzz_home_" + std::to_string(getpid())) {
        std::filesystem::create_directories(home_ + "/.config/KolvaneMac");
        ::setenv("HOME", home_.c_str(), 1);
    }
    ~FuzzHome() {
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }
    std::string preferences() const { return home_ + "/.config/KolvaneMac/reg.xml"; }

private:
    std::string home_;
};

bool writeFile(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool complete = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && complete;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzHome home;
    if (!writeFile(home.preferences(), data, size)) return 0;

    for (const char* key : {"ProgramPath", "ModalPluginMode", "Version", "email", "PersonalAccountPassword",
                            "FavoriteLUTFolder"}) {
        const std::string value = getValueFromReg(key, false);
        // A value never holds a line feed (markup characters may come from their escapes).
        if (value.find('\n') != std::string::npos) __builtin_trap();
    }
    getPresetsPath();
    getLoginPassword();
    getMarkerFolder();

    // After a save every line naming the e-mail or the password is its value line: both read back,
    // markup characters and all.
    const std::string password = "p<w>&\"x'&amp;";
    saveLoginPassword("me@example.com", password);
    const std::string saved = readFile(home.preferences());
    if (saved.find("\"email\"") != std::string::npos && getValueFromReg("email", false) != "me@example.com")
        __builtin_trap();
    if (saved.find("\"PersonalAccountPassword\"") != std::string::npos &&
        getValueFromReg("PersonalAccountPassword", false) != password)
        __builtin_trap();
    setMarkerFolder("/Volumes/Grades");
    if (getLoginPassword().size() != 2) __builtin_trap();
    return 0;
}
