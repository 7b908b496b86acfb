#include "online/request_text.h"

#include <climits>

#include "core/path_utils.h"

namespace {

bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// Reads a code into `code`; false when text is not one or does not fit an int.
bool readCode(const std::string& text, int& code) {
    const bool negative = !text.empty() && text[0] == '-';
    const std::string digits = negative ? text.substr(1) : text;
    if (!isDecimal(digits)) return false;
    long long value = 0;
    for (char c : digits) {
        value = value * 10 + (c - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) return false;
    }
    if (negative) value = -value;
    if (value > INT_MAX || value < INT_MIN) return false;
    code = static_cast<int>(value);
    return true;
}

std::string signedQuery(const std::string& origin, const char* path, const std::string& email) {
    return origin + path + "?email=" + percentEncode(email);
}

}  // namespace

bool isDecimal(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string percentEncode(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (unreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string loginBody(const std::string& email, const std::string& password) {
    return "email=" + percentEncode(email) + "&password=" + percentEncode(password) + "&version=" + std::to_string(1);
}

std::string browseUrl(const std::string& origin, const std::string& email, const std::string& signature,
                      const std::string& folder) {
    return signedQuery(origin, "/lutbrowse.php", email) + "&desktop=1&session=" + signature +
           "&folder=" + percentEncode(folder);
}

std::string lutUrl(const std::string& origin, const std::string& email, const std::string& signature, int id) {
    return signedQuery(origin, "/lutload.php", email) + "&session=" + signature +
           "&id=" + std::to_string(id);
}

std::string presetUrl(const std::string& origin, const std::string& email, const std::string& signature, int id,
                      const std::string& os) {
    return lutUrl(origin, email, signature, id) + "&preset=1&version=" + std::to_string(1) + "PREMIER&os=" + os;
}

std::string iconUrl(const std::string& origin, const std::string& email, const std::string& signature,
                    const std::string& folder) {
    return signedQuery(origin, "/luticon.php", email) + "&session=" + signature +
           "&folder=" + percentEncode(folder);
}

LoginReply parseLoginReply(const std::string& reply) {
    LoginReply result;
    const std::vector<std::string> pieces = split(reply, ' ');
    int code = 0;
    if (pieces.size() >= 2 && readCode(pieces[0], code)) {
        result.code = code;
        if (code >= 1) {
            result.signedIn = true;
            result.session = pieces[1];
        }
    } else if (readCode(reply, code)) {
        result.code = code;
    }
    return result;
}
