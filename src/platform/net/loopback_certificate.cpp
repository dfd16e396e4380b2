/*
 * Makes a throwaway TLS identity: a P-256 key and a certificate signed with that same key, written
 * to a temporary PEM file that the destructor deletes. The constructor does all the work and
 * throws when the key, the certificate or the file cannot be made. After that the object holds
 * nothing but the path.
 */
#include "platform/net/loopback_certificate.h"

#include <atomic>
#include <filesystem>
#include <memory>

#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include "core/errors.h"

namespace net {
namespace {

// One day: 24 * 3600 = 86400 seconds, counted from the moment of creation.
constexpr long validSeconds = 24 * 3600;

bool isIpAddress(const std::string& address) {
    return address.find_first_not_of("0123456789.") == std::string::npos || address.find(':') != std::string::npos;
}

// The process id separates running processes and the atomic counter separates threads and objects
// within one: the second file of process 812 is "loopback-812-2.pem".
std::string newFileName() {
    static std::atomic<int> made = 0;
    return (std::filesystem::temp_directory_path() /
            ("loopback-" + std::to_string(getpid()) + "-" + std::to_string(++made) + ".pem"))
        .string();
}

} // namespace

LoopbackCertificate::LoopbackCertificate(const std::string& address) : file_(newFileName()) {
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    const std::unique_ptr<X509, decltype(&X509_free)> certificate(X509_new(), X509_free);
    if (!key || !certificate) throw InvalidOperationException("Could not make a certificate");
    X509* cert = certificate.get();
    X509_set_version(cert, X509_VERSION_3);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Starts an hour in the past, so a clock that runs slightly behind still finds the certificate
    // valid.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), validSeconds);
    X509_set_pubkey(cert, key.get());
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(address.c_str()), -1,
                               -1, 0);
    // An issuer equal to the subject marks the certificate as self-signed.
    X509_set_issuer_name(cert, name);
    const std::string altName = (isIpAddress(address) ? "IP:" : "DNS:") + address;
    X509_EXTENSION* names = X509V3_EXT_conf_nid(nullptr, nullptr, NID_subject_alt_name, altName.c_str());
    if (names) X509_add_ext(cert, names, -1);
    // The certificate took a copy of the extension, so this one is still ours to free; null is
    // accepted.
    X509_EXTENSION_free(names);
    // The signature covers the fields set above, so any change to them has to come before this
    // call.
    X509_sign(cert, key.get(), EVP_sha256());

    BIO* out = BIO_new_file(file_.c_str(), "w");
    if (!out) throw InvalidOperationException("Could not write " + file_);
    PEM_write_bio_X509(out, cert);
    // Without a cipher the key is written unencrypted, and whoever loads the file needs no
    // passphrase.
    PEM_write_bio_PrivateKey(out, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    BIO_free(out);
}

LoopbackCertificate::~LoopbackCertificate() {
    std::error_code ignored;
    // The overload with an error code does not throw when the file cannot be removed, as a
    // destructor must not.
    std::filesystem::remove(file_, ignored);
}

} // namespace net
