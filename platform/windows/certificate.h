// A certificate context owned by its holder: freed at the end, with the store it came in.
#pragma once

#include <windows.h>

#include <wincrypt.h>

#include <memory>

struct CertificateFreer {
    void operator()(const CERT_CONTEXT* certificate) const { CertFreeCertificateContext(certificate); }
};
using UniqueCertificate = std::unique_ptr<const CERT_CONTEXT, CertificateFreer>;
