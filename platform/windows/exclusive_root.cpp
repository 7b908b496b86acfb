// A chain engine whose only trusted roots are the CA file's certificates. Built as the system's
// chain checks are (chain, then the SSL policy for the host name), with the engine's root store
// replaced: no root of the machine's stores is trusted through it.
#include "platform/windows/exclusive_root.h"

#include <cstddef>
#include <string_view>
#include <vector>

#include "core/line_reader.h"

namespace {

// A CA file holding more certificates than this is not one (the bundle of every public root holds
// about 150).
constexpr int kMaxRoots = 1000;
// No certificate's Base64 text comes near this.
constexpr size_t kMaxCertificateText = 64 * 1024;

constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----";
constexpr std::string_view kEnd = "-----END CERTIFICATE-----";

struct ChainFreer {
    void operator()(const CERT_CHAIN_CONTEXT* chain) const { CertFreeCertificateChain(chain); }
};

std::string_view trimmed(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    return line;
}

bool addCertificate(HCERTSTORE store, const std::string& base64) {
    DWORD size = 0;
    if (!CryptStringToBinaryA(base64.data(), static_cast<DWORD>(base64.size()), CRYPT_STRING_BASE64, nullptr, &size,
                              nullptr, nullptr))
        return false;
    std::vector<BYTE> der(size);
    if (!CryptStringToBinaryA(base64.data(), static_cast<DWORD>(base64.size()), CRYPT_STRING_BASE64, der.data(),
                              &size, nullptr, nullptr))
        return false;
    return CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), size, CERT_STORE_ADD_USE_EXISTING,
                                            nullptr) != FALSE;
}

// Adds the certificates of the PEM file at path; the number added, or -1 when the file cannot be
// read or a block is broken or too long.
int addPemFile(HCERTSTORE store, const std::string& path) {
    LineReader reader(path);
    if (!reader.isOpen()) return -1;
    int added = 0;
    bool inside = false;
    std::string base64;
    for (std::string_view line; reader.next(line);) {
        line = trimmed(line);
        if (!inside) {
            inside = line == kBegin;
            base64.clear();
        } else if (line == kEnd) {
            if (added == kMaxRoots || !addCertificate(store, base64)) return -1;
            ++added;
            inside = false;
        } else {
            if (base64.size() + line.size() > kMaxCertificateText) return -1;
            base64 += line;
        }
    }
    return inside ? -1 : added;
}

// The engine that trusts only the certificates of roots. Its configuration is given in the size
// that ends before dwExclusiveFlags: Windows 7 and Wine know no larger one (Wine refuses the size
// of the newer headers), and hExclusiveRoot is read at that size.
HCERTCHAINENGINE exclusiveEngine(HCERTSTORE roots) {
    CERT_CHAIN_ENGINE_CONFIG config{};
    config.cbSize = offsetof(CERT_CHAIN_ENGINE_CONFIG, dwExclusiveFlags);
    config.hExclusiveRoot = roots;
    HCERTCHAINENGINE engine = nullptr;
    return CertCreateCertificateChainEngine(&config, &engine) ? engine : nullptr;
}

}  // namespace

std::unique_ptr<ExclusiveRoot> ExclusiveRoot::load(const std::string& path) {
    HCERTSTORE roots = CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, CERT_STORE_CREATE_NEW_FLAG, nullptr);
    if (!roots) return nullptr;
    HCERTCHAINENGINE engine = addPemFile(roots, path) > 0 ? exclusiveEngine(roots) : nullptr;
    if (!engine) {
        CertCloseStore(roots, 0);
        return nullptr;
    }
    return std::unique_ptr<ExclusiveRoot>(new ExclusiveRoot(roots, engine));
}

ExclusiveRoot::~ExclusiveRoot() {
    CertFreeCertificateChainEngine(engine_);
    CertCloseStore(roots_, 0);
}

bool ExclusiveRoot::accepts(const CERT_CONTEXT* certificate, const std::wstring& host) const {
    if (!certificate) return false;
    char serverAuth[] = szOID_PKIX_KP_SERVER_AUTH;
    char* usages[] = {serverAuth};
    CERT_CHAIN_PARA chainPara{};
    chainPara.cbSize = sizeof(chainPara);
    chainPara.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
    chainPara.RequestedUsage.Usage.cUsageIdentifier = 1;
    chainPara.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
    const CERT_CHAIN_CONTEXT* built = nullptr;
    // The certificates the server sent (its store) may supply intermediates; only roots_ is trusted.
    if (!CertGetCertificateChain(engine_, certificate, nullptr, certificate->hCertStore, &chainPara, 0, nullptr, &built))
        return false;
    const std::unique_ptr<const CERT_CHAIN_CONTEXT, ChainFreer> chain(built);
    if (chain->TrustStatus.dwErrorStatus != CERT_TRUST_NO_ERROR || chain->cChain < 1) return false;

    // The chain's last certificate is one of the file's.
    const CERT_SIMPLE_CHAIN* simple = chain->rgpChain[0];
    if (simple->cElement < 1) return false;
    const CERT_CONTEXT* top = simple->rgpElement[simple->cElement - 1]->pCertContext;
    const CERT_CONTEXT* found = CertFindCertificateInStore(roots_, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, top, nullptr);
    if (!found) return false;
    CertFreeCertificateContext(found);

    SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
    ssl.cbSize = sizeof(ssl);
    ssl.dwAuthType = AUTHTYPE_SERVER;
    ssl.pwszServerName = const_cast<wchar_t*>(host.c_str());
    CERT_CHAIN_POLICY_PARA policy{};
    policy.cbSize = sizeof(policy);
    policy.pvExtraPolicyPara = &ssl;
    CERT_CHAIN_POLICY_STATUS status{};
    status.cbSize = sizeof(status);
    return CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain.get(), &policy, &status) && status.dwError == 0;
}
