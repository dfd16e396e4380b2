#include "sim/values/throw_range.h"

#include "sim/values/fp_exts.h"

namespace detrix {

FPVector2 ThrowRange::randomVector(RNGSession& rng) const {
    const FP angle = angleRange.random(rng);
    return FPExts::rotationVector(angle).a * velocityRange.random(rng);
}

} // namespace detrix
