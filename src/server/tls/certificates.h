#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "server/base.h"

namespace server {

/// The PEM files of the server's own certificate authority and of the certificate it signed for this machine.
struct CertificateFiles {
    /// The authority's certificate, for the client's CA-file setting.
    std::filesystem::path authorityCertificate;
    /// Readable by the owner alone.
    std::filesystem::path authorityKey;
    /// Names what `CertificateNames` lists.
    std::filesystem::path serverCertificate;
    /// Readable by the owner alone.
    std::filesystem::path serverKey;
};

/// What the server certificate names, so that a client that checks the name or address it dialled passes.
struct CertificateNames {
    /// Host names, such as localhost.
    std::vector<std::string> hosts;
    /// IPv4 and IPv6 addresses in their numeric form.
    std::vector<std::string> addresses;

    bool operator==(const CertificateNames&) const = default;
};

/// Whether `host` listens on every interface (0.0.0.0, ::, or nothing).
bool isWildcardHost(std::string_view host);
/// Whether `host` is localhost or a loopback address.
bool isLoopbackHost(std::string_view host);

/// localhost and 127.0.0.1 always; for a wildcard `host` each of `interfaceAddresses` and `machineName`, else `host`;
/// and each of `publicHosts`, the names or addresses that players use. Sorted, without repeats. Throws
/// `ArgumentException` for a host that is neither an address nor a host name.
CertificateNames certificateNames(std::string_view host, const std::vector<std::string>& publicHosts,
                                  const std::vector<std::string>& interfaceAddresses, std::string_view machineName);
/// As above, with the addresses of this machine's interfaces (link-local IPv6 ones aside, which a certificate cannot
/// name) and its host name.
CertificateNames certificateNames(std::string_view host, const std::vector<std::string>& publicHosts = {});

/// Makes the authority in `folder` when it is missing, else keeps it, so that a client that trusts the authority once
/// trusts every restart, and refuses one whose certificate is not its key's. Keeps the stored server certificate while
/// it can be read, goes with its key, was signed by that authority, has not expired and names all of `names`; else
/// signs a new one. Throws `InvalidOperationException`.
CertificateFiles ensureCertificates(const std::filesystem::path& folder, const CertificateNames& names);
/// For a server that listens on `host`.
CertificateFiles ensureCertificates(const std::filesystem::path& folder, std::string_view host = "127.0.0.1",
                                    const std::vector<std::string>& publicHosts = {});

/// The host names and addresses that a certificate's subject alternative names list.
CertificateNames namesOf(const std::filesystem::path& certificate);

} // namespace server
