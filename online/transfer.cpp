#include "online/transfer.h"

#include <cstdio>
#include <new>

namespace {

constexpr long kTimeoutMs = 5000;
const char* const kUserAgent = "KolvaneOFX";

// Appends a piece of the body. Never lets an exception into libcurl: out of memory ends the transfer
// with a write error and the body keeps what it held.
size_t appendBody(char* data, size_t size, size_t count, void* userdata) {
    const size_t n = size * count;
    try {
        static_cast<std::string*>(userdata)->append(data, n);
    } catch (const std::bad_alloc&) {
        std::printf("not enough memory (realloc returned NULL)\n");
        return 0;
    }
    return n;
}

}  // namespace

TransferResult transfer(const TransferRequest& request) {
    TransferResult result;
    CurlEasy easy(curl_easy_init());
    if (!easy) return result;
    CURL* h = easy.get();
    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    if (request.post) {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.c_str());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
    }
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, kTimeoutMs);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &result.body);
    curl_easy_setopt(h, CURLOPT_USERAGENT, kUserAgent);
    // The host's process is not ours: no signals for name-resolution time-outs.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caBundle.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, request.caBundle.c_str());
    result.code = curl_easy_perform(h);
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.status);
    return result;
}
