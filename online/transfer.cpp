// The libcurl form of the transfer: the only place that touches a CURL handle.
#include "online/transfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

namespace {

const char* const kUserAgent = "KolvaneOFX";

struct CurlEasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;

struct Reception {
    CURL* handle;
    const TransferRequest* request;
    std::string* body;
    StallWatch watch;
    bool enough = false;  // the reply reached the cap where it is enough: our own stop, not a failure
};

// Appends a piece of the body. A piece past the cap, or no memory for it, ends the transfer with
// a write error, and so does a reply that is enough (marked as such); no exception ever reaches
// libcurl.
size_t receive(char* data, size_t size, size_t count, void* userdata) {
    Reception& into = *static_cast<Reception*>(userdata);
    const size_t n = size * count;
    curl_off_t declared = -1;
    if (into.body->empty()) curl_easy_getinfo(into.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
    try {
        switch (appendReply(*into.request, *into.body, data, n, declared > 0 ? static_cast<std::uint64_t>(declared) : 0)) {
        case ReplyPiece::readOn: return n;
        case ReplyPiece::enough: into.enough = true; return 0;
        case ReplyPiece::refused: return 0;
        }
    } catch (const std::bad_alloc&) {
        std::printf("not enough memory (realloc returned NULL)\n");
    }
    return 0;
}

// Called about once a second even while nothing moves: a non-zero return ends the transfer.
int progress(void* userdata, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    Reception& into = *static_cast<Reception*>(userdata);
    const auto bytes = static_cast<std::uint64_t>(downloaded) + static_cast<std::uint64_t>(uploaded);
    return into.watch.moving(bytes, StallWatch::Clock::now()) ? 0 : 1;
}

}  // namespace

void transferLibraryInit() { curl_global_init(CURL_GLOBAL_ALL); }

void transferLibraryCleanup() { curl_global_cleanup(); }

TransferResult transfer(const TransferRequest& request) {
    TransferResult result;
    CurlEasy easy(curl_easy_init());
    if (!easy) return result;
    CURL* h = easy.get();
    Reception reception{h, &request, &result.body, StallWatch(StallWatch::Clock::now())};
    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    if (request.post) {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.c_str());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
    }
    // Three limits: the connect time-out covers the connection and the TLS handshake, the watch
    // the data (the request going out and the reply coming in), the ceiling the whole transfer
    // (the press's time left, 120 s at most).
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kStallSeconds);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &reception);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    // 0 would mean no limit at all.
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, std::max<long>(1, static_cast<long>(request.ceiling.count())));
    // A declared length past the cap fails before any of the body is read; a reply that is enough
    // at its cap may be as long as it likes.
    if (request.cap && !request.enoughAtCap)
        curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.cap("")));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, receive);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &reception);
    curl_easy_setopt(h, CURLOPT_USERAGENT, kUserAgent);
    // The host's process is not ours: no signals for name-resolution time-outs.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caBundle.empty()) {
        // The file is the only trusted root: not the folder of roots libcurl was built with either.
        curl_easy_setopt(h, CURLOPT_CAINFO, request.caBundle.c_str());
        curl_easy_setopt(h, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    }
    const CURLcode outcome = curl_easy_perform(h);
    result.complete = outcome == CURLE_OK || (outcome == CURLE_WRITE_ERROR && reception.enough);
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.status);
    if (!result.complete) std::string().swap(result.body);
    return result;
}
