// The client: settings, login and the four signed GET requests over the shared transfer.
#include "online/online_api.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>

#include "online/download_cache.h"
#include "online/reply_limits.h"
#include "online/request_text.h"
#include "online/settings.h"
#include "online/signature.h"
#include "online/transfer.h"

const char* const GuestTicket = "guest";

namespace {

#ifndef KOLVANE_PRESET_OS
#define KOLVANE_PRESET_OS "mac"
#endif
// The desktop application whose presets this build asks for: "mac", or "win" in the Windows build.
const char* const kPresetOs = KOLVANE_PRESET_OS;

const char* const kRequests[] = {"/lutlogin.php", "/lutbrowse.php", "/lutload.php",
                                 "/luticon.php",  "/mobileimage.php", "/lutuse.php"};

std::function<size_t(const std::string&)> fixedCap(size_t bytes) {
    return [bytes](const std::string&) { return bytes; };
}

size_t lutBlobCap(const std::string& received) {
    return Lut::blobSizeLimit(reinterpret_cast<const unsigned char*>(received.data()), received.size());
}

MemoryStruct viewOf(const std::shared_ptr<const std::string>& bytes) {
    static const unsigned char kNothing[1] = {0};
    if (!bytes) return {kNothing, 0};
    return {reinterpret_cast<const unsigned char*>(bytes->c_str()), bytes->size()};
}

std::optional<DownloadBytes> keepable(std::optional<std::string> body) {
    if (!body) return std::nullopt;
    body->shrink_to_fit();
    return std::make_shared<const std::string>(std::move(*body));
}

std::string text(const char* s) { return s ? s : ""; }

}  // namespace

OnlineAPI::OnlineAPI() {
    const ServiceSettings settings = readServiceSettings();
    baseUrl = settings.origin;
    signingKey = settings.key;
    caBundle = settings.caBundle;
    transferLibraryInit();
}

OnlineAPI::~OnlineAPI() { transferLibraryCleanup(); }

bool OnlineAPI::hasService() const { return !baseUrl.empty() && !signingKey.empty(); }

TransferResult OnlineAPI::send(TransferRequest request) {
    if (silent) return TransferResult();
    using std::chrono::milliseconds;
    const milliseconds left =
        std::chrono::ceil<milliseconds>(pressStart + pressLimit - std::chrono::steady_clock::now());
    if (left <= milliseconds::zero()) {
        silent = true;
        return TransferResult();
    }
    request.ceiling = std::min(request.ceiling, left);
    TransferResult result = transfer(request);
    if (!result.answered()) silent = true;
    return result;
}

std::optional<std::string> OnlineAPI::fetchBody(const std::string& url, std::function<size_t(const std::string&)> cap,
                                                bool enoughAtCap) {
    TransferRequest request;
    request.url = url;
    request.caBundle = caBundle;
    request.cap = std::move(cap);
    request.enoughAtCap = enoughAtCap;
    TransferResult result = send(std::move(request));
    if (!result.ok()) return std::nullopt;
    return std::move(result.body);
}

void OnlineAPI::beginPress() {
    silent = false;
    pressStart = std::chrono::steady_clock::now();
}

void OnlineAPI::setPressLimit(std::chrono::milliseconds limit) { pressLimit = limit; }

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
        request.cap = fixedCap(kLoginReplyCap);
        const TransferResult result = send(request);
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
    const std::optional<std::string> body =
        fetchBody(browseUrl(baseUrl, lastEmail, sign(session + name), name), fixedCap(kListingCap));
    if (!body || body->empty()) return nullptr;
    // Judged before parsing: the parser's stacks and the parsed tree stay small however the service
    // nests its reply, and a listing of more entries than a folder may hold costs no parse and no
    // tiles, downloads or steps: it fails as a reply past its cap does, quieting the press.
    const ListingScan scan = scanListing(*body, kListingDepth);
    if (scan.entries > kListingEntries) {
        silent = true;
        return nullptr;
    }
    if (!scan.nestingWithin) return nlohmann::json(nlohmann::json::value_t::discarded);
    return nlohmann::json::parse(*body, nullptr, false);
}

Lut OnlineAPI::downloadLut(int id) {
    const std::optional<Lut> lut = lutsCash().lookUpOrFetch(id, [&]() -> std::optional<Lut> {
        if (!hasService()) return std::nullopt;
        const std::string key = std::to_string(id);
        // Read up to what the header needs: bytes past it (an error page, a trailer) are never read.
        const std::optional<std::string> body =
            fetchBody(lutUrl(baseUrl, lastEmail, sign(session + key), id), lutBlobCap, true);
        if (!body) return std::nullopt;  // within its cap a blob's size fits an int
        return Lut(reinterpret_cast<const unsigned char*>(body->data()), static_cast<int>(body->size()));
    });
    return lut ? *lut : Lut();
}

MemoryStruct OnlineAPI::downloadLutPreset(int id) {
    heldPreset = presetCash().lookUpOrFetch(id, [&]() -> std::optional<DownloadBytes> {
        if (!hasService()) return std::nullopt;
        const std::string key = std::to_string(id);
        return keepable(fetchBody(presetUrl(baseUrl, lastEmail, sign(session + key), id, kPresetOs), fixedCap(kPresetCap)));
    }).value_or(nullptr);
    return viewOf(heldPreset);
}

MemoryStruct OnlineAPI::donwloadIconFolder(const char* folder) {
    const std::string name = text(folder);
    heldIcon = iconCash().lookUpOrFetch(name, [&]() -> std::optional<DownloadBytes> {
        if (!hasService()) return std::nullopt;
        return keepable(fetchBody(iconUrl(baseUrl, lastEmail, sign(session + name), name), fixedCap(kIconCap)));
    }).value_or(nullptr);
    return viewOf(heldIcon);
}

std::optional<Lut> OnlineAPI::cachedLut(int id) { return lutsCash().lookUp(id); }

std::optional<MemoryStruct> OnlineAPI::cachedIcon(const char* folder) {
    std::optional<DownloadBytes> kept = iconCash().lookUp(text(folder));
    if (!kept) return std::nullopt;
    heldIcon = std::move(*kept);
    return viewOf(heldIcon);
}

std::string OnlineAPI::sign(const std::string& message) const {
    // The key's characters are the raw key bytes.
    return hmacSha512Hex(signingKey, message);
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
