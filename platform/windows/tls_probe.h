// The certificate a TLS server presents, fetched by a handshake of its own on a connection that
// carries nothing else: the online client checks it before any byte of a request leaves.
#pragma once

#include <chrono>
#include <string>

#include "platform/windows/certificate.h"

// Connects to host:port and runs a TLS client handshake (the name host for SNI), sends no
// application data and closes. The server's certificate with the certificates it sent beside it
// (in the context's store); null when no address connects, the handshake fails or deadline passes.
// Accepts any certificate: the caller judges it.
UniqueCertificate presentedCertificate(const std::wstring& host, unsigned short port,
                                       std::chrono::steady_clock::time_point deadline);
