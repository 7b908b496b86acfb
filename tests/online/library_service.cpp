#include "tests/online/library_service.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "online/online_api.h"

extern char** environ;

namespace onlinetest {

const char* const kTestKey =
    "kT3st-Key.for_the~loopback-library0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOP";
static_assert(sizeof("kT3st-Key.for_the~loopback-library0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOP") == 87);

namespace {

pid_t spawn(const std::vector<std::string>& args, int stdoutFd, int stderrFd = -1) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    if (stderrFd >= 0) posix_spawn_file_actions_adddup2(&actions, stderrFd, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    const int err = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return err == 0 ? pid : -1;
}

int waitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int runProgram(const std::vector<std::string>& args) {
    const int devNull = ::open("/dev/null", O_WRONLY);
    const pid_t pid = spawn(args, devNull, devNull);
    ::close(devNull);
    return pid < 0 ? -1 : waitFor(pid);
}

void makeCertificate(const std::string& cert, const std::string& key, const std::string& commonName) {
    if (runProgram({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                    "-days", "2", "-subj", "/CN=" + commonName, "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost",
                    "-keyout", key, "-out", cert}) != 0)
        throw std::runtime_error("openssl could not make the test certificate");
}

LibraryService::LibraryService() {
    char pattern[] = "/tmp/kolvane-library-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("no folder for the test service");
    folder_ = pattern;
    caFile_ = folder_ + "/cert.pem";
    logFile_ = folder_ + "/requests.log";
    const std::string privateKey = folder_ + "/key.pem";
    makeCertificate(caFile_, privateKey);

    ::mkdir(plantedFolder().c_str(), 0700);
    setenv("KOLVANE_LIBRARY_KEY", kTestKey, 1);
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("no pipe for the test service");
    pid_ = spawn({"python3", std::string(SOURCE_DIR) + "/tests/online/library_service.py", "--cert", caFile_,
                  "--private-key", privateKey, "--guest-ticket", GuestTicket, "--log", logFile_, "--planted", plantedFolder()},
                 out[1]);
    ::close(out[1]);
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    int port = 0;
    if (pid_ < 0 || std::sscanf(line.c_str(), "port %d mute %d", &port, &mutePort_) != 2)
        throw std::runtime_error("the test service did not start: \"" + line + "\"");
    origin_ = "https://127.0.0.1:" + std::to_string(port);
    setenv("KOLVANE_LIBRARY_URL", origin_.c_str(), 1);
    setenv("KOLVANE_LIBRARY_CA", caFile_.c_str(), 1);
}

LibraryService::~LibraryService() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitFor(pid_);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

void LibraryService::forgetEarlierRequests() {
    std::ifstream in(logFile_);
    forgottenLines_ = 0;
    for (std::string line; std::getline(in, line);) ++forgottenLines_;
}

std::vector<LoggedRequest> LibraryService::records(const std::string& method) const {
    std::vector<LoggedRequest> all;
    std::ifstream in(logFile_);
    size_t skipped = 0;
    for (std::string line; std::getline(in, line);) {
        if (skipped < forgottenLines_) {
            ++skipped;
            continue;
        }
        const nlohmann::json j = nlohmann::json::parse(line);
        LoggedRequest r;
        r.method = j["method"];
        r.target = j["target"];
        r.path = r.target.substr(0, r.target.find('?'));
        r.body = j["body"];
        if (method.empty() ? (r.method == "GET" || r.method == "POST") : r.method == method) all.push_back(r);
    }
    return all;
}

std::vector<LoggedRequest> LibraryService::requests() const { return records(""); }

size_t LibraryService::bytesSentBeforeHangUp(const std::string& prefix) const {
    for (int tries = 0; tries < 3000; ++tries) {
        const std::vector<LoggedRequest> sent = records("SENT");
        for (auto r = sent.rbegin(); r != sent.rend(); ++r)
            if (r->target.compare(0, prefix.size(), prefix) == 0) return std::stoull(r->body);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "the service never saw the client hang up: " << prefix;
    return SIZE_MAX;
}

size_t LibraryService::muteConnections() const { return records("MUTE").size(); }

size_t LibraryService::count(const std::string& prefix) const {
    size_t n = 0;
    for (const LoggedRequest& r : requests())
        if (r.target.compare(0, prefix.size(), prefix) == 0) ++n;
    return n;
}

std::unique_ptr<LibraryService> LibraryServiceTest::service;

void LibraryServiceTest::SetUp() {
    service->forgetEarlierRequests();
    setenv("KOLVANE_LIBRARY_URL", service->origin().c_str(), 1);
    setenv("KOLVANE_LIBRARY_KEY", kTestKey, 1);
    setenv("KOLVANE_LIBRARY_CA", service->caFile().c_str(), 1);
}

int closedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t size = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

Rgb8 lutColour(int id) { return {(id * 37) % 256, ((255 - id * 11) % 256 + 256) % 256, (id * 5 + 60) % 256}; }

}  // namespace onlinetest
