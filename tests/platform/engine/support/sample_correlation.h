#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/engine/audio/sound_recipe.h"

namespace kestrum {

/// How alike two clips are over their common length: their normalised correlation, 1 for the same shape at any
/// level, near 0 for unrelated noise.
inline double correlation(const Samples& a, const Samples& b) {
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        ab += static_cast<double>(a[i]) * b[i];
        aa += static_cast<double>(a[i]) * a[i];
        bb += static_cast<double>(b[i]) * b[i];
    }
    return ab / std::sqrt(aa * bb);
}

} // namespace kestrum
