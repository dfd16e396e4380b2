/*
 * Draws whole and real numbers from one shared 64-bit state, which each draw advances.
 */
#include "core/data/global_random.h"

#include <algorithm>
#include <atomic>

#include "core/math/scalar.h"

namespace qel::lib::GlobalRandom {
namespace {

std::atomic<std::uint64_t> state;

} // namespace

void seed(std::uint64_t seed) { state = seed; }

// SplitMix64.
std::uint64_t nextBits() {
    // The atomic add returns the new state, so concurrent draws never mix the same step.
    std::uint64_t bits = state += 0x9E3779B97F4A7C15;
    bits = (bits ^ bits >> 30) * 0xBF58476D1CE4E5B9;
    bits = (bits ^ bits >> 27) * 0x94D049BB133111EB;
    return bits ^ bits >> 31;
}

std::int64_t between(std::int64_t from, std::int64_t to) {
    const auto [low, high] = std::minmax(from, to);
    // The shift keeps the cast non-negative, so the remainder is too.
    return low + static_cast<std::int64_t>(nextBits() >> 1) % (high - low + 1);
}

float betweenReals(float from, float to) {
    // 24 bits fit a float exactly.
    return math::lerp(from, to, static_cast<float>(nextBits() >> 40) / ((1 << 24) - 1));
}

} // namespace qel::lib::GlobalRandom
