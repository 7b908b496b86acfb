#include "tests/windows/windows_test_support.h"

#include <cstdio>
#include <stdexcept>

#include "bridge/shared_records.h"
#include "platform/dialog_hooks.h"
#include "platform/windows/registry.h"
#include "platform/windows/text_conversion.h"

// The records of the tests: null until a test makes them (the DLL's load-time definitions are not
// linked into the test programs).
std::unique_ptr<MemoryMappingFile<ImageMapping>> fileMapping;
std::unique_ptr<MemoryMappingFile<LutMapping>> lutFileMapping;

namespace wintest {

namespace {

void removeTree(const std::wstring& path) {
    WIN32_FIND_DATAW entry{};
    HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring full = path + L"\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) removeTree(full);
            else DeleteFileW(full.c_str());
        } while (FindNextFileW(search, &entry));
        FindClose(search);
    }
    RemoveDirectoryW(path.c_str());
}

}  // namespace

ScratchFolder::ScratchFolder(const std::string& tag) {
    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temp);
    path_ = wideToUtf8(temp) + "kolvane-" + tag + "-" + std::to_string(GetCurrentProcessId());
    removeTree(utf8ToWide(path_));
    makeFolder(path_);
}

ScratchFolder::~ScratchFolder() { removeTree(utf8ToWide(path_)); }

void makeFolder(const std::string& path) {
    if (!CreateDirectoryW(utf8ToWide(path).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        throw std::runtime_error("cannot make the folder " + path);
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::FILE* file = _wfopen(utf8ToWide(path).c_str(), L"wb");
    if (file == nullptr) throw std::runtime_error("cannot write " + path);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

std::string readFile(const std::string& path) {
    std::FILE* file = _wfopen(utf8ToWide(path).c_str(), L"rb");
    if (file == nullptr) return "";
    std::string bytes;
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.append(chunk, n);
    std::fclose(file);
    return bytes;
}

bool fileExists(const std::string& path) {
    return GetFileAttributesW(utf8ToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

CleanApplicationKey::CleanApplicationKey() { RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Kolvane"); }
CleanApplicationKey::~CleanApplicationKey() { RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Kolvane"); }

void setText(const std::string& valueName, const std::string& text) {
    if (!setValueInReg(kApplicationKey, valueName, text)) throw std::runtime_error("cannot write " + valueName);
}

void setDword(const std::string& valueName, DWORD value) {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Kolvane", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    RegSetValueExW(key, utf8ToWide(valueName).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                   sizeof value);
    RegCloseKey(key);
}

RecordedBoxes::RecordedBoxes() {
    KolvaneDialogHooks hooks{this, &RecordedBoxes::onBox, nullptr, nullptr};
    KolvaneSetDialogHooks(&hooks);
}

RecordedBoxes::~RecordedBoxes() { KolvaneSetDialogHooks(nullptr); }

int RecordedBoxes::onBox(void* ctx, const char* title, const char* message, int, int) {
    static_cast<RecordedBoxes*>(ctx)->boxes_.push_back(Box{title, message});
    return 0;
}

Records::Records() {
    fileMapping = std::make_unique<MemoryMappingFile<ImageMapping>>(kImageMappingName, sizeof(ImageMapping), true, true);
    lutFileMapping = std::make_unique<MemoryMappingFile<LutMapping>>(kLutMappingName, sizeof(LutMapping), true, true);
}

Records::~Records() {
    fileMapping.reset();
    lutFileMapping.reset();
}

RecordHolder::RecordHolder(const char* kind)
    : ready_(CreateEventA(nullptr, TRUE, FALSE, "KolvaneHolderReady")),
      quit_(CreateEventA(nullptr, TRUE, FALSE, "KolvaneHolderQuit")) {
    ResetEvent(ready_);
    ResetEvent(quit_);
    process_ = startProcess(programFolder() + "\\record_holder.exe", kind);
    HANDLE either[] = {ready_, process_};
    started_ = process_ != nullptr && WaitForMultipleObjects(2, either, FALSE, 30000) == WAIT_OBJECT_0;
}

RecordHolder::~RecordHolder() {
    SetEvent(quit_);
    if (process_) {
        WaitForSingleObject(process_, 30000);
        CloseHandle(process_);
    }
    CloseHandle(ready_);
    CloseHandle(quit_);
}

HANDLE startProcess(const std::string& program, const std::string& arguments) {
    std::wstring commandLine = utf8ToWide("\"" + program + "\" " + arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(utf8ToWide(program).c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &info))
        return nullptr;
    CloseHandle(info.hThread);
    return info.hProcess;
}

std::string programFolder() {
    wchar_t self[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, n);
    return wideToUtf8(path.substr(0, path.find_last_of(L"\\/")));
}

std::string pluginPath() {
    const std::string bin = programFolder();
    return bin.substr(0, bin.find_last_of("\\/")) + "\\lib\\KolvanePlugin.dll";
}

FxhostRun runFxhost(const ScratchFolder& folder, const std::string& arguments) {
    const std::string log = folder / "fxhost.log";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE file = CreateFileW(utf8ToWide(log).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = file;
    startup.hStdError = file;
    PROCESS_INFORMATION info{};
    std::wstring commandLine = utf8ToWide("\"" + programFolder() + "\\fxhost.exe\" " + arguments);
    FxhostRun run;
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info)) {
        WaitForSingleObject(info.hProcess, 120000);
        GetExitCodeProcess(info.hProcess, &run.exitCode);
        CloseHandle(info.hProcess);
        CloseHandle(info.hThread);
    }
    CloseHandle(file);
    run.output = readFile(log);
    return run;
}

}  // namespace wintest
