// The process-wide download caches: filled on first use, never emptied. Only the host's thread
// reaches them (their creation on first use is the one thread-safe step).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/lut.h"

template <class Key, class Value>
class DownloadCache {
public:
    // The value kept under key; otherwise fetch()'s value, which is kept when there is one. Null
    // when fetch() has none (a failed transfer is tried again next time). Kept values never move.
    template <class Fetch>
    const Value* lookUpOrFetch(const Key& key, Fetch&& fetch) {
        const auto found = entries.find(key);
        if (found != entries.end()) return &found->second;
        std::optional<Value> value = fetch();
        if (!value) return nullptr;
        return &entries.emplace(key, std::move(*value)).first->second;
    }

private:
    std::map<Key, Value> entries;
};

// Bytes of a download followed by one NUL.
using DownloadBytes = std::vector<unsigned char>;

DownloadCache<int, Lut>& lutsCash();
DownloadCache<int, DownloadBytes>& presetCash();
DownloadCache<std::string, DownloadBytes>& iconCash();
