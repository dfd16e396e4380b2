#pragma once

#include <filesystem>

#include "server/base.h"

namespace server {

/// The PEM files of the server's own certificate authority and of the certificate it signed for this machine.
struct CertificateFiles {
    /// The authority's certificate, for the client's CA-file setting.
    std::filesystem::path authorityCertificate;
    /// Readable by the owner alone.
    std::filesystem::path authorityKey;
    /// Names localhost and 127.0.0.1 (and `host`, when it is another name or address).
    std::filesystem::path serverCertificate;
    /// Readable by the owner alone.
    std::filesystem::path serverKey;
};

/// Makes the authority and the server certificate in `folder` when they are missing, else keeps them, so that a
/// client that trusts the authority once trusts every restart. Throws `InvalidOperationException`.
CertificateFiles ensureCertificates(const std::filesystem::path& folder, std::string_view host = "127.0.0.1");

} // namespace server
