// The Windows form of the request signature: HMAC-SHA512 through BCrypt.
#include "online/signature.h"

#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace {

constexpr ULONG kTagBytes = 64;

struct ProviderCloser {
    void operator()(void* provider) const { BCryptCloseAlgorithmProvider(provider, 0); }
};
struct HashDestroyer {
    void operator()(void* hash) const { BCryptDestroyHash(hash); }
};

PUCHAR bytes(const std::string& text) { return reinterpret_cast<PUCHAR>(const_cast<char*>(text.data())); }

}  // namespace

std::string hmacSha512Hex(const std::string& key, const std::string& message) {
    BCRYPT_ALG_HANDLE provider = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&provider, BCRYPT_SHA512_ALGORITHM, nullptr,
                                                    BCRYPT_ALG_HANDLE_HMAC_FLAG)))
        return "";
    const std::unique_ptr<void, ProviderCloser> ownedProvider(provider);
    if (key.size() > ULONG_MAX) return "";
    // No hash object given: the provider keeps its own.
    BCRYPT_HASH_HANDLE hash = nullptr;
    if (!BCRYPT_SUCCESS(BCryptCreateHash(provider, &hash, nullptr, 0, bytes(key), static_cast<ULONG>(key.size()), 0)))
        return "";
    const std::unique_ptr<void, HashDestroyer> ownedHash(hash);
    for (size_t at = 0; at < message.size();) {
        const ULONG piece = static_cast<ULONG>(std::min<size_t>(message.size() - at, ULONG_MAX));
        if (!BCRYPT_SUCCESS(BCryptHashData(hash, bytes(message) + at, piece, 0))) return "";
        at += piece;
    }
    UCHAR tag[kTagBytes];
    if (!BCRYPT_SUCCESS(BCryptFinishHash(hash, tag, kTagBytes, 0))) return "";

    static const char kHex[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(2 * kTagBytes);
    for (UCHAR b : tag) {
        hex += kHex[b >> 4];
        hex += kHex[b & 15];
    }
    return hex;
}
