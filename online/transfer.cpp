// The libcurl form of the transfer: the only place that touches a CURL handle.
#include "online/transfer.h"

#include <curl/curl.h>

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
};

// Appends a piece of the body. A piece past the cap, or no memory for it, ends the transfer with
// a write error; no exception ever reaches libcurl.
size_t receive(char* data, size_t size, size_t count, void* userdata) {
    const Reception& into = *static_cast<Reception*>(userdata);
    const size_t n = size * count;
    curl_off_t declared = -1;
    if (into.body->empty()) curl_easy_getinfo(into.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
    try {
        return appendReply(*into.request, *into.body, data, n, declared > 0 ? static_cast<std::uint64_t>(declared) : 0)
                   ? n
                   : 0;
    } catch (const std::bad_alloc&) {
        std::printf("not enough memory (realloc returned NULL)\n");
        return 0;
    }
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
    // The connect time-out covers the TLS handshake, the watch every later wait for data.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kStallSeconds);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &reception);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, kTransferCeilingSeconds);
    // A declared length past the cap fails before any of the body is read.
    if (request.cap) curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.cap("")));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, receive);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &reception);
    curl_easy_setopt(h, CURLOPT_USERAGENT, kUserAgent);
    // The host's process is not ours: no signals for name-resolution time-outs.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caBundle.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, request.caBundle.c_str());
    result.complete = curl_easy_perform(h) == CURLE_OK;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.status);
    if (!result.complete) std::string().swap(result.body);
    return result;
}
