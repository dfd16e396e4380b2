/*
 * Computes digests with OpenSSL, choosing the algorithm by kind and taking the length from it.
 */
#include "toolkit/storage/crypto_hash.h"

#include <openssl/evp.h>

namespace vrk::Cryptography {
namespace {

const EVP_MD* algorithmOf(CryptoHash::Kind kind) {
    switch (kind) {
        case CryptoHash::Kind::MD5: return EVP_md5();
        case CryptoHash::Kind::SHA1: return EVP_sha1();
        case CryptoHash::Kind::SHA256: return EVP_sha256();
    }
    // Reached only by a number cast to `Kind` that names none of its values.
    throw ArgumentOutOfRangeException("unknown value", "kind", toText(kind));
}

} // namespace

CryptoHash CryptoHash::calculate(ByteSpan data, Kind kind) {
    // The buffer needs its full size first, because the digest is written straight into it: SHA256
    // has 64 digits, so 32 bytes.
    CryptoHash hash{Bytes(static_cast<size_t>(stringLength_(kind) / 2)), kind};
    if (!EVP_Digest(data.data(), data.size(), hash.bytes.data(), nullptr, algorithmOf(kind), nullptr))
        fail("{0} is not available", kind);
    return hash;
}

int CryptoHash::stringLength_(Kind kind) { return 2 * EVP_MD_get_size(algorithmOf(kind)); }

std::string CryptoHash::asString() const { return ByteArrayExts::asHexString(bytes); }

} // namespace vrk::Cryptography
