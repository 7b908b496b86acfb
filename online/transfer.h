// One HTTPS request of the online client: the seam between the client and a build's HTTP library.
// The libcurl form is transfer.cpp, the WinHTTP form platform/windows/winhttp_transfer.cpp; every
// form applies the limits declared here, and names no library's types in what it hands back.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// A transfer fails when its connection, its TLS handshake or its data stall this long (for data:
// fewer than kStallBytes sent or received in that time, about a byte a second)...
constexpr long kStallSeconds = 5;
constexpr std::uint64_t kStallBytes = 5;
// ...and when it runs longer than its ceiling, however steadily its bytes arrive: at most this.
constexpr long kTransferCeilingSeconds = 120;

struct TransferRequest {
    std::string url;
    bool post = false;
    std::string body;      // the form body of a POST
    std::string caBundle;  // a CA file (PEM), then the only trusted root; "" for the system's trust store
    // The most reply bytes accepted, given the bytes received so far (a LUT blob's header tells
    // how large it is). It never grows as more bytes arrive.
    std::function<size_t(const std::string& received)> cap;
    // false: a reply that passes the cap ends the transfer as a failure. true: the cap is where
    // the reply is enough: the transfer ends there as a whole reply, the rest unread.
    bool enoughAtCap = false;
    // The whole transfer, connection included, ends as a failure past this (the caller's time left).
    std::chrono::milliseconds ceiling = std::chrono::seconds(kTransferCeilingSeconds);
};

struct TransferResult {
    bool complete = false;  // the whole reply arrived within the limits
    long status = 0;        // the HTTP status, 0 when none came
    std::string body;

    // The reply arrived whole with a 2xx status.
    bool ok() const { return complete && status >= 200 && status < 300; }
    // The service answered: a whole reply with a status, an error status too. Anything else (no
    // connection, TLS refused, a stall, the time or size limit passed) is no answer at all.
    bool answered() const { return complete && status != 0; }
};

// Sets up and releases the build's HTTP library; one pair per client.
void transferLibraryInit();
void transferLibraryCleanup();

// Runs one request on a fresh connection: user agent "KolvaneOFX", HTTPS only, the peer's
// certificate and host name verified, no redirects followed.
TransferResult transfer(const TransferRequest& request);

// For the forms: tells a stall of the data from a transfer that keeps moving.
class StallWatch {
public:
    using Clock = std::chrono::steady_clock;
    explicit StallWatch(Clock::time_point start) : checkpoint_(start) {}
    // bytes: all bytes sent and received so far. False once the data stalled.
    bool moving(std::uint64_t bytes, Clock::time_point now);

private:
    Clock::time_point checkpoint_;  // when the last kStallBytes had moved
    std::uint64_t checkpointBytes_ = 0;
};

// What a form does after a piece of the reply: read on, end the transfer as a whole reply (the
// cap of an enoughAtCap request is reached), or end it as a failure (past the cap, or no cap).
enum class ReplyPiece { readOn, enough, refused };

// For the forms: appends a piece of the reply to body within the request's cap (an enoughAtCap
// request takes the piece up to the cap); the body's storage never grows past the cap either.
// declared: the length the reply's headers give (0 when they give none), reserved at once when it
// is within the cap.
ReplyPiece appendReply(const TransferRequest& request, std::string& body, const char* data, size_t size,
                       std::uint64_t declared);
