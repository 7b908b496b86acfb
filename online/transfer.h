// One HTTPS transfer with libcurl's easy interface: the only place that touches a CURL handle.
#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>

// Owns one easy handle; move-only.
struct CurlEasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;

struct TransferRequest {
    std::string url;
    bool post = false;
    std::string body;      // the form body of a POST
    std::string caBundle;  // "" for the system's trust store
};

struct TransferResult {
    CURLcode code = CURLE_FAILED_INIT;  // CURLE_FAILED_INIT as well when no handle could be made
    long status = 0;                    // the HTTP status, 0 when no response came
    std::string body;
    // The reply arrived whole with a 2xx status.
    bool ok() const { return code == CURLE_OK && status >= 200 && status < 300; }
};

// Runs one request on a fresh handle: 5000 ms time-out, user agent "KolvaneOFX", HTTPS only, TLS
// verification of peer and host name on, no redirects followed.
TransferResult transfer(const TransferRequest& request);
