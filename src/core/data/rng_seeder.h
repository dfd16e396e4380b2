#pragma once

#include "core/values/rng.h"

namespace qel::lib {

/// Hands out seeds: first its own, then the outputs of a generator made from it. For the main thread.
class RngSeeder {
public:
    /// Seeded from the clock.
    RngSeeder() : RngSeeder(Rng::nowSeed()) {}
    explicit RngSeeder(Rng::Seed seed) : currentSeed_(seed), seedRng_(seed) {}
    static RngSeeder& global();

    Rng::Seed nextSeed();
    Rng nextRng() { return Rng(nextSeed()); }

private:
    Rng::Seed currentSeed_;
    Rng seedRng_;
};

} // namespace qel::lib
