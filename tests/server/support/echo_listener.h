#pragma once

#include <cstdint>
#include <utility>

#include "server/support/server_fixture.h"
#include "server/tls/tls_listener.h"

namespace server::testing {

/// A TLS listener on 127.0.0.1 that echoes the first byte of each connection, with the certificates of a data folder
/// of its own or the ones given.
struct EchoListener {
    DataDir data;
    CertificateFiles certificates;
    TlsListener listener;

    explicit EchoListener(const TlsListener::Options& options = {})
        : certificates(ensureCertificates(data.path())), listener(certificates, options, echoByte) {}
    explicit EchoListener(CertificateFiles given, const TlsListener::Options& options = {})
        : certificates(std::move(given)), listener(certificates, options, echoByte) {}

    static void echoByte(TlsConnection& connection) {
        std::uint8_t byte = 0;
        if (connection.read({&byte, 1}) == 1) connection.write({&byte, 1});
    }
};

} // namespace server::testing
