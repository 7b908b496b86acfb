// The client of the online LUT library: login (or guest mode), folder listings, and LUT, preset and
// folder-icon downloads with signed requests. Every call is synchronous on the calling thread and
// waits at most 5000 ms for its reply.
//
// The service origin and the signing key are deployment values: the build settings
// KOLVANE_LIBRARY_URL and KOLVANE_LIBRARY_KEY (empty by default), overridden at run time by the
// environment variables of the same names. An origin that is not "https://..." or a key that is not
// 86 characters counts as unset, and without both the client sends nothing and behaves as with no
// network. KOLVANE_LIBRARY_CA names an optional CA bundle for verifying the service.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/lut.h"

// A downloaded body: a view of bytes that belong to a process-wide download cache and stay valid
// until the process ends. Receivers copy the bytes and never free them. memory is never null and
// always has a NUL behind the payload.
struct MemoryStruct {
    const unsigned char* memory;
    std::uint64_t size;
};

// The session string of guest mode.
extern const char* const GuestTicket;

class OnlineAPI {
public:
    // Reads the settings (see above); lastEmail and session start empty.
    OnlineAPI();
    ~OnlineAPI();
    OnlineAPI(const OnlineAPI&) = delete;
    OnlineAPI& operator=(const OnlineAPI&) = delete;

    // Endpoint paths: 0 "/lutlogin.php", 1 "/lutbrowse.php", 2 "/lutload.php", 3 "/luticon.php",
    // 4 "/mobileimage.php", 5 "/lutuse.php", anything else "".
    static const char* getRequest(int index);

    // Posts the login. Returns the service's code (1 or more: signed in; 0 or below: refused) or -5
    // when no usable answer came (no service, no connection, time-out, TLS failure, an HTTP status
    // other than 2xx, or a reply that is neither "code session" nor a bare code). Signed in: lastEmail
    // = email and session = the service's. Otherwise the session is emptied and lastEmail kept.
    // An empty e-mail is posted like any other; guest mode is loginAsGuest only.
    int login(const char* email, const char* password);

    // Guest mode: no request; lastEmail empty, session = GuestTicket. Returns 1.
    int loginAsGuest();

    // The user-facing text of a login code.
    static const char* getLoginError(int code);

    // Signed in: both the session and lastEmail are non-empty (guest mode is not).
    bool isAuth() const;
    std::string getLastEmail() const;

    // Upper-case hexadecimal HMAC-SHA512 of message under the signing key (128 characters).
    std::string sign(const std::string& message) const;

    // Non-empty and every character a decimal digit.
    static bool is_number(const std::string& s);

    // The listing of a library folder ("" is the root): the parsed JSON reply, null when no reply
    // came, a non-array value when the reply is not a JSON array. Never cached. The caller includes
    // <nlohmann/json.hpp>.
    nlohmann::json lutBrowse(const char* folder);

    // Downloads, each kept in a process-wide cache shared by all clients: a reply that arrived whole
    // is fetched once per process (a reply that is not a LUT is kept as the empty Lut); a failed
    // transfer is not kept and is tried again on the next call.
    Lut downloadLut(int id);                               // copies share the cached table
    MemoryStruct downloadLutPreset(int id);                // the desktop application's preset
    MemoryStruct donwloadIconFolder(const char* folder);  // a PNG

private:
    bool hasService() const;

    std::string baseUrl;
    std::string signingKey;
    std::string lastEmail;
    std::string session;
    std::string caBundle;
};

// Every occurrence of search (never empty) replaced, left to right; inserted text is not searched.
std::string replaceString(std::string subject, const std::string& search, const std::string& replacement);
