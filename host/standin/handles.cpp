// The process-wide handle store. A handle is a host-owned cell holding the address of the bytes;
// unlocked bytes may be moved to a new address between commands, as the effect API allows.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "host/standin/standin.h"

namespace standin::handles {
namespace {

constexpr unsigned char kPoison = 0xDB;
constexpr unsigned char kFresh = 0xCD;  // new bytes are not zero, as with a real host

struct Block {
    A_u_long size = 0;
    int locks = 0;
};

struct Store {
    std::mutex mutex;
    std::map<PF_Handle, Block> blocks;
    bool moving = true;
    int badCalls = 0;
};

// Never destroyed: handles may outlive any one host, and the plug-in may hold some until exit.
Store& store() {
    static Store* s = new Store;
    return *s;
}

// The store with its mutex held for as long as this object lives.
class LockedStore {
public:
    LockedStore() : store_(store()), guard_(store_.mutex) {}
    Store& operator*() { return store_; }
    Store* operator->() { return &store_; }

private:
    Store& store_;
    std::lock_guard<std::mutex> guard_;
};

unsigned char* allocate(A_u_long size) {
    unsigned char* bytes = new unsigned char[std::max<A_u_long>(size, 1)];
    std::memset(bytes, kFresh, std::max<A_u_long>(size, 1));
    return bytes;
}

void release(unsigned char* bytes, A_u_long size) {
    std::memset(bytes, kPoison, size);  // a stale reader sees garbage even without a sanitizer
    delete[] bytes;
}

unsigned char* bytesOf(PF_Handle h) { return static_cast<unsigned char*>(*h); }

// The handle's block; null when the store does not know it.
Block* peek(Store& s, PF_Handle h) {
    auto it = h ? s.blocks.find(h) : s.blocks.end();
    return it == s.blocks.end() ? nullptr : &it->second;
}

// Looks the handle up; counts a bad call when the store does not know it.
Block* find(Store& s, PF_Handle h) {
    Block* b = peek(s, h);
    if (!b) ++s.badCalls;
    return b;
}

}  // namespace

PF_Handle create(A_u_long size) {
    LockedStore s;
    PF_Handle h = new void*(allocate(size));
    s->blocks[h] = Block{size, 0};
    return h;
}

void* lock(PF_Handle h) {
    LockedStore s;
    Block* b = find(*s, h);
    if (!b) return nullptr;
    ++b->locks;
    return *h;
}

void unlock(PF_Handle h) {
    LockedStore s;
    Block* b = find(*s, h);
    if (b && b->locks > 0) --b->locks;
}

void dispose(PF_Handle h) {
    LockedStore s;
    Block* b = find(*s, h);
    if (!b) return;
    release(bytesOf(h), b->size);
    s->blocks.erase(h);
    delete h;
}

A_u_long size(PF_Handle h) {
    LockedStore s;
    Block* b = find(*s, h);
    return b ? b->size : 0;
}

bool isLive(PF_Handle h) {
    LockedStore s;
    return peek(*s, h) != nullptr;
}

int lockCount(PF_Handle h) {
    LockedStore s;
    const Block* b = peek(*s, h);
    return b ? b->locks : 0;
}

std::vector<unsigned char> bytes(PF_Handle h) {
    LockedStore s;
    const Block* b = peek(*s, h);
    if (!b) return {};
    return std::vector<unsigned char>(bytesOf(h), bytesOf(h) + b->size);
}

PF_Handle fromBytes(const std::vector<unsigned char>& content) {
    PF_Handle h = create(static_cast<A_u_long>(content.size()));
    if (!content.empty()) std::memcpy(*h, content.data(), content.size());
    return h;
}

void moveUnlocked() {
    LockedStore s;
    if (!s->moving) return;
    for (auto& [h, block] : s->blocks) {
        if (block.locks > 0) continue;
        unsigned char* moved = allocate(block.size);
        std::memcpy(moved, bytesOf(h), block.size);
        release(bytesOf(h), block.size);
        *h = moved;
    }
}

void setMoving(bool on) { LockedStore()->moving = on; }

bool moving() { return LockedStore()->moving; }

size_t liveCount() { return LockedStore()->blocks.size(); }

int badHandleCalls() { return LockedStore()->badCalls; }

void resetBadHandleCalls() { LockedStore()->badCalls = 0; }

}  // namespace standin::handles
