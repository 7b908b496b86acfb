// Where the client finds the service: build settings, overridden by the environment.
#pragma once

#include <string>

struct ServiceSettings {
    std::string origin;    // "https://host[:port]" without a trailing "/", or "" when unset
    std::string key;       // 86 characters, or "" when unset
    std::string caBundle;  // a CA bundle file, or "" for the system's trust store
};

// KOLVANE_LIBRARY_URL, KOLVANE_LIBRARY_KEY and KOLVANE_LIBRARY_CA from the environment when set
// there (even empty), else the build's values; invalid values read as unset.
ServiceSettings readServiceSettings();

// The origin when it begins with "https://" and names a host, with trailing "/" dropped; else "".
// A password must never travel in clear.
std::string validOrigin(std::string origin);
// The key when it has exactly 86 characters; else "".
std::string validKey(const std::string& key);
