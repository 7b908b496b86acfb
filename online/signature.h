// The arithmetic of the request signature, one form per build: Crypto++ (signature.cpp) or the
// system's cryptography (the Windows build's form in platform/windows).
#pragma once

#include <string>

// HMAC-SHA512 of message keyed with the key's bytes as they are, as 128 upper-case hexadecimal
// digits. "" only when the system cannot compute it.
std::string hmacSha512Hex(const std::string& key, const std::string& message);
