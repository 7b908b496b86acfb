// The loopback online library as the Windows tests see it: started by the library_service fixture
// (tests/windows/library_service.sh) in the folder KOLVANE_TEST_LIBRARY names.
#pragma once

#include <string>
#include <vector>

namespace wintest {

// One line of the service's log: "GET", "POST", "TLS" (a handshake; body "ok" or "failed"), ...
struct LoggedLine {
    std::string kind;
    std::string target;  // a request's target, query included, as it went out
    std::string body;    // a POST's form body; a handshake's outcome
};

class LoopbackLibrary {
public:
    // Reads the fixture's folder; throws std::runtime_error when the service is not running.
    LoopbackLibrary();

    std::string origin() const { return "https://localhost:" + std::to_string(port_); }
    std::string caFile() const { return folder_ + "\\ca.pem"; }
    std::string otherCaFile() const { return folder_ + "\\other-ca.pem"; }
    const std::string& key() const { return key_; }
    int mutePort() const { return mutePort_; }
    // The same library under its certificate and, every other connection, under one that the other
    // CA signed for the same name.
    int turncoatPort() const { return turncoatPort_; }

    // Points the clients made afterwards at the service: KOLVANE_LIBRARY_URL, KOLVANE_LIBRARY_KEY and
    // KOLVANE_LIBRARY_CA (the service's CA) in the process environment.
    void useIt() const;

    std::vector<LoggedLine> log() const;
    // Lines of kind ("GET", "POST" or "TLS") whose target begins with prefix.
    size_t count(const std::string& kind, const std::string& prefix = "") const;
    // GET and POST lines: requests that arrived.
    size_t requests() const { return count("GET") + count("POST"); }
    // The bytes a body without end or a drip had sent when the client hung up, for the first hang-up
    // after the first `earlier` of a request whose target ends with targetEnd (waits for the
    // service to notice); the largest count when it never does.
    size_t sentBeforeHangUp(const std::string& targetEnd, size_t earlier) const;
    // Hang-ups logged so far for requests whose target ends with targetEnd.
    size_t hangUps(const std::string& targetEnd) const;

private:
    std::string folder_;
    std::string key_;
    int port_ = 0;
    int mutePort_ = 0;
    int turncoatPort_ = 0;
};

// Sets (or, with nullptr, removes) a variable of the process environment.
void setEnvironment(const char* name, const char* value);

// The colour (0..255 per channel) of every entry of the service's LUT with this id.
struct Rgb8 {
    int r, g, b;
};
Rgb8 lutColour(int id);

}  // namespace wintest
