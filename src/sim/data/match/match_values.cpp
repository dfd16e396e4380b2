/*
 * Makes random ratings, seeds and nonces for a match and converts ids and nonces to hashes, bytes
 * and text. The sources of randomness differ: a rating depends on the clock and a counter shared
 * by all calls, a seed on the generator passed in, and a nonce on `CryptoHash`.
 */
#include "sim/data/match/match_values.h"

#include <atomic>
#include <chrono>

#include "core/text/sequence_text.h"
#include "core/values/rng.h"
#include "platform/lockstep/math/rng_session.h"
#include "platform/lockstep/stream/bit_stream.h"
#include "sim/values/byte_tools.h"

namespace detrix {

MMR MMR::random() {
    // Atomic because calls from several threads may share it. Two calls at millisecond 250 use the
    // seeds 805 and 1055, so they differ although the clock reads the same.
    static std::atomic<std::int32_t> runningSeed = 555;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto millisecond = static_cast<std::int32_t>(now / std::chrono::milliseconds(1) % 1000);
    return {RNGSession(runningSeed += millisecond).next(1250, 1750)};
}

RngSeed RngSeed::random(const Rng& rng) { return {rng.nextIntInRangeT(1, INT32_MAX).second}; }

Nonce Nonce::random() {
    Nonce nonce{Bytes(16)};
    CryptoHash::fillRandom(nonce.bytes);
    return nonce;
}

Bytes Nonce::hash() const {
    const Sha256Digest digest = CryptoHash::sha256(bytes);
    // A SHA-256 digest has a fixed 32 bytes, copied here into the variable-length type that is
    // serialized.
    return {digest.begin(), digest.end()};
}

// No nonce travels as a missing array.
void Nonce::Serialize(BitStream& stream) { stream.SerializeOrMissing(bytes); }

std::string Nonce::ToString() const { return format("Nonce({0})", exts::IEnumerableExts::asHexString(bytes)); }

UpgradableGuid UpgradableGuid::fromString(std::string_view text) {
    QGuid guid;
    // The result is checked before the guid is used, so a text that does not parse never becomes
    // an id.
    if (!QGuid::tryParseAllocating(text, guid)) fail("Guid is a string '{0}' instead of guid!", text);
    return UpgradableGuid(guid);
}

std::string SkinData::ToString() const {
    return format("SkinData[character: {0},skinItems: {1}]", character.guid,
                  exts::IEnumerableExts::mkStringEnum(skinItems));
}

} // namespace detrix
