#include "online/download_cache.h"

namespace {

// What a kept entry costs beside its payload: its key, map and list nodes.
constexpr size_t kEntryBookkeeping = 256;

size_t lutCost(const Lut& lut) {
    const size_t n = lut.getData() ? static_cast<size_t>(lut.getDimSize()) : 0;
    return kEntryBookkeeping + n * n * n * 4 * sizeof(float);
}

size_t bytesCost(const DownloadBytes& bytes) { return kEntryBookkeeping + (bytes ? bytes->capacity() : 0); }

}  // namespace

CacheBudget::Ticket CacheBudget::admit(size_t bytes, std::function<void()> evict) {
    while (!uses_.empty() && limit_ - used_ < bytes) {
        CacheUse& oldest = uses_.back();
        used_ -= oldest.bytes;
        oldest.evict();
        uses_.pop_back();
    }
    used_ += bytes;
    uses_.push_front({bytes, std::move(evict)});
    return uses_.begin();
}

void CacheBudget::touch(Ticket ticket) { uses_.splice(uses_.begin(), uses_, ticket); }

void CacheBudget::evictAll() {
    for (CacheUse& use : uses_) use.evict();
    uses_.clear();
    used_ = 0;
}

CacheBudget& downloadBudget() {
    static CacheBudget budget(kDownloadCacheBudget);
    return budget;
}

DownloadCache<int, Lut>& lutsCash() {
    static DownloadCache<int, Lut> cache(downloadBudget(), lutCost);
    return cache;
}

DownloadCache<int, DownloadBytes>& presetCash() {
    static DownloadCache<int, DownloadBytes> cache(downloadBudget(), bytesCost);
    return cache;
}

DownloadCache<std::string, DownloadBytes>& iconCash() {
    static DownloadCache<std::string, DownloadBytes> cache(downloadBudget(), bytesCost);
    return cache;
}

void emptyDownloadCaches() { downloadBudget().evictAll(); }
