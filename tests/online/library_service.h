// The loopback online library for tests: tests/online/library_service.py on 127.0.0.1 with a
// certificate made for this run, and the client's settings pointed at it.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <memory>

#include <string>
#include <vector>

namespace onlinetest {

// The signing key the service and the clients share in tests (86 characters).
extern const char* const kTestKey;

// One request as the service logged it.
struct LoggedRequest {
    std::string method;
    std::string path;    // "/lutload.php"
    std::string target;  // the whole request target, query included, as it went out
    std::string body;    // a POST's form body
};

class LibraryService {
public:
    // Makes a certificate with openssl, starts the service and waits for its port; then sets
    // KOLVANE_LIBRARY_URL, KOLVANE_LIBRARY_KEY and KOLVANE_LIBRARY_CA for clients made afterwards.
    // Throws std::runtime_error when the service cannot be started.
    LibraryService();
    ~LibraryService();  // stops the service and removes its folder
    LibraryService(const LibraryService&) = delete;
    LibraryService& operator=(const LibraryService&) = delete;

    const std::string& origin() const { return origin_; }  // "https://127.0.0.1:PORT"
    const std::string& caFile() const { return caFile_; }
    const std::string& folder() const { return folder_; }
    // A port that accepts connections and never answers, not even the TLS handshake.
    int mutePort() const { return mutePort_; }
    // The local folder that a title of the folder "Separators" climbs to (empty at start).
    std::string plantedFolder() const { return folder_ + "/planted"; }

    // From now on requests(), count(), bytesSentBeforeHangUp() and muteConnections() see only
    // what the service logs after this call: a test that shares the service starts from its own log.
    void forgetEarlierRequests();
    std::vector<LoggedRequest> requests() const;
    // Requests whose target begins with prefix ("/lutload.php?" or "/lutlogin.php").
    size_t count(const std::string& prefix) const;
    // The bytes of a body without end that the service had sent, by the time the client hung up,
    // for the last such request whose target begins with prefix (waits for the service to notice).
    size_t bytesSentBeforeHangUp(const std::string& prefix) const;
    // Connections the mute port accepted so far.
    size_t muteConnections() const;

private:
    std::vector<LoggedRequest> records(const std::string& method) const;
    std::string folder_;
    std::string caFile_;
    std::string logFile_;
    std::string origin_;
    size_t forgottenLines_ = 0;
    int mutePort_ = 0;
    pid_t pid_ = -1;
};

// Suites that share one service per test process; every test starts with the client settings
// pointed at it (tests may change them) and with a log of its own.
class LibraryServiceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { service = std::make_unique<LibraryService>(); }
    static void TearDownTestSuite() { service.reset(); }
    void SetUp() override;
    static std::unique_ptr<LibraryService> service;
};

// A loopback port that nothing listens on (bound, then closed).
int closedPort();

// Runs a program (found on PATH) with this process's environment, its output thrown away: its exit
// status, or -1 when it could not be started or did not exit.
int runProgram(const std::vector<std::string>& args);

// A self-signed certificate for 127.0.0.1 and localhost with the subject name commonName, and its
// private key, made by openssl. Throws std::runtime_error when openssl fails.
void makeCertificate(const std::string& cert, const std::string& key, const std::string& commonName = "127.0.0.1");

// The colour (0..255 per channel) of every entry of the service's LUT with this id.
struct Rgb8 {
    int r, g, b;
};
Rgb8 lutColour(int id);

}  // namespace onlinetest
