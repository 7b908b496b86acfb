// The Crypto++ form of the request signature.
#include "online/signature.h"

#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <cryptopp/hmac.h>
#include <cryptopp/sha.h>

std::string hmacSha512Hex(const std::string& key, const std::string& message) {
    using namespace CryptoPP;
    HMAC<SHA512> hmac(reinterpret_cast<const byte*>(key.data()), key.size());
    std::string hex;
    StringSource pump(message, true, new HashFilter(hmac, new HexEncoder(new StringSink(hex), true)));
    return hex;
}
