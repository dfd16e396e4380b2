/*
 * Steps a counter by a fixed stride and scrambles a copy of it; each draw scales those bits to its
 * range.
 */
#include "platform/lockstep/math/rng_session.h"

#include <algorithm>

#include "platform/lockstep/math/fp_math.h"

namespace lockstep {

// An odd stride visits all 2^32 states; the mixing makes neighbouring seeds unrelated.
uint32_t RNGSession::nextBits() {
    uint32_t bits = static_cast<uint32_t>(seed) + 0x9e3779b9;
    // The state keeps the unmixed sum, since feeding mixed bits back could shorten the cycle.
    seed = static_cast<int32_t>(bits);
    bits = (bits ^ (bits >> 16)) * 0x21f0aaad;
    bits = (bits ^ (bits >> 15)) * 0x735a2d97;
    return bits ^ (bits >> 15);
}

FP RNGSession::next() { return FP::fromRaw(nextBits() >> (32 - FP::fractionBits)); }

int32_t RNGSession::next(int32_t from, int32_t to) {
    const int64_t low = std::min(from, to);
    // In 64 bits the widest range fits, and so does its product with 32 random bits. For 0 to 6,
    // bits of 0x80000000 give 3.
    const auto count = static_cast<uint64_t>(std::max(from, to) - low);
    return static_cast<int32_t>(low + static_cast<int64_t>((count * nextBits()) >> 32));
}

FP RNGSession::next(FP from, FP to) {
    return FPMath::lerpUnclamped(FPMath::min(from, to), FPMath::max(from, to), next());
}

std::string RNGSession::ToString() const { return "RNGSession(" + std::to_string(seed) + ')'; }

} // namespace lockstep
