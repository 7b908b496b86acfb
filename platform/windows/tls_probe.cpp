// A TLS client handshake through Schannel on a socket of our own, with nothing sent after it.
// Winsock 2 before anything that includes windows.h (which would bring the first Winsock).
#include <winsock2.h>
#include <ws2tcpip.h>

#include "platform/windows/tls_probe.h"

#define SECURITY_WIN32
#include <schannel.h>
#include <security.h>

#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// The most the server may send during the handshake: several times what a certificate chain takes.
constexpr size_t kMaxHandshakeBytes = 256 * 1024;
constexpr int kReceivePiece = 16 * 1024;

class WinsockSession {
public:
    WinsockSession() { started_ = WSAStartup(MAKEWORD(2, 2), &data_) == 0; }
    ~WinsockSession() {
        if (started_) WSACleanup();
    }
    bool started() const { return started_; }

private:
    WSADATA data_{};
    bool started_ = false;
};

class Socket {
public:
    explicit Socket(SOCKET s) : s_(s) {}
    Socket(Socket&& other) noexcept : s_(other.s_) { other.s_ = INVALID_SOCKET; }
    ~Socket() {
        if (s_ != INVALID_SOCKET) closesocket(s_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    Socket& operator=(Socket&&) = delete;
    SOCKET get() const { return s_; }
    bool valid() const { return s_ != INVALID_SOCKET; }

private:
    SOCKET s_;
};

struct AddressesFreer {
    void operator()(ADDRINFOW* addresses) const { FreeAddrInfoW(addresses); }
};

class Credentials {
public:
    Credentials() {
        SCHANNEL_CRED config{};
        config.dwVersion = SCHANNEL_CRED_VERSION;
        // The certificate is judged by the caller; no client certificate is ever offered.
        config.dwFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS;
        valid_ = AcquireCredentialsHandleW(nullptr, const_cast<wchar_t*>(UNISP_NAME_W), SECPKG_CRED_OUTBOUND, nullptr,
                                           &config, nullptr, nullptr, &handle_, nullptr) == SEC_E_OK;
    }
    ~Credentials() {
        if (valid_) FreeCredentialsHandle(&handle_);
    }
    Credentials(const Credentials&) = delete;
    Credentials& operator=(const Credentials&) = delete;
    bool valid() const { return valid_; }
    CredHandle* get() { return &handle_; }

private:
    CredHandle handle_{};
    bool valid_ = false;
};

class SecurityContext {
public:
    ~SecurityContext() {
        if (made) DeleteSecurityContext(&handle);
    }
    CtxtHandle handle{};
    bool made = false;
};

struct ContextBufferFreer {
    void operator()(void* buffer) const { FreeContextBuffer(buffer); }
};

// Waits until s can be written (write) or read, at most until deadline.
bool ready(SOCKET s, bool write, Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    timeval wait{static_cast<long>(left / 1000000), static_cast<long>(left % 1000000)};
    fd_set wanted, failed;
    FD_ZERO(&wanted);
    FD_ZERO(&failed);
    FD_SET(s, &wanted);
    FD_SET(s, &failed);
    if (select(0, write ? nullptr : &wanted, write ? &wanted : nullptr, &failed, &wait) <= 0) return false;
    return FD_ISSET(s, &wanted) && !FD_ISSET(s, &failed);
}

// A non-blocking socket connected to address by deadline, or an invalid one.
Socket connectTo(const ADDRINFOW& address, Clock::time_point deadline) {
    Socket s(socket(address.ai_family, address.ai_socktype, address.ai_protocol));
    u_long nonBlocking = 1;
    if (!s.valid() || ioctlsocket(s.get(), FIONBIO, &nonBlocking) != 0) return Socket(INVALID_SOCKET);
    if (connect(s.get(), address.ai_addr, static_cast<int>(address.ai_addrlen)) != 0) {
        if (WSAGetLastError() != WSAEWOULDBLOCK || !ready(s.get(), true, deadline)) return Socket(INVALID_SOCKET);
        int error = 0;
        int size = sizeof(error);
        if (getsockopt(s.get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) != 0 || error != 0)
            return Socket(INVALID_SOCKET);
    }
    return s;
}

bool sendAll(SOCKET s, const char* data, size_t size, Clock::time_point deadline) {
    while (size > 0) {
        const int sent = send(s, data, static_cast<int>(size), 0);
        if (sent > 0) {
            data += sent;
            size -= static_cast<size_t>(sent);
        } else if (sent < 0 && WSAGetLastError() == WSAEWOULDBLOCK) {
            if (!ready(s, true, deadline)) return false;
        } else {
            return false;
        }
    }
    return true;
}

// Appends what the server sends next to received; false when it closes, fails, passes the
// handshake's size or keeps silent until deadline.
bool receiveMore(SOCKET s, std::string& received, Clock::time_point deadline) {
    char piece[kReceivePiece];
    for (;;) {
        const int got = recv(s, piece, sizeof(piece), 0);
        if (got > 0) {
            if (received.size() + static_cast<size_t>(got) > kMaxHandshakeBytes) return false;
            received.append(piece, static_cast<size_t>(got));
            return true;
        }
        if (got == 0 || WSAGetLastError() != WSAEWOULDBLOCK || !ready(s, false, deadline)) return false;
    }
}

UniqueCertificate handshake(SOCKET s, std::wstring host, Clock::time_point deadline) {
    Credentials credentials;
    if (!credentials.valid()) return nullptr;
    const ULONG wanted = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT | ISC_REQ_CONFIDENTIALITY |
                         ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM | ISC_REQ_MANUAL_CRED_VALIDATION;
    SecurityContext context;
    std::string received;  // the server's bytes the handshake has not taken yet
    for (;;) {
        SecBuffer out{0, SECBUFFER_TOKEN, nullptr};
        SecBufferDesc outDesc{SECBUFFER_VERSION, 1, &out};
        SecBuffer in[2] = {{static_cast<ULONG>(received.size()), SECBUFFER_TOKEN, received.data()},
                           {0, SECBUFFER_EMPTY, nullptr}};
        SecBufferDesc inDesc{SECBUFFER_VERSION, 2, in};
        ULONG attributes = 0;
        const bool first = !context.made;
        const SECURITY_STATUS status =
            InitializeSecurityContextW(credentials.get(), first ? nullptr : &context.handle, host.data(), wanted, 0, 0,
                                       first ? nullptr : &inDesc, 0, first ? &context.handle : nullptr, &outDesc,
                                       &attributes, nullptr);
        const std::unique_ptr<void, ContextBufferFreer> token(out.pvBuffer);
        if (first && (status == SEC_I_CONTINUE_NEEDED || status == SEC_E_OK)) context.made = true;
        if (status == SEC_E_INCOMPLETE_MESSAGE) {
            if (!receiveMore(s, received, deadline)) return nullptr;
            continue;
        }
        // Anything else (a client certificate asked for among them) ends the probe.
        if (status != SEC_E_OK && status != SEC_I_CONTINUE_NEEDED) return nullptr;
        if (out.cbBuffer > 0 && !sendAll(s, static_cast<const char*>(out.pvBuffer), out.cbBuffer, deadline))
            return nullptr;
        if (!first) {
            if (in[1].BufferType == SECBUFFER_EXTRA && in[1].cbBuffer <= received.size())
                received.erase(0, received.size() - in[1].cbBuffer);
            else
                received.clear();
        }
        if (status == SEC_E_OK) break;
        if (received.empty() && !receiveMore(s, received, deadline)) return nullptr;
    }
    const CERT_CONTEXT* presented = nullptr;
    if (QueryContextAttributesW(&context.handle, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &presented) != SEC_E_OK)
        return nullptr;
    return UniqueCertificate(presented);
}

}  // namespace

UniqueCertificate presentedCertificate(const std::wstring& host, unsigned short port, Clock::time_point deadline) {
    const WinsockSession winsock;
    if (!winsock.started()) return nullptr;
    ADDRINFOW hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    ADDRINFOW* found = nullptr;
    if (GetAddrInfoW(host.c_str(), std::to_wstring(port).c_str(), &hints, &found) != 0) return nullptr;
    const std::unique_ptr<ADDRINFOW, AddressesFreer> addresses(found);
    for (const ADDRINFOW* address = found; address; address = address->ai_next) {
        const Socket s = connectTo(*address, deadline);
        // The first address that answers decides.
        if (s.valid()) return handshake(s.get(), host, deadline);
    }
    return nullptr;
}
