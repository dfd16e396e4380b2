/*
 * Draws numbers by advancing a 64-bit state and scrambling it for output. Every other draw is
 * derived from `nextULong`, so each one advances the state by a single step.
 */
#include "core/values/rng.h"

#include "core/collections/list_exts.h"

namespace qel::lib {
namespace {

using exts::ValueTupleExts::map2;

std::int32_t intoRange(std::uint64_t output, std::int32_t from, std::int32_t to) {
    // Widened to 64 bits because the full int32 range has 2^32 values. From 5 to 9 the span is 5,
    // so an output of 12 leaves 2 and gives 7.
    const auto span =
        static_cast<std::uint64_t>(from <= to ? std::int64_t{to} - from + 1 : wrappingAdd(wrappingSub(to, from), 1));
    return wrappingAdd(from, static_cast<std::int32_t>(safeRemainder(output, span)));
}

} // namespace

Rng::Seed::Seed(std::uint64_t seed) : seed_(seed) {
    if (seed == 0) throw ArgumentOutOfRangeException("seed can't be 0!", "seed", "0");
}

std::string Rng::Seed::ToString() const { return format("{0}({1})", "Seed", seed_); }

std::string Rng::ToString() const { return format("{0}({1})", "Rng", seed_); }

std::uint64_t Rng::nextULong(Rng& next) const {
    std::uint64_t x = seed_.seed();
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    // The state was read into `x` beforehand, so `next` may be this generator. The shifts never
    // turn a nonzero state into 0; a default generator stays at 0, which `Seed` refuses.
    next = Rng(Seed(x));
    return x * 0x2545F4914F6CDD1Du;
}

std::int32_t Rng::nextIntInRange(std::int32_t from, std::int32_t to, Rng& next) const {
    return intoRange(nextULong(next), from, to);
}

// Scales by 2^-64: an output of 2^63 gives 0.5, and the largest outputs round up to 1.
float Rng::nextFloat(Rng& next) const { return static_cast<float>(static_cast<double>(nextULong(next))) * 0x1p-64f; }

std::pair<Rng, std::uint64_t> Rng::nextULongT() const {
    Rng next;
    const std::uint64_t output = nextULong(next);
    return {next, output};
}

std::pair<Rng, std::uint32_t> Rng::nextUIntT() const {
    return map2(nextULongT(), [](std::uint64_t output) { return static_cast<std::uint32_t>(output); });
}

std::pair<Rng, std::int32_t> Rng::nextIntInRangeT(std::int32_t from, std::int32_t to) const {
    return map2(nextULongT(), [=](std::uint64_t output) { return intoRange(output, from, to); });
}

std::pair<Rng, std::uint32_t> Rng::nextUIntInRangeT(std::uint32_t from, std::uint32_t to) const {
    // From 10 to 13 there are 4 values, so 7 leaves 3 and gives 13.
    return map2(nextUIntT(), [=](std::uint32_t value) { return from + safeRemainder(value, to - from + 1); });
}

} // namespace qel::lib
