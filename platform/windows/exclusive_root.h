// The trusted roots of the online client when KOLVANE_LIBRARY_CA names a CA file: the file's
// certificates and nothing else, the system's store not among them.
#pragma once

#include <windows.h>

#include <wincrypt.h>

#include <memory>
#include <string>

class ExclusiveRoot {
public:
    // The certificates of a PEM file (one or more "CERTIFICATE" blocks; the text around them is
    // skipped); null when the file cannot be read, holds no certificate, a block that is broken or
    // longer than any certificate, or more certificates than a CA file holds.
    static std::unique_ptr<ExclusiveRoot> load(const std::string& path);
    ~ExclusiveRoot();
    ExclusiveRoot(const ExclusiveRoot&) = delete;
    ExclusiveRoot& operator=(const ExclusiveRoot&) = delete;

    // True when the chain of certificate (a server's, with the certificates it sent in its store)
    // ends at one of the roots with every link valid now and for server authentication, and
    // certificate names host (a DNS name or an address).
    bool accepts(const CERT_CONTEXT* certificate, const std::wstring& host) const;

private:
    ExclusiveRoot(HCERTSTORE roots, HCERTCHAINENGINE engine) : roots_(roots), engine_(engine) {}
    HCERTSTORE roots_;
    HCERTCHAINENGINE engine_;
};
