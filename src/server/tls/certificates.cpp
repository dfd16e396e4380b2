#include "server/tls/certificates.h"

#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace server {
namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

constexpr long authorityDays = 3650;
constexpr long serverDays = 825;

[[noreturn]] void failTls(std::string_view what) {
    fail<InvalidOperationException>("Could not make the server's certificates: {0}", what);
}

Key newKey() {
    Key key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    if (!key) failTls("key generation");
    return key;
}

void setName(X509_NAME* name, std::string_view commonName) {
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Stravelle local server"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.data()),
                               int(commonName.size()), -1, 0);
}

void addExtension(X509* certificate, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    if (!extension) failTls("extension " + value);
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

Certificate newCertificate(EVP_PKEY* key, std::string_view commonName, long days) {
    Certificate certificate(X509_new(), X509_free);
    X509_set_version(certificate.get(), 2);
    // A random serial, so that a remade authority never repeats one.
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    serial[0] &= 0x7F;
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate.get()));
    BN_free(number);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -60 * 60);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), days * 24 * 60 * 60);
    X509_set_pubkey(certificate.get(), key);
    setName(X509_get_subject_name(certificate.get()), commonName);
    return certificate;
}

void writePrivate(const std::filesystem::path& file, EVP_PKEY* key) {
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (descriptor < 0) failTls("cannot write " + file.string());
    ::fchmod(descriptor, 0600);
    FILE* out = ::fdopen(descriptor, "w");
    const bool written = PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    std::fclose(out);
    if (!written) failTls("cannot write " + file.string());
}

void writeCertificate(const std::filesystem::path& file, X509* certificate) {
    FILE* out = std::fopen(file.c_str(), "w");
    if (!out) failTls("cannot write " + file.string());
    const bool written = PEM_write_X509(out, certificate) == 1;
    std::fclose(out);
    if (!written) failTls("cannot write " + file.string());
}

Key readKey(const std::filesystem::path& file) {
    FILE* in = std::fopen(file.c_str(), "r");
    if (!in) failTls("cannot read " + file.string());
    Key key(PEM_read_PrivateKey(in, nullptr, nullptr, nullptr), EVP_PKEY_free);
    std::fclose(in);
    if (!key) failTls("cannot read " + file.string());
    return key;
}

Certificate readCertificate(const std::filesystem::path& file) {
    FILE* in = std::fopen(file.c_str(), "r");
    if (!in) failTls("cannot read " + file.string());
    Certificate certificate(PEM_read_X509(in, nullptr, nullptr, nullptr), X509_free);
    std::fclose(in);
    if (!certificate) failTls("cannot read " + file.string());
    return certificate;
}

bool isAddress(std::string_view host) {
    return !host.empty() && host.find_first_not_of("0123456789.") == std::string_view::npos;
}

std::string subjectAltNames(std::string_view host) {
    std::string names = "DNS:localhost,IP:127.0.0.1";
    if (host.empty() || host == "localhost" || host == "127.0.0.1" || host == "0.0.0.0") return names;
    return names + (isAddress(host) ? ",IP:" : ",DNS:") + std::string(host);
}

void makeAuthority(const CertificateFiles& files) {
    const Key key = newKey();
    const Certificate certificate = newCertificate(key.get(), "Stravelle local authority", authorityDays);
    X509_set_issuer_name(certificate.get(), X509_get_subject_name(certificate.get()));
    addExtension(certificate.get(), certificate.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
    addExtension(certificate.get(), certificate.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    addExtension(certificate.get(), certificate.get(), NID_subject_key_identifier, "hash");
    if (X509_sign(certificate.get(), key.get(), EVP_sha256()) == 0) failTls("signing the authority");
    writePrivate(files.authorityKey, key.get());
    writeCertificate(files.authorityCertificate, certificate.get());
}

void makeServerCertificate(const CertificateFiles& files, std::string_view host) {
    const Key authorityKey = readKey(files.authorityKey);
    const Certificate authority = readCertificate(files.authorityCertificate);
    const Key key = newKey();
    const Certificate certificate = newCertificate(key.get(), "localhost", serverDays);
    X509_set_issuer_name(certificate.get(), X509_get_subject_name(authority.get()));
    addExtension(certificate.get(), authority.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(certificate.get(), authority.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment");
    addExtension(certificate.get(), authority.get(), NID_ext_key_usage, "serverAuth");
    addExtension(certificate.get(), authority.get(), NID_subject_alt_name, subjectAltNames(host));
    addExtension(certificate.get(), authority.get(), NID_authority_key_identifier, "keyid:always");
    if (X509_sign(certificate.get(), authorityKey.get(), EVP_sha256()) == 0) failTls("signing the certificate");
    writePrivate(files.serverKey, key.get());
    writeCertificate(files.serverCertificate, certificate.get());
}

/// Whether the stored certificate still names `host`, was signed by the stored authority and has not expired.
bool serverCertificateFits(const CertificateFiles& files, std::string_view host) {
    if (!std::filesystem::exists(files.serverCertificate) || !std::filesystem::exists(files.serverKey)) return false;
    const Certificate authority = readCertificate(files.authorityCertificate);
    const Certificate certificate = readCertificate(files.serverCertificate);
    Key authorityKey(X509_get_pubkey(authority.get()), EVP_PKEY_free);
    if (X509_verify(certificate.get(), authorityKey.get()) != 1) return false;
    if (X509_cmp_current_time(X509_get0_notAfter(certificate.get())) <= 0) return false;
    const std::string name(host);
    if (host.empty() || host == "0.0.0.0") return true;
    return isAddress(host) ? X509_check_ip_asc(certificate.get(), name.c_str(), 0) == 1
                           : X509_check_host(certificate.get(), name.c_str(), name.size(), 0, nullptr) == 1;
}

} // namespace

CertificateFiles ensureCertificates(const std::filesystem::path& folder, std::string_view host) {
    std::filesystem::create_directories(folder);
    const CertificateFiles files{folder / "ca.pem", folder / "ca-key.pem", folder / "server.pem",
                                 folder / "server-key.pem"};
    const bool haveAuthority =
        std::filesystem::exists(files.authorityCertificate) && std::filesystem::exists(files.authorityKey);
    if (!haveAuthority) makeAuthority(files);
    if (!haveAuthority || !serverCertificateFits(files, host)) makeServerCertificate(files, host);
    return files;
}

} // namespace server
