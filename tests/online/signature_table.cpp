// Prints the request signature of a fixed table of keys and messages, one line each. Both builds
// print the table and the Windows build's tests compare the two: the BCrypt form must sign what
// the Crypto++ form signs, byte for byte.
#include <cstdio>
#include <string>
#include <vector>

#include "online/signature.h"

int main() {
    const std::string key = "kT3st-Key.for_the~loopback-library0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOP";
    std::string everyByte;
    for (int i = 0; i < 3 * 1024 * 1024 + 17; ++i) everyByte += static_cast<char>(i * 7 + i / 256);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {key, ""},
        {key, "My Looks"},
        {key, "guest10"},
        {key, "bob-session\nMy Looks"},  // a session with the line feed the service sent
        {key, "a&b #+=/\xC3\xBC"},
        {key, std::string("before\0after", 12)},
        {key, everyByte},
        {std::string(86, '\xFF'), "key bytes above 127"},
        {"Jefe", "what do ya want for nothing?"},
        {std::string(131, '\xAA'), "Test Using Larger Than Block-Size Key - Hash Key First"},
    };
    for (const auto& [k, message] : cases) std::printf("%s\n", hmacSha512Hex(k, message).c_str());
    return 0;
}
