#include "tests/windows/loopback_library.h"

#include <windows.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "platform/windows/text_conversion.h"
#include "tests/windows/windows_test_support.h"

namespace wintest {

LoopbackLibrary::LoopbackLibrary() {
    wchar_t folder[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(L"KOLVANE_TEST_LIBRARY", folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) throw std::runtime_error("KOLVANE_TEST_LIBRARY names no folder (the ctest fixture sets it)");
    folder_ = wideToUtf8(folder);
    const std::string service = readFile(folder_ + "\\service.txt");
    if (std::sscanf(service.c_str(), "port %d mute %d turncoat %d", &port_, &mutePort_, &turncoatPort_) != 3)
        throw std::runtime_error("the loopback library is not running: \"" + service + "\"");
    key_ = readFile(folder_ + "\\key.txt");
    while (!key_.empty() && (key_.back() == '\n' || key_.back() == '\r')) key_.pop_back();
}

void LoopbackLibrary::useIt() const {
    setEnvironment("KOLVANE_LIBRARY_URL", origin().c_str());
    setEnvironment("KOLVANE_LIBRARY_KEY", key_.c_str());
    setEnvironment("KOLVANE_LIBRARY_CA", caFile().c_str());
}

std::vector<LoggedLine> LoopbackLibrary::log() const {
    std::vector<LoggedLine> lines;
    std::istringstream in(readFile(folder_ + "\\requests.log"));
    for (std::string text; std::getline(in, text);) {
        const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
        if (!j.is_object()) continue;
        lines.push_back({j.value("method", ""), j.value("target", ""), j.value("body", "")});
    }
    return lines;
}

size_t LoopbackLibrary::count(const std::string& kind, const std::string& prefix) const {
    size_t n = 0;
    for (const LoggedLine& line : log())
        if (line.kind == kind && line.target.compare(0, prefix.size(), prefix) == 0) ++n;
    return n;
}

namespace {

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

size_t LoopbackLibrary::hangUps(const std::string& targetEnd) const {
    size_t n = 0;
    for (const LoggedLine& line : log())
        if (line.kind == "SENT" && endsWith(line.target, targetEnd)) ++n;
    return n;
}

size_t LoopbackLibrary::sentBeforeHangUp(const std::string& targetEnd, size_t earlier) const {
    for (int tries = 0; tries < 300; ++tries) {
        size_t seen = 0;
        for (const LoggedLine& line : log()) {
            if (line.kind != "SENT" || !endsWith(line.target, targetEnd)) continue;
            if (seen++ == earlier) return std::stoull(line.body);
        }
        Sleep(50);
    }
    return SIZE_MAX;
}

void setEnvironment(const char* name, const char* value) {
    SetEnvironmentVariableW(utf8ToWide(name).c_str(), value ? utf8ToWide(value).c_str() : nullptr);
}

Rgb8 lutColour(int id) {
    const auto wrap = [](int v) { return ((v % 256) + 256) % 256; };
    return {wrap(id * 37), wrap(255 - id * 11), wrap(id * 5 + 60)};
}

}  // namespace wintest
