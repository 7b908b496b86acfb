// The WinHTTP form of the transfer: HTTPS only, the system's certificate and host-name checks, no
// redirects, no cookies, a connection of its own for every request. Every wait (name, connection,
// handshake, sending, headers, each piece of the body) ends at the stall limit or at the request's
// ceiling, whichever comes first, and the body is judged against both between pieces.
//
// With a CA file set (KOLVANE_LIBRARY_CA), its certificates are the only trusted roots. WinHTTP
// cannot be given roots of its own, and a request it has connected goes out whatever its callbacks
// do under Wine, so the server's chain is checked first, on a TLS handshake of its own that sends
// nothing else; WinHTTP then connects with the system's root check off (host name and dates still
// on) and its own connection's certificate is checked again before the request is sent on it.
#include "online/transfer.h"

#include <windows.h>

#include <winhttp.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "platform/windows/exclusive_root.h"
#include "platform/windows/text_conversion.h"
#include "platform/windows/tls_probe.h"

namespace {

using Clock = StallWatch::Clock;

const wchar_t* const kUserAgent = L"KolvaneOFX";
const wchar_t* const kFormHeader = L"Content-Type: application/x-www-form-urlencoded\r\n";
constexpr DWORD kStallMilliseconds = kStallSeconds * 1000;
constexpr DWORD kPieceBytes = 64 * 1024;

struct InternetCloser {
    void operator()(HINTERNET handle) const { WinHttpCloseHandle(handle); }
};
using UniqueInternet = std::unique_ptr<void, InternetCloser>;

// Where an https URL points.
struct Target {
    std::wstring host;
    INTERNET_PORT port = 0;
    std::wstring pathAndQuery;
};

// Nothing for a URL that is not https, or that names a user or a password.
std::optional<Target> httpsTarget(const std::string& url) {
    const std::wstring wide = utf8ToWide(url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof(parts);
    parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUserNameLength = parts.dwPasswordLength =
        parts.dwUrlPathLength = parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(wide.c_str(), 0, 0, &parts) || parts.nScheme != INTERNET_SCHEME_HTTPS ||
        parts.dwHostNameLength == 0 || parts.dwUserNameLength != 0 || parts.dwPasswordLength != 0)
        return std::nullopt;
    Target target;
    target.host.assign(parts.lpszHostName, parts.dwHostNameLength);
    target.port = parts.nPort;
    if (parts.lpszUrlPath) target.pathAndQuery.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    if (parts.lpszExtraInfo) target.pathAndQuery.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (target.pathAndQuery.empty() || target.pathAndQuery[0] != L'/') target.pathAndQuery.insert(0, L"/");
    return target;
}

// What the request's callback checks on WinHTTP's own connection when a CA file is set.
struct Pin {
    const ExclusiveRoot* roots;
    const std::wstring* host;
    bool refused = false;
};

// Called once WinHTTP's connection is up and before the request goes out on it: a server whose
// certificate the CA file's roots do not accept (another one than the probe met) gets the request
// closed, which keeps its bytes home on Windows; the transfer fails in any case.
void CALLBACK beforeSending(HINTERNET request, DWORD_PTR context, DWORD status, void*, DWORD) {
    if (status != WINHTTP_CALLBACK_STATUS_SENDING_REQUEST || context == 0) return;
    Pin& pin = *reinterpret_cast<Pin*>(context);
    const CERT_CONTEXT* presented = nullptr;
    DWORD size = sizeof(presented);
    if (WinHttpQueryOption(request, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &presented, &size) && presented) {
        const UniqueCertificate owned(presented);
        if (pin.roots->accepts(owned.get(), *pin.host)) return;
    }
    pin.refused = true;
    WinHttpCloseHandle(request);
}

// The longest wait that keeps within the stall limit and before deadline: at least a millisecond
// (0 would mean no limit).
DWORD waitWithin(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<DWORD>(std::clamp<long long>(left, 1, kStallMilliseconds));
}

// Sets what every request has: no redirect, no keep-alive (WinHTTP would hand a later request a
// connection checked under other settings), no cookies, no answer to an authentication challenge
// (never the user's Windows logon), the wait (the stall limit, or the time left) for all of the
// reply's headers (Wine applies it to the handshake and to each wait for the headers instead).
// With a CA file the system's root check is off: the caller checks the root.
bool restrict(HINTERNET request, bool caFile, DWORD wait) {
    DWORD disabled =
        WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_KEEP_ALIVE | WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_AUTHENTICATION;
    if (!WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &disabled, sizeof(disabled))) return false;
    DWORD logon = WINHTTP_AUTOLOGON_SECURITY_LEVEL_HIGH;
    if (!WinHttpSetOption(request, WINHTTP_OPTION_AUTOLOGON_POLICY, &logon, sizeof(logon))) return false;
    WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &wait, sizeof(wait));  // not on older systems
    if (!caFile) return true;
    DWORD flags = SECURITY_FLAG_IGNORE_UNKNOWN_CA;
    return WinHttpSetOption(request, WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof(flags)) != FALSE;
}

long statusCode(HINTERNET request) {
    DWORD status = 0;
    DWORD size = sizeof(status);
    return WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                               WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)
               ? static_cast<long>(status)
               : 0;
}

// The length the reply's headers declare; 0 when they declare none, the largest count when it is
// too long to count (no cap takes it).
std::uint64_t declaredLength(HINTERNET request) {
    wchar_t text[32];
    DWORD size = sizeof(text);
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, text, &size,
                             WINHTTP_NO_HEADER_INDEX))
        return GetLastError() == ERROR_INSUFFICIENT_BUFFER ? UINT64_MAX : 0;
    std::uint64_t length = 0;
    for (size_t i = 0; i < size / sizeof(wchar_t) && text[i] != L'\0'; ++i) {
        if (text[i] < L'0' || text[i] > L'9') return 0;
        const unsigned digit = static_cast<unsigned>(text[i] - L'0');
        if (length > (UINT64_MAX - digit) / 10) return UINT64_MAX;
        length = length * 10 + digit;
    }
    return length;
}

// Reads the reply's body into body within the request's cap, the stall limit and the ceiling
// (deadline). sent: the bytes of the request's body. False when the body does not arrive whole.
bool receiveBody(HINTERNET handle, const TransferRequest& request, Clock::time_point start,
                 Clock::time_point deadline, std::uint64_t sent, std::string& body) {
    const std::uint64_t declared = declaredLength(handle);
    // A declared length past the cap fails before any of the body is read; a reply that is enough
    // at its cap may be as long as it likes.
    if (request.cap && !request.enoughAtCap && declared > request.cap("")) return false;
    StallWatch watch(start);
    std::vector<char> piece(kPieceBytes);
    std::uint64_t received = 0;
    for (;;) {
        const auto now = Clock::now();
        if (!watch.moving(sent + received, now) || now >= deadline) return false;
        // Waits for at most one piece of the connection, and no longer than the stall limit or the
        // ceiling, so a drip is judged between pieces.
        DWORD wait = waitWithin(deadline);
        WinHttpSetOption(handle, WINHTTP_OPTION_RECEIVE_TIMEOUT, &wait, sizeof(wait));
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(handle, &available)) return false;
        if (available == 0) break;
        DWORD read = 0;
        if (!WinHttpReadData(handle, piece.data(), std::min(available, kPieceBytes), &read)) return false;
        if (read == 0) break;
        switch (appendReply(request, body, piece.data(), read, declared)) {
        case ReplyPiece::readOn: break;
        case ReplyPiece::enough: return true;  // the rest is never read
        case ReplyPiece::refused: return false;
        }
        received += read;
    }
    // A connection that ended before the declared length ended a cut reply.
    return declared == 0 || received == declared;
}

// The CA file's roots once they accepted the chain the server shows on a handshake of their own,
// connection and handshake done by deadline; null when the file or the chain does not pass.
std::unique_ptr<ExclusiveRoot> checkedRoots(const std::string& caFile, const Target& target,
                                            Clock::time_point deadline) {
    std::unique_ptr<ExclusiveRoot> roots = ExclusiveRoot::load(caFile);
    if (!roots) return nullptr;
    const UniqueCertificate presented = presentedCertificate(target.host, target.port, deadline);
    if (!roots->accepts(presented.get(), target.host)) return nullptr;
    return roots;
}

TransferResult run(const TransferRequest& request) {
    const auto start = Clock::now();
    const auto deadline = start + request.ceiling;
    TransferResult result;
    const std::optional<Target> target = httpsTarget(request.url);
    if (!target || request.body.size() > MAXDWORD) return result;

    std::unique_ptr<ExclusiveRoot> roots;
    if (!request.caBundle.empty() &&
        !(roots = checkedRoots(request.caBundle, *target,
                               std::min(deadline, start + std::chrono::seconds(kStallSeconds)))))
        return result;

    const UniqueInternet session(
        WinHttpOpen(kUserAgent, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) return result;
    // Name resolution, connection, sending and each wait for the reply: the stall limit, or less
    // when the ceiling comes first.
    const int wait = static_cast<int>(waitWithin(deadline));
    WinHttpSetTimeouts(session.get(), wait, wait, wait, wait);
    const UniqueInternet connection(WinHttpConnect(session.get(), target->host.c_str(), target->port, 0));
    if (!connection) return result;
    UniqueInternet handle(WinHttpOpenRequest(connection.get(), request.post ? L"POST" : L"GET",
                                             target->pathAndQuery.c_str(), nullptr, WINHTTP_NO_REFERER,
                                             WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE));
    if (!handle || !restrict(handle.get(), roots != nullptr, waitWithin(deadline))) return result;

    Pin pin{roots.get(), &target->host};
    if (roots && WinHttpSetStatusCallback(handle.get(), beforeSending, WINHTTP_CALLBACK_FLAG_SEND_REQUEST, 0) ==
                     WINHTTP_INVALID_STATUS_CALLBACK)
        return result;
    const DWORD bodySize = request.post ? static_cast<DWORD>(request.body.size()) : 0;
    const bool sent = WinHttpSendRequest(handle.get(), request.post ? kFormHeader : WINHTTP_NO_ADDITIONAL_HEADERS,
                                         request.post ? static_cast<DWORD>(-1) : 0,
                                         bodySize ? const_cast<char*>(request.body.data()) : WINHTTP_NO_REQUEST_DATA,
                                         bodySize, bodySize, reinterpret_cast<DWORD_PTR>(&pin));
    if (pin.refused) {
        (void)handle.release();  // the callback closed it
        return result;
    }
    if (!sent || !WinHttpReceiveResponse(handle.get(), nullptr)) return result;
    result.status = statusCode(handle.get());
    result.complete = receiveBody(handle.get(), request, start, deadline, bodySize, result.body);
    if (!result.complete) std::string().swap(result.body);
    return result;
}

}  // namespace

// WinHTTP needs no set-up of its own; the handshake that checks a CA file's roots starts Winsock for
// itself.
void transferLibraryInit() {}

void transferLibraryCleanup() {}

TransferResult transfer(const TransferRequest& request) {
    try {
        return run(request);
    } catch (const std::bad_alloc&) {
        std::printf("not enough memory (realloc returned NULL)\n");
    } catch (const std::exception&) {
    }
    return TransferResult();
}
