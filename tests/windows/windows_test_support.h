// What the Windows tests share: a scratch folder of their own, files by UTF-8 path, a clean
// application registry key, recorded message boxes and child processes.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace wintest {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& tag);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }  // UTF-8, no trailing separator
    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

private:
    std::string path_;
};

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);  // "" when missing
bool fileExists(const std::string& path);
void makeFolder(const std::string& path);

// HKCU\Software\Kolvane removed now and at the end.
class CleanApplicationKey {
public:
    CleanApplicationKey();
    ~CleanApplicationKey();
};
void setText(const std::string& valueName, const std::string& text);
void setDword(const std::string& valueName, DWORD value);

// Message boxes answered by the test instead of a person, in the order shown.
struct Box {
    std::string title;
    std::string text;
};
class RecordedBoxes {
public:
    RecordedBoxes();
    ~RecordedBoxes();
    const std::vector<Box>& boxes() const { return boxes_; }

private:
    static int onBox(void* ctx, const char* title, const char* message, int style, int buttons);
    std::vector<Box> boxes_;
};

// Both shared records made by this process (named mappings), released at the end.
class Records {
public:
    Records();
    ~Records();
};

// A second process (record_holder.exe) holding "$LutShared$" until the end of the test: kind
// "full" (the record's size, a LUT waiting) or "small" (4096 bytes).
class RecordHolder {
public:
    explicit RecordHolder(const char* kind);
    ~RecordHolder();
    RecordHolder(const RecordHolder&) = delete;
    RecordHolder& operator=(const RecordHolder&) = delete;
    bool started() const { return started_; }

private:
    HANDLE ready_, quit_, process_ = nullptr;
    bool started_ = false;
};

// Starts program with a command line (its own name first); the process handle, or null.
HANDLE startProcess(const std::string& program, const std::string& arguments);
// The folder of this test program (where its helper programs are built).
std::string programFolder();

// The plug-in DLL of this build.
std::string pluginPath();

struct FxhostRun {
    DWORD exitCode = 999;
    std::string output;  // standard output and error together
};

// Runs this build's fxhost.exe with arguments, its output into a file of folder.
FxhostRun runFxhost(const ScratchFolder& folder, const std::string& arguments);

}  // namespace wintest
