// The client of the online LUT library: login (or guest mode), folder listings, and LUT, preset and
// folder-icon downloads with signed requests. Every call is synchronous on the calling thread.
//
// Each reply is bounded: by size and, for a listing, by its entries (see reply_limits.h), by a
// stall of 5 s in its connection, handshake or data, and by 120 s in all. A press of the user (from
// beginPress(), or from the client's construction) ends its transfers after kPressLimit in all: a
// transfer still running then is cut. Once a transfer fails without an answer from the service (no
// connection, TLS refused, a stall, a limit passed, the press's time up) or a listing holds too
// many entries, the client sends nothing more until beginPress(): one press of the user waits for
// at most one such failure.
//
// The service origin and the signing key are deployment values: the build settings
// KOLVANE_LIBRARY_URL and KOLVANE_LIBRARY_KEY (empty by default), overridden at run time by the
// environment variables of the same names. An origin other than "https://host[:port]" or a key that
// is not 86 characters counts as unset, and without both the client sends nothing and behaves as
// with no network. KOLVANE_LIBRARY_CA names an optional CA file (PEM): then its certificates are
// the only trusted roots (without it, the system's trust store verifies the service). A file that
// cannot be read trusts nothing: every transfer fails before a request is sent.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/lut.h"

// A downloaded body: a view of bytes that the client that handed it out keeps alive until its next
// call of the same kind (downloadLutPreset for a preset; donwloadIconFolder, or a cachedIcon that
// finds one, for an icon) or until it ends, whether or not the cache still keeps them. Receivers
// copy the bytes at once and never free them. memory is never null and always has a NUL behind
// the payload.
struct MemoryStruct {
    const unsigned char* memory;
    std::uint64_t size;
};

struct TransferRequest;
struct TransferResult;

// The session string of guest mode.
extern const char* const GuestTicket;

// How long one press of the user may spend on its transfers, all of them together.
constexpr std::chrono::milliseconds kPressLimit = std::chrono::seconds(300);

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
    // other than 2xx, or a reply that is neither "code session" nor a bare code) or an earlier
    // transfer of the press got no answer. Signed in: lastEmail
    // = email and session = the service's. Otherwise the session is emptied and lastEmail kept.
    // An empty e-mail is posted like any other; guest mode is loginAsGuest only.
    int login(const char* email, const char* password);

    // Guest mode: no request; lastEmail empty, session = GuestTicket. Returns 1.
    int loginAsGuest();

    // A new press of the user: requests go out again after a transfer that got no answer, and the
    // press's time starts again. A client made for one press needs no call.
    void beginPress();
    // The time a press may spend on its transfers (kPressLimit unless set); for the current press
    // too.
    void setPressLimit(std::chrono::milliseconds limit);

    // The user-facing text of a login code.
    static const char* getLoginError(int code);

    // Signed in: both the session and lastEmail are non-empty (guest mode is not).
    bool isAuth() const;
    std::string getLastEmail() const;

    // Upper-case hexadecimal HMAC-SHA512 of message under the signing key (128 characters).
    std::string sign(const std::string& message) const;

    // Non-empty and every character a decimal digit.
    static bool is_number(const std::string& s);

    // The listing of a library folder ("" is the root): the parsed JSON reply; null when no reply
    // came, or when the reply holds more than kListingEntries entries (then the rest of the press
    // sends nothing, as after a reply past its cap); a non-array value when the reply is not a
    // JSON array or nests deeper than a listing may. Never cached. The caller includes
    // <nlohmann/json.hpp>.
    nlohmann::json lutBrowse(const char* folder);

    // Downloads, each kept in a process-wide cache shared by all clients within one byte budget: a
    // reply that arrived whole with a 2xx status is fetched once while it stays kept; anything
    // else (a failed transfer, an error status) is not kept and is tried again on the next call. A
    // LUT reply is read only as far as its header needs (Lut::blobSizeLimit; the rest is never
    // read) and decoded from those bytes: one that holds no LUT (a page of text, a bad header, too
    // few bytes) is kept as the empty Lut.
    Lut downloadLut(int id);                               // copies share the cached table
    MemoryStruct downloadLutPreset(int id);                // the desktop application's preset
    MemoryStruct donwloadIconFolder(const char* folder);  // a PNG

    // What downloadLut and donwloadIconFolder would hand back from the cache alone: nothing when
    // it holds no such download. Never sends a request (a drawing pass may ask).
    std::optional<Lut> cachedLut(int id);
    std::optional<MemoryStruct> cachedIcon(const char* folder);

private:
    bool hasService() const;
    // Runs the request within the press's time left unless an earlier one got no answer or the
    // time is up; remembers when this one got none.
    TransferResult send(TransferRequest request);
    // The body of a GET that arrived whole with a 2xx status within cap bytes (enoughAtCap: its
    // first cap bytes, the rest unread); nothing otherwise.
    std::optional<std::string> fetchBody(const std::string& url, std::function<size_t(const std::string&)> cap,
                                         bool enoughAtCap = false);

    std::string baseUrl;
    std::string signingKey;
    std::string lastEmail;
    std::string session;
    std::string caBundle;
    bool silent = false;  // a transfer of this press got no answer
    std::chrono::steady_clock::time_point pressStart = std::chrono::steady_clock::now();
    std::chrono::milliseconds pressLimit = kPressLimit;
    // The bytes of the last preset and icon handed out, kept alive for their views.
    std::shared_ptr<const std::string> heldPreset;
    std::shared_ptr<const std::string> heldIcon;
};

// Every occurrence of search (never empty) replaced, left to right; inserted text is not searched.
std::string replaceString(std::string subject, const std::string& search, const std::string& replacement);
