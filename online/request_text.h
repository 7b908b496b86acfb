// The texts of the requests and the reading of the login reply: pure functions, no transfer.
#pragma once

#include <string>

// Non-empty and every character a decimal digit.
bool isDecimal(const std::string& text);

// Every byte outside A-Z a-z 0-9 - . _ ~ as %XX (upper-case hex): a blank is "%20".
std::string percentEncode(const std::string& text);

// The login form body.
std::string loginBody(const std::string& email, const std::string& password);

// The four signed GET requests. signature is sign(session + the request's argument); e-mail and
// folder are encoded here.
std::string browseUrl(const std::string& origin, const std::string& email, const std::string& signature,
                      const std::string& folder);
std::string lutUrl(const std::string& origin, const std::string& email, const std::string& signature, int id);
// os: "mac" or "win", the desktop application whose preset is wanted.
std::string presetUrl(const std::string& origin, const std::string& email, const std::string& signature, int id,
                      const std::string& os);
std::string iconUrl(const std::string& origin, const std::string& email, const std::string& signature,
                    const std::string& folder);

// A login reply read: the code, and the session when the reply signs in (a code of 1 or more
// followed by a session).
struct LoginReply {
    int code = -5;
    bool signedIn = false;
    std::string session;
};

// "code session ..." (pieces cut at blanks) or a bare "code"; anything else is -5. A code is a run of
// decimal digits with an optional leading "-" that fits an int.
LoginReply parseLoginReply(const std::string& reply);
