#include "online/download_cache.h"

DownloadCache<int, Lut>& lutsCash() {
    static DownloadCache<int, Lut> cache;
    return cache;
}

DownloadCache<int, DownloadBytes>& presetCash() {
    static DownloadCache<int, DownloadBytes> cache;
    return cache;
}

DownloadCache<std::string, DownloadBytes>& iconCash() {
    static DownloadCache<std::string, DownloadBytes> cache;
    return cache;
}
