#include "online/settings.h"

#include "online/environment.h"

#ifndef KOLVANE_LIBRARY_URL
#define KOLVANE_LIBRARY_URL ""
#endif
#ifndef KOLVANE_LIBRARY_KEY
#define KOLVANE_LIBRARY_KEY ""
#endif

namespace {

constexpr size_t kKeyLength = 86;
const std::string kScheme = "https://";

std::string setting(const char* name, const char* built) { return environmentText(name).value_or(built); }

}  // namespace

namespace {

bool hostCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
}

bool ipv6Character(char c) {
    return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || (c >= '0' && c <= '9') || c == ':' || c == '.';
}

// A host name, an IPv4 address or a bracketed IPv6 address; nothing else (no user, no "%").
bool validHost(const std::string& host) {
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        for (size_t i = 1; i + 1 < host.size(); ++i)
            if (!ipv6Character(host[i])) return false;
        return true;
    }
    if (host.empty()) return false;
    for (char c : host)
        if (!hostCharacter(c)) return false;
    return true;
}

bool validPort(const std::string& port) {
    if (port.empty() || port.size() > 5) return false;
    for (char c : port)
        if (c < '0' || c > '9') return false;
    const int value = std::stoi(port);
    return value >= 1 && value <= 65535;
}

}  // namespace

std::string validOrigin(std::string origin) {
    if (origin.compare(0, kScheme.size(), kScheme) != 0) return "";
    if (origin.size() > kScheme.size() && origin.back() == '/') origin.pop_back();
    const std::string authority = origin.substr(kScheme.size());
    // The port follows the last ':' that stands after any IPv6 brackets.
    const size_t bracket = authority.rfind(']');
    const size_t colon = authority.find(':', bracket == std::string::npos ? 0 : bracket);
    const std::string host = authority.substr(0, colon);
    if (!validHost(host)) return "";
    if (colon != std::string::npos && !validPort(authority.substr(colon + 1))) return "";
    return origin;
}

std::string validKey(const std::string& key) { return key.size() == kKeyLength ? key : ""; }

ServiceSettings readServiceSettings() {
    ServiceSettings s;
    s.origin = validOrigin(setting("KOLVANE_LIBRARY_URL", KOLVANE_LIBRARY_URL));
    s.key = validKey(setting("KOLVANE_LIBRARY_KEY", KOLVANE_LIBRARY_KEY));
    s.caBundle = setting("KOLVANE_LIBRARY_CA", "");
    return s;
}
