#include "online/settings.h"

#include <cstdlib>

#ifndef KOLVANE_LIBRARY_URL
#define KOLVANE_LIBRARY_URL ""
#endif
#ifndef KOLVANE_LIBRARY_KEY
#define KOLVANE_LIBRARY_KEY ""
#endif

namespace {

constexpr size_t kKeyLength = 86;
const std::string kScheme = "https://";

std::string setting(const char* name, const char* built) {
    const char* value = std::getenv(name);
    return value ? value : built;
}

}  // namespace

std::string validOrigin(std::string origin) {
    if (origin.compare(0, kScheme.size(), kScheme) != 0) return "";
    while (origin.size() > kScheme.size() && origin.back() == '/') origin.pop_back();
    if (origin.size() == kScheme.size() || origin[kScheme.size()] == '/') return "";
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
