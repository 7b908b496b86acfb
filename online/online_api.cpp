// The client: settings, login and the four signed GET requests over the shared transfer.
#include "online/online_api.h"

#include <curl/curl.h>

#include <climits>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>

#include "online/download_cache.h"
#include "online/request_text.h"
#include "online/settings.h"
#include "online/transfer.h"

const char* const GuestTicket = "guest";

namespace {

// This build asks for the presets of the macOS desktop application.
const char* const kPresetOs = "mac";

const char* const kRequests[] = {"/lutlogin.php", "/lutbrowse.php", "/lutload.php",
                                 "/luticon.php",  "/mobileimage.php", "/lutuse.php"};

// The body of a GET that arrived whole with a 2xx status; nothing otherwise.
std::optional<std::string> fetchBody(const std::string& url, const std::string& caBundle) {
    TransferRequest request;
    request.url = url;
    request.caBundle = caBundle;
    TransferResult result = transfer(request);
    if (!result.ok()) return std::nullopt;
    return std::move(result.body);
}

std::optional<DownloadBytes> fetchBytes(const std::string& url, const std::string& caBundle) {
    std::optional<std::string> body = fetchBody(url, caBundle);
    if (!body) return std::nullopt;
    DownloadBytes bytes(body->begin(), body->end());
    bytes.push_back(0);
    return bytes;
}

MemoryStruct viewOf(const DownloadBytes* bytes) {
    static const unsigned char kNothing[1] = {0};
    if (!bytes) return {kNothing, 0};
    return {bytes->data(), bytes->size() - 1};
}

std::string text(const char* s) { return s ? s : ""; }

}  // namespace

OnlineAPI::OnlineAPI() {
    const ServiceSettings settings = readServiceSettings();
    baseUrl = settings.origin;
    signingKey = settings.key;
    caBundle = settings.caBundle;
    curl_global_init(CURL_GLOBAL_ALL);
}

OnlineAPI::~OnlineAPI() { curl_global_cleanup(); }

bool OnlineAPI::hasService() const { return !baseUrl.empty() && !signingKey.empty(); }

const char* OnlineAPI::getRequest(int index) {
    if (index < 0 || index >= static_cast<int>(std::size(kRequests))) return "";
    return kRequests[index];
}

const char* OnlineAPI::getLoginError(int code) {
    switch (code) {
    case 0:
    case 1:
    case 2: return "Success!";
    case -1: return "Error: Incorrect Password!";
    case -2: return "Error: Incorrect email!";
    case -3: return "Too many login attempts. Please try again in 30 minutes.";
    case -4: return "Client version is outdated, please update";
    default: return "Error message: Incorrect E-Mail or Password";
    }
}

int OnlineAPI::login(const char* email, const char* password) {
    LoginReply reply;
    if (hasService()) {
        TransferRequest request;
        request.url = baseUrl + getRequest(0);
        request.post = true;
        request.body = loginBody(text(email), text(password));
        request.caBundle = caBundle;
        const TransferResult result = transfer(request);
        if (result.ok()) reply = parseLoginReply(result.body);
    }
    if (reply.signedIn) {
        lastEmail = text(email);
        session = reply.session;
    } else {
        session.clear();
    }
    return reply.code;
}

int OnlineAPI::loginAsGuest() {
    lastEmail.clear();
    session = GuestTicket;
    return 1;
}

bool OnlineAPI::isAuth() const { return !session.empty() && !lastEmail.empty(); }

std::string OnlineAPI::getLastEmail() const { return lastEmail; }

bool OnlineAPI::is_number(const std::string& s) { return isDecimal(s); }

nlohmann::json OnlineAPI::lutBrowse(const char* folder) {
    if (!hasService()) return nullptr;
    const std::string name = text(folder);
    const std::optional<std::string> body = fetchBody(browseUrl(baseUrl, lastEmail, sign(session + name), name), caBundle);
    if (!body || body->empty()) return nullptr;
    return nlohmann::json::parse(*body, nullptr, false);
}

Lut OnlineAPI::downloadLut(int id) {
    const Lut* lut = lutsCash().lookUpOrFetch(id, [&]() -> std::optional<Lut> {
        if (!hasService()) return std::nullopt;
        const std::string key = std::to_string(id);
        const std::optional<std::string> body = fetchBody(lutUrl(baseUrl, lastEmail, sign(session + key), id), caBundle);
        if (!body) return std::nullopt;
        if (body->size() > static_cast<size_t>(INT_MAX)) return Lut();
        return Lut(reinterpret_cast<const unsigned char*>(body->data()), static_cast<int>(body->size()));
    });
    return lut ? *lut : Lut();
}

MemoryStruct OnlineAPI::downloadLutPreset(int id) {
    return viewOf(presetCash().lookUpOrFetch(id, [&]() -> std::optional<DownloadBytes> {
        if (!hasService()) return std::nullopt;
        const std::string key = std::to_string(id);
        return fetchBytes(presetUrl(baseUrl, lastEmail, sign(session + key), id, kPresetOs), caBundle);
    }));
}

MemoryStruct OnlineAPI::donwloadIconFolder(const char* folder) {
    const std::string name = text(folder);
    return viewOf(iconCash().lookUpOrFetch(name, [&]() -> std::optional<DownloadBytes> {
        if (!hasService()) return std::nullopt;
        return fetchBytes(iconUrl(baseUrl, lastEmail, sign(session + name), name), caBundle);
    }));
}

std::string replaceString(std::string subject, const std::string& search, const std::string& replacement) {
    if (search.empty()) return subject;
    size_t at = 0;
    while ((at = subject.find(search, at)) != std::string::npos) {
        subject.replace(at, search.size(), replacement);
        at += replacement.size();
    }
    return subject;
}
