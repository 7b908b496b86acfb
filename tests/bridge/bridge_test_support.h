// Helpers of the bridge tests: private temporary folders, environment variables, files, the
// recorded message boxes and the stand-in application's report.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace bridge_test {

using testsupport::TempDir;

// Sets an environment variable (or unsets it with null) and restores the old value.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    bool had_;
    std::string old_;
};

std::string readFile(const std::string& path);
bool fileExists(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
std::vector<std::string> lines(const std::string& text);  // split at '\n'; a final '\n' adds none

// A HOME with the preferences folder and (when text is given) the preferences file.
struct Preferences {
    explicit Preferences(const TempDir& home);
    std::string folder;  // home/.config/KolvaneMac
    std::string file;    // folder/reg.xml
    std::string buffer;  // folder/reg_buf.xml
    void write(const std::string& text) const;
    std::string text() const;
};

// A preferences text under the application key, with the given value lines.
std::string preferencesWith(const std::map<std::string, std::string>& values);

// The stand-in desktop application (built with the tests).
std::string fakeApplicationPath();

// What starting the stand-in application needs: a private HOME with the preferences folder, and a
// work folder where the application writes its report (FAKE_KOLVANE_REPORT). The folders are made
// under the TMPDIR of the moment.
struct FakeApplicationSetup {
    TempDir home;
    ScopedEnv homeEnv{"HOME", home.path().c_str()};
    Preferences prefs{home};
    TempDir work;
    std::string report = work / "report.txt";
    ScopedEnv reportEnv{"FAKE_KOLVANE_REPORT", report.c_str()};

    // Preferences naming program and ModalPluginMode modal ("1" waits for it, "0" does not).
    void useApplication(const std::string& modal, const std::string& program = fakeApplicationPath()) const;
};

// Waits (up to a minute) until the file exists; false when it never appeared.
bool waitForFile(const std::string& path);

// The "key=value" lines of the stand-in application's report.
std::map<std::string, std::string> readReport(const std::string& path);

// Runs body in a forked child process and returns its wait status (body's result is the exit
// code; a signal that ends the child shows in the status). The child never returns into the test.
int runInChild(const std::function<int()>& body);

}  // namespace bridge_test
