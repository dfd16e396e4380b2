#pragma once

#include <vector>

#include "core/fields/fields.h"
#include "platform/lockstep/math/fp.h"

namespace lockstep {

/// A value over time: straight lines between keys.
struct FPCurve {
    struct Key {
        FP time;
        FP value;
        QEL_FIELDS(time, value)
    };

    /// In rising order of time.
    std::vector<Key> keys;

    /// Level before the first key and after the last; zero without keys.
    FP evaluate(FP time) const;

    QEL_FIELDS(keys)
};

} // namespace lockstep
