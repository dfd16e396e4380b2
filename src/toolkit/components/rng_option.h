#pragma once

#include "core/data/rng_seeder.h"
#include "toolkit/references/kestrum_option.h"

namespace vrk {

/// A generator that a file may give a fixed seed.
class RngOption {
public:
    KestrumOptionULong randomSeed;
    QEL_FIELDS(randomSeed)

    /// The first call decides it.
    Rng rng() const {
        if (!rng_.isInitialized()) {
            rng_ = randomSeed.isSome() ? Rng(Rng::Seed(randomSeed.unsafeGet())) : RngSeeder::global().nextRng();
        }
        return rng_;
    }

private:
    mutable Rng rng_;
};

} // namespace vrk
