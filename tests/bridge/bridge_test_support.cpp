#include "tests/bridge/bridge_test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace bridge_test {

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    // The value is copied at once, because the pointer from getenv may not survive the setenv call
    // below.
    if (had_) old_ = old;
    if (value) {
        ::setenv(name, value, 1);
    } else {
        ::unsetenv(name);
    }
}

ScopedEnv::~ScopedEnv() {
    if (had_) {
        ::setenv(name_.c_str(), old_.c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool fileExists(const std::string& path) {
    std::error_code ignored;
    // With symlink_status, a dangling link counts as present. An error leaves a status that exists
    // treats as false, instead of throwing.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // The stream is checked after the write, so a file that cannot be opened and a failed write
    // both throw.
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) result.push_back(line);
    return result;
}

Preferences::Preferences(const TempDir& home)
    : folder(home / ".config/KolvaneMac"), file(folder + "/reg.xml"), buffer(folder + "/reg_buf.xml") {
    std::filesystem::create_directories(folder);
}

void Preferences::write(const std::string& text) const {
    writeFile(file, text);
}

std::string Preferences::text() const {
    return readFile(file);
}

std::string preferencesWith(const std::map<std::string, std::string>& values) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<XMLReg>\n"
        "  <Key Name=\"HKEY_CURRENT_USER\">\n"
        "    <Key Name=\"Software\">\n"
        "      <Key Name=\"Kolvane\">\n";
    for (const auto& [name, value] : values) {
        // The map orders the lines by name, so ModalPluginMode comes before ProgramPath.
        text += "        <Value Name=\"" + name + "\" Type=\"2\">" + value + "</Value>\n";
    }
    text +=
        "      </Key>\n"
        "    </Key>\n"
        "  </Key>\n"
        "</XMLReg>\n";
    return text;
}

std::string fakeApplicationPath() {
    return FAKE_KOLVANE_PATH;
}

void FakeApplicationSetup::useApplication(const std::string& modal, const std::string& program) const {
    prefs.write(preferencesWith({{"ProgramPath", program}, {"ModalPluginMode", modal}}));
}

bool waitForFile(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < deadline) {
        if (fileExists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::map<std::string, std::string> readReport(const std::string& path) {
    std::map<std::string, std::string> report;
    for (const std::string& line : lines(readFile(path))) {
        size_t equals = line.find('=');
        // Only the first '=' splits a line, so a value may itself hold '='. Lines without one are
        // skipped, and a repeated key keeps its last value.
        if (equals != std::string::npos) report[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return report;
}

int runInChild(const std::function<int()>& body) {
    // Flushes every C stream first, so buffered output is not written twice, once by each process.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == -1) throw std::runtime_error("fork failed");
    if (child == 0) {
        // 255 marks a body that threw. _exit skips the destructors and atexit handlers the child
        // inherited from the test.
        int code = 255;
        try {
            code = body();
        } catch (...) {
        }
        std::fflush(nullptr);
        ::_exit(code);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) == -1) {
        // A wait interrupted by a signal is retried; any other failure throws.
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    }
    return status;
}

}  // namespace bridge_test
