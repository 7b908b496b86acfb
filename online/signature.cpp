// The request signature: HMAC-SHA512 under the signing key, as upper-case hexadecimal.
#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <cryptopp/hmac.h>
#include <cryptopp/sha.h>

#include "online/online_api.h"

std::string OnlineAPI::sign(const std::string& message) const {
    using namespace CryptoPP;
    // The key's characters are the raw key bytes.
    HMAC<SHA512> hmac(reinterpret_cast<const byte*>(signingKey.data()), signingKey.size());
    std::string hex;
    StringSource pump(message, true, new HashFilter(hmac, new HexEncoder(new StringSink(hex), true)));
    return hex;
}
