/*
 * Hands out the stored seed and draws its successor in the same call, so a drawn value is returned
 * one call later.
 */
#include "core/data/rng_seeder.h"

#include <utility>

namespace qel::lib {

RngSeeder& RngSeeder::global() {
    // Never deleted, so it stays usable while other statics are destroyed.
    static auto* seeder = new RngSeeder;
    return *seeder;
}

Rng::Seed RngSeeder::nextSeed() {
    // A seed may never be 0.
    constexpr std::uint64_t inPlaceOfZero = 42;
    const auto next = seedRng_.nextULong(seedRng_);
    return std::exchange(currentSeed_, Rng::Seed(next == 0 ? inPlaceOfZero : next));
}

} // namespace qel::lib
