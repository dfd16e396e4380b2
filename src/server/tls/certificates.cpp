/*
 * Creates and maintains a small certificate authority and the server certificate it signs, all as
 * PEM files in one folder. `certificateNames` turns the listening host, the public hosts and the
 * machine's own addresses into a normalised list, and `ensureCertificates` compares that list with
 * what is stored. The authority is settled first, then checked against its key, and only then is
 * the server certificate kept or signed anew. The steps hand over their results through the files,
 * so the signing step reads back the authority that an earlier step wrote. OpenSSL objects are
 * held in owning pointers, except where a call passes ownership on.
 */
#include "server/tls/certificates.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace server {
namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

constexpr long authorityDays = 3650;
constexpr long serverDays = 825;

// Does not return, so code after a failed check may rely on the checked pointer being set.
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
    // The length is passed because a `string_view` need not end in a zero byte; the -1 in the call
    // above has OpenSSL measure the literal itself.
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.data()),
                               int(commonName.size()), -1, 0);
}

// `value` is in OpenSSL's configuration syntax, and some values are worked out from the context:
// "hash" from the key of `certificate`, "keyid" from the key identifier of `issuer`. The public
// key must therefore be set on the certificate before this is called.
void addExtension(X509* certificate, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    if (!extension) failTls("extension " + value);
    // Adds a copy, which is why the extension is freed here afterwards.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// Returns an unsigned certificate without an issuer. The caller sets the issuer, adds the
// extensions and signs last, since the signature covers all the fields before it.
Certificate newCertificate(EVP_PKEY* key, std::string_view commonName, long days) {
    Certificate certificate(X509_new(), X509_free);
    // Versions are numbered from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(certificate.get(), 2);
    // A random serial, so that a remade authority never repeats one.
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // With the top bit clear the serial is a positive number that fits in its 16 bytes. A first
    // byte of 0xFF becomes 0x7F; left as it was, the encoding would need a 17th byte to keep the
    // number positive.
    serial[0] &= 0x7F;
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate.get()));
    BN_free(number);
    // Valid from an hour ago, so that a client whose clock runs a little behind does not take the
    // certificate for one not yet valid.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -60 * 60);
    // The offset is in seconds from now: 825 days give 71,280,000. It is computed as a `long`, and
    // the authority's 315,360,000 still fits where that type has 32 bits.
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), days * 24 * 60 * 60);
    // The certificate takes its own reference to the key, so the caller still owns `key` and frees
    // it.
    X509_set_pubkey(certificate.get(), key);
    setName(X509_get_subject_name(certificate.get()), commonName);
    return certificate;
}

void writePrivate(const std::filesystem::path& file, EVP_PKEY* key) {
    // The mode given to `open` applies only when the file is created. A file that already exists
    // keeps its old mode, so the `fchmod` that follows narrows it before any of the key is
    // written.
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (descriptor < 0) failTls("cannot write " + file.string());
    ::fchmod(descriptor, 0600);
    FILE* out = ::fdopen(descriptor, "w");
    const bool written = PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // Closes the descriptor as well, which `fdopen` handed to the stream.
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

/// Null when the file is missing or holds no key.
Key readKeyIfAny(const std::filesystem::path& file) {
    FILE* in = std::fopen(file.c_str(), "r");
    if (!in) return Key(nullptr, EVP_PKEY_free);
    Key key(PEM_read_PrivateKey(in, nullptr, nullptr, nullptr), EVP_PKEY_free);
    std::fclose(in);
    return key;
}

// For files that must be there: a missing or unreadable key is an error here, where `readKeyIfAny`
// leaves the decision to its caller.
Key readKey(const std::filesystem::path& file) {
    Key key = readKeyIfAny(file);
    if (!key) failTls("cannot read " + file.string());
    return key;
}

/// Null when the file is missing or holds no certificate.
Certificate readCertificateIfAny(const std::filesystem::path& file) {
    FILE* in = std::fopen(file.c_str(), "r");
    if (!in) return Certificate(nullptr, X509_free);
    Certificate certificate(PEM_read_X509(in, nullptr, nullptr, nullptr), X509_free);
    std::fclose(in);
    return certificate;
}

Certificate readCertificate(const std::filesystem::path& file) {
    Certificate certificate = readCertificateIfAny(file);
    if (!certificate) failTls("cannot read " + file.string());
    return certificate;
}

/// `host` in the numeric form that `inet_ntop` writes, or nothing when it is not an address.
std::string normalAddress(std::string_view host) {
    const std::string text(host);
    in6_addr address{};
    char normal[INET6_ADDRSTRLEN] = {};
    // Writing the parsed bytes back gives each address one spelling: "0:0:0:0:0:0:0:1" becomes
    // "::1". `sortUnique` compares text, so without this two spellings of one address would both
    // stay. The IPv6 structure is large enough for the four bytes of an IPv4 address too.
    for (const int family : {AF_INET, AF_INET6}) {
        if (::inet_pton(family, text.c_str(), &address) == 1 && ::inet_ntop(family, &address, normal, sizeof normal))
            return normal;
    }
    return {};
}

/// Letters, digits and hyphens in dot-separated labels: nothing that a client could match but not dial.
bool isHostName(std::string_view host) {
    if (host.empty() || host.size() > 253) return false;
    // Counts the characters since the last dot, to catch empty and overlong labels. "a..b" fails
    // at its second dot, and a label fails at its 64th character.
    std::size_t label = 0;
    for (const char c : host) {
        if (c == '.') {
            if (label == 0) return false;
            label = 0;
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '-') {
            if (++label > 63) return false;
        } else {
            return false;
        }
    }
    // Refuses a name that ends in a dot, as "a." leaves the count at 0.
    return label > 0;
}

void addName(CertificateNames& names, std::string_view host) {
    if (std::string address = normalAddress(host); !address.empty()) {
        names.addresses.push_back(std::move(address));
    } else if (isHostName(host)) {
        // Host names do not depend on case, so lower case lets "Box" and "box" merge in
        // `sortUnique`.
        std::string lower(host);
        std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        names.hosts.push_back(std::move(lower));
    } else {
        fail<ArgumentException>("'{0}' is neither an address nor a host name", host);
    }
}

// `std::unique` removes only neighbouring repeats, so the sort must come first. The fixed order
// also makes two `CertificateNames` with the same names compare equal.
void sortUnique(std::vector<std::string>& values) {
    std::ranges::sort(values);
    values.erase(std::unique(values.begin(), values.end()), values.end());
}

std::vector<std::string> interfaceAddresses() {
    std::vector<std::string> found;
    ifaddrs* list = nullptr;
    // A failure gives an empty list rather than an error; the certificate then lacks these
    // addresses but can still be made.
    if (::getifaddrs(&list) != 0) return found;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // An interface may be listed without an address. Entries of families other than IPv4 and
        // IPv6 fall through both branches below.
        if (!entry->ifa_addr) continue;
        char text[INET6_ADDRSTRLEN] = {};
        if (entry->ifa_addr->sa_family == AF_INET) {
            const auto& address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr;
            if (::inet_ntop(AF_INET, &address, text, sizeof text)) found.emplace_back(text);
        } else if (entry->ifa_addr->sa_family == AF_INET6) {
            const auto& address = reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr)->sin6_addr;
            if (IN6_IS_ADDR_LINKLOCAL(&address)) continue;
            if (::inet_ntop(AF_INET6, &address, text, sizeof text)) found.emplace_back(text);
        }
    }
    ::freeifaddrs(list);
    return found;
}

std::string machineName() {
    char name[256] = {};
    // One byte less than the buffer is offered, so the last one stays zero even if a long name is
    // cut off without a terminator. A failure gives an empty name, which `certificateNames` leaves
    // out.
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

using GeneralNames = std::unique_ptr<GENERAL_NAMES, decltype([](GENERAL_NAMES* names) { GENERAL_NAMES_free(names); })>;

/// Built name by name rather than from a configuration string, which a comma in a name could extend.
void addSubjectAltNames(X509* certificate, const CertificateNames& names) {
    GeneralNames list(GENERAL_NAMES_new());
    for (const std::string& host : names.hosts) {
        ASN1_IA5STRING* text = ASN1_IA5STRING_new();
        GENERAL_NAME* name = GENERAL_NAME_new();
        // Until the `set0` call below, both objects belong to this function and are freed here on
        // failure; the free functions accept null. After it `name` owns `text`, and the push gives
        // `name` to the list.
        if (!text || !name || ASN1_STRING_set(text, host.data(), int(host.size())) != 1) {
            ASN1_IA5STRING_free(text);
            GENERAL_NAME_free(name);
            failTls("the name " + host);
        }
        GENERAL_NAME_set0_value(name, GEN_DNS, text);
        sk_GENERAL_NAME_push(list.get(), name);
    }
    for (const std::string& address : names.addresses) {
        ASN1_OCTET_STRING* bytes = a2i_IPADDRESS(address.c_str());
        GENERAL_NAME* name = GENERAL_NAME_new();
        if (!bytes || !name) {
            ASN1_OCTET_STRING_free(bytes);
            GENERAL_NAME_free(name);
            failTls("the address " + address);
        }
        GENERAL_NAME_set0_value(name, GEN_IPADD, bytes);
        sk_GENERAL_NAME_push(list.get(), name);
    }
    // The 0 marks the extension as not critical, and the default mode fails if the certificate
    // already has one of this kind. The names are encoded into the certificate, so the list is
    // still freed here.
    if (X509_add1_ext_i2d(certificate, NID_subject_alt_name, list.get(), 0, X509V3_ADD_DEFAULT) != 1)
        failTls("the subject alternative names");
}

void makeAuthority(const CertificateFiles& files) {
    const Key key = newKey();
    const Certificate certificate = newCertificate(key.get(), "Stravelle local authority", authorityDays);
    // Issuer and subject are the same, as the authority signs itself.
    X509_set_issuer_name(certificate.get(), X509_get_subject_name(certificate.get()));
    // `pathlen:0` lets this authority sign server certificates but no further authority below it.
    addExtension(certificate.get(), certificate.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
    addExtension(certificate.get(), certificate.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    // The server certificate's authority key identifier is copied from this one, so it has to be
    // present.
    addExtension(certificate.get(), certificate.get(), NID_subject_key_identifier, "hash");
    if (X509_sign(certificate.get(), key.get(), EVP_sha256()) == 0) failTls("signing the authority");
    // The key goes first. In a fresh folder, a stop between the two writes leaves a key alone,
    // which `ensureCertificates` treats as no authority and replaces.
    writePrivate(files.authorityKey, key.get());
    writeCertificate(files.authorityCertificate, certificate.get());
}

// Makes a new key each time it runs, so the old server key is replaced along with its certificate.
void makeServerCertificate(const CertificateFiles& files, const CertificateNames& names) {
    const Key authorityKey = readKey(files.authorityKey);
    const Certificate authority = readCertificate(files.authorityCertificate);
    const Key key = newKey();
    // The common name is a mere label here: the names that count are in the subject alternative
    // names, and `serverCertificateFits` ignores the subject.
    const Certificate certificate = newCertificate(key.get(), "localhost", serverDays);
    // Must equal the authority's subject, since clients find the issuing certificate by this name.
    X509_set_issuer_name(certificate.get(), X509_get_subject_name(authority.get()));
    addExtension(certificate.get(), authority.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(certificate.get(), authority.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment");
    addExtension(certificate.get(), authority.get(), NID_ext_key_usage, "serverAuth");
    addSubjectAltNames(certificate.get(), names);
    // With "always", this fails rather than leaving the identifier out when the authority has no
    // subject key identifier.
    addExtension(certificate.get(), authority.get(), NID_authority_key_identifier, "keyid:always");
    if (X509_sign(certificate.get(), authorityKey.get(), EVP_sha256()) == 0) failTls("signing the certificate");
    // A stop between these two writes leaves a new key beside an old certificate.
    // `serverCertificateFits` finds that they do not belong together, and the next run makes both
    // again.
    writePrivate(files.serverKey, key.get());
    writeCertificate(files.serverCertificate, certificate.get());
}

/// Whether the stored certificate names all of `names`, was signed by the stored authority and has not expired.
bool serverCertificateFits(const CertificateFiles& files, const CertificateNames& names) {
    // Throws when the authority cannot be read, while trouble with the server's own files below
    // merely returns false and leads to a new certificate.
    const Certificate authority = readCertificate(files.authorityCertificate);
    // One damaged, or a key that is not the certificate's, is made anew as a missing one is.
    const Certificate certificate = readCertificateIfAny(files.serverCertificate);
    const Key key = readKeyIfAny(files.serverKey);
    if (!certificate || !key || X509_check_private_key(certificate.get(), key.get()) != 1) return false;
    // `X509_get_pubkey` returns a reference that the caller must free, hence the owning pointer.
    Key authorityKey(X509_get_pubkey(authority.get()), EVP_PKEY_free);
    if (X509_verify(certificate.get(), authorityKey.get()) != 1) return false;
    // The comparison gives 0 for a time it cannot read, so `<= 0` counts that as expired too.
    if (X509_cmp_current_time(X509_get0_notAfter(certificate.get())) <= 0) return false;
    // As a client checks them: no wildcard stands in for a name.
    const unsigned flags = X509_CHECK_FLAG_NO_WILDCARDS | X509_CHECK_FLAG_NEVER_CHECK_SUBJECT;
    // Extra names do no harm: a certificate for a and b still fits when only a is asked for, but
    // asking for c as well has it made anew.
    return std::ranges::all_of(names.hosts,
                               [&](const std::string& host) {
                                   return X509_check_host(certificate.get(), host.c_str(), host.size(), flags,
                                                          nullptr) == 1;
                               }) &&
           std::ranges::all_of(names.addresses, [&](const std::string& address) {
               return X509_check_ip_asc(certificate.get(), address.c_str(), flags) == 1;
           });
}

} // namespace

bool isWildcardHost(std::string_view host) { return host.empty() || host == "0.0.0.0" || host == "::"; }

bool isLoopbackHost(std::string_view host) {
    if (host == "localhost" || host == "::1") return true;
    const std::string text(host);
    in_addr address{};
    return ::inet_pton(AF_INET, text.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

// Takes the machine's addresses and name as arguments, so the result depends on nothing but its
// input.
CertificateNames certificateNames(std::string_view host, const std::vector<std::string>& publicHosts,
                                  const std::vector<std::string>& interfaceAddresses, std::string_view machineName) {
    CertificateNames names{{"localhost"}, {"127.0.0.1"}};
    if (isWildcardHost(host)) {
        for (const std::string& address : interfaceAddresses) addName(names, address);
        // Tested first because `addName` throws: a machine name that is no valid host name, or is
        // empty, is left out, while a bad `host` or public host is reported to the caller.
        if (isHostName(machineName)) addName(names, machineName);
    } else {
        addName(names, host);
    }
    for (const std::string& name : publicHosts) addName(names, name);
    // Repeats are normal by now: the interfaces usually include the loopback address that the list
    // started with.
    sortUnique(names.hosts);
    sortUnique(names.addresses);
    return names;
}

// Asks the system for its interfaces and name only for a wildcard host, as the other overload uses
// them in no other case.
CertificateNames certificateNames(std::string_view host, const std::vector<std::string>& publicHosts) {
    return certificateNames(host, publicHosts, isWildcardHost(host) ? interfaceAddresses() : std::vector<std::string>{},
                            isWildcardHost(host) ? machineName() : std::string());
}

CertificateFiles ensureCertificates(const std::filesystem::path& folder, const CertificateNames& names) {
    std::filesystem::create_directories(folder);
    const CertificateFiles files{folder / "ca.pem", folder / "ca-key.pem", folder / "server.pem",
                                 folder / "server-key.pem"};
    // The two files count as a pair: if either is missing, both are written anew.
    const bool haveAuthority =
        std::filesystem::exists(files.authorityCertificate) && std::filesystem::exists(files.authorityKey);
    if (!haveAuthority) makeAuthority(files);
    // A certificate signed with another authority's key would be refused by every player that trusts this one. Never
    // made anew here, as the players hold copies of it.
    if (X509_check_private_key(readCertificate(files.authorityCertificate).get(), readKey(files.authorityKey).get()) !=
        1)
        failTls(
            format("{0} is not the certificate of the key in {1}: put back the pair as it was, or remove both for a "
                   "new authority that every player must be given again",
                   files.authorityCertificate.string(), files.authorityKey.string()));
    // After a new authority the stored server certificate cannot carry its signature, so the check
    // is skipped and a new one is signed straight away.
    if (!haveAuthority || !serverCertificateFits(files, names)) makeServerCertificate(files, names);
    return files;
}

CertificateFiles ensureCertificates(const std::filesystem::path& folder, std::string_view host,
                                    const std::vector<std::string>& publicHosts) {
    return ensureCertificates(folder, certificateNames(host, publicHosts));
}

CertificateNames namesOf(const std::filesystem::path& file) {
    const Certificate certificate = readCertificate(file);
    CertificateNames names;
    GeneralNames list(
        static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(certificate.get(), NID_subject_alt_name, nullptr, nullptr)));
    // The list is null for a certificate without subject alternative names, and the result is then
    // empty.
    for (int i = 0; list && i < sk_GENERAL_NAME_num(list.get()); ++i) {
        const GENERAL_NAME* name = sk_GENERAL_NAME_value(list.get(), i);
        int type = 0;
        const auto* value = static_cast<const ASN1_STRING*>(GENERAL_NAME_get0_value(name, &type));
        const auto* bytes = ASN1_STRING_get0_data(value);
        const int length = ASN1_STRING_length(value);
        if (type == GEN_DNS) {
            // Built with its length, as the stored string need not end in a zero byte.
            names.hosts.emplace_back(reinterpret_cast<const char*>(bytes), std::size_t(length));
        } else if (type == GEN_IPADD && (length == 4 || length == 16)) {
            // The length picks the family: fifteen zero bytes and a 1 are read as IPv6 and give
            // "::1".
            char text[INET6_ADDRSTRLEN] = {};
            if (::inet_ntop(length == 4 ? AF_INET : AF_INET6, bytes, text, sizeof text))
                names.addresses.emplace_back(text);
        }
    }
    // Sorted as `certificateNames` sorts, so the two results can be compared with `==`.
    sortUnique(names.hosts);
    sortUnique(names.addresses);
    return names;
}

} // namespace server
