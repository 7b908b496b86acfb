// Starting the desktop application on Windows through the shell, after the registry, running,
// executable and version checks. Problems are message boxes titled "Error"; the caller is not told.
#include "platform/windows/launch.h"

#include <windows.h>

#include <shellapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "bridge/launch.h"
#include "bridge/message_box.h"
#include "platform/windows/registry.h"
#include "platform/windows/text_conversion.h"

namespace {

constexpr float kMinimumVersion = 1.5f;

struct HandleCloser {
    HANDLE handle;
    ~HandleCloser() { CloseHandle(handle); }
};

std::string executableName(const std::string& programPath) {
    const size_t last = programPath.find_last_of("\\/");
    return last == std::string::npos ? programPath : programPath.substr(last + 1);
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool canOpenForReading(const std::string& path) {
    std::FILE* file = _wfopen(utf8ToWide(path).c_str(), L"rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

// A command line is split by the C runtime's rules: backslashes count only before a double quote,
// so each such run is doubled, and every double quote is escaped.
std::string quoteArgument(const std::string& argument) {
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        quoted += c;
        backslashes = 0;
    }
    quoted.append(2 * backslashes, '\\');
    return quoted + "\"";
}

}  // namespace

uint32_t findProcessByName(const char* name) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    HandleCloser closer{snapshot};
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (wideToUtf8(entry.szExeFile) == name) return entry.th32ProcessID;
    }
    return 0;
}

bool checkDesktopAppVersion() {
    float version = 0.0f;
    std::sscanf(getRegistryValue(kApplicationKey, "Version").c_str(), "%f", &version);
    if (version < kMinimumVersion) {
        showMessage("Error", "Kolvane version 1.50 or higher is required for the OFX Plug-in. Please update Kolvane.");
        return false;
    }
    return true;
}

std::string pluginParameters(const std::string& argument) {
    return argument.empty() ? "-plugin " : "-plugin " + quoteArgument(argument);
}

bool isModalMode() {
    // A REG_DWORD 1 reads as the one byte 1; a missing value, a 0 and the text "1" do not wait.
    return getRegistryValue(kApplicationKey, "ModalPluginMode") == std::string(1, '\x01');
}

void startKolvane(const std::string& path, bool modal) {
    const std::string program = getRegistryValue(kApplicationKey, "ProgramPath");
    if (program.empty()) {
        showMessage("Error",
                    "Kolvane preferences not found. Please install Kolvane and run it before using this function.");
        return;
    }
    const std::string name = executableName(program);
    const bool running = findProcessByName(name.c_str()) != 0 || findProcessByName(lowerCase(name).c_str()) != 0;
    if (running && !modal) {
        showMessage("Error", "Kolvane is already running! Please close it and try again");
        return;
    }
    if (!canOpenForReading(program)) {
        showMessage("Error",
                    "Kolvane executable not found. Please install Kolvane and run it before using this "
                    "function.\nExpected location: " + program);
        return;
    }
    if (!checkDesktopAppVersion()) return;

    const std::wstring file = utf8ToWide(program);
    const std::wstring parameters = utf8ToWide(pluginParameters(path));
    SHELLEXECUTEINFOW execute{};
    execute.cbSize = sizeof execute;
    execute.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_DOENVSUBST;
    execute.lpVerb = L"open";
    execute.lpFile = file.c_str();
    execute.lpParameters = parameters.c_str();
    execute.nShow = SW_SHOW;
    ShellExecuteExW(&execute);
    if (execute.hProcess == nullptr) return;
    if (modal) WaitForSingleObject(execute.hProcess, INFINITE);
    CloseHandle(execute.hProcess);
}
