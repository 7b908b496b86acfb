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

// The origin when it is "https://host[:port]" with at most one trailing "/" (dropped); else "".
// A user name, a path, a query or a fragment make it "": every request is the origin followed by
// its own path, and a password must never travel in clear.
std::string validOrigin(std::string origin);
// The key when it has exactly 86 characters; else "".
std::string validKey(const std::string& key);
