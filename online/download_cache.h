// The process-wide download caches: LUTs, presets and folder icons, kept under one byte budget;
// the least recently used entries leave first. Only the host's thread reaches them (their creation
// on first use is the one thread-safe step).
#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/lut.h"

// One kept entry as the budget sees it.
struct CacheUse {
    size_t bytes;
    std::function<void()> evict;  // removes the entry from its cache
};

// The byte budget that several caches share, and the order in which their entries were last used.
class CacheBudget {
public:
    explicit CacheBudget(size_t limit) : limit_(limit) {}
    CacheBudget(const CacheBudget&) = delete;
    CacheBudget& operator=(const CacheBudget&) = delete;

    using Ticket = std::list<CacheUse>::iterator;

    // Whether an entry of this many bytes may be kept at all.
    bool fits(size_t bytes) const { return bytes <= limit_; }
    // Takes in an entry of bytes, first evicting least recently used ones until it fits. The
    // entry must fit.
    Ticket admit(size_t bytes, std::function<void()> evict);
    // Evicts every entry.
    void evictAll();
    // The entry was used: it leaves last now.
    void touch(Ticket ticket);
    size_t used() const { return used_; }
    size_t limit() const { return limit_; }

private:
    std::list<CacheUse> uses_;  // most recently used first
    size_t limit_;
    size_t used_ = 0;
};

// The bytes a key takes beside an entry's bookkeeping: it is stored twice.
inline size_t keyBytes(int) { return 0; }
inline size_t keyBytes(const std::string& key) { return 2 * key.size(); }

template <class Key, class Value>
class DownloadCache {
public:
    // cost: the bytes a kept value takes, its bookkeeping included.
    DownloadCache(CacheBudget& budget, size_t (*cost)(const Value&)) : budget_(budget), cost_(cost) {}
    DownloadCache(const DownloadCache&) = delete;
    DownloadCache& operator=(const DownloadCache&) = delete;

    // The value kept under key (a copy); otherwise fetch()'s value, kept when it fits the budget.
    // Nothing when fetch() has none (a failed transfer is tried again next time).
    template <class Fetch>
    std::optional<Value> lookUpOrFetch(const Key& key, Fetch&& fetch) {
        if (std::optional<Value> kept = lookUp(key)) return kept;
        std::optional<Value> value = fetch();
        if (!value) return value;
        const size_t bytes = cost_(*value) + keyBytes(key);
        if (!budget_.fits(bytes)) return value;
        // The ticket is made first: its evictions may empty this very cache.
        const CacheBudget::Ticket ticket = budget_.admit(bytes, [this, key] { entries_.erase(key); });
        entries_.emplace(key, Kept{*value, ticket});
        return value;
    }

    // The value kept under key (a copy), or nothing; never fetches.
    std::optional<Value> lookUp(const Key& key) {
        const auto found = entries_.find(key);
        if (found == entries_.end()) return std::nullopt;
        budget_.touch(found->second.ticket);
        return found->second.value;
    }

    bool holds(const Key& key) const { return entries_.count(key) != 0; }

private:
    struct Kept {
        Value value;
        CacheBudget::Ticket ticket;
    };
    CacheBudget& budget_;
    size_t (*cost_)(const Value&);
    std::map<Key, Kept> entries_;
};

// The bytes of a preset or icon download; copies share them.
using DownloadBytes = std::shared_ptr<const std::string>;

// 256 MiB over the three caches below.
constexpr size_t kDownloadCacheBudget = 256 * 1024 * 1024;

CacheBudget& downloadBudget();
DownloadCache<int, Lut>& lutsCash();
DownloadCache<int, DownloadBytes>& presetCash();
DownloadCache<std::string, DownloadBytes>& iconCash();

// Empties the three caches of this process (a test starts from none kept).
void emptyDownloadCaches();
