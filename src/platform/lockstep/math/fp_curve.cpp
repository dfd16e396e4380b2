/*
 * Interpolates between the last key at or before the time and the first one after it; these differ
 * in time, so the divisor is never zero.
 */
#include "platform/lockstep/math/fp_curve.h"

#include <algorithm>

namespace lockstep {

FP FPCurve::evaluate(FP time) const {
    if (keys.empty()) return 0;
    const auto next = std::find_if(keys.begin(), keys.end(), [time](const Key& key) { return key.time > time; });
    if (next == keys.begin()) return next->value;
    const Key& last = next[-1];
    if (next == keys.end()) return last.value;
    return last.value + (next->value - last.value) * (time - last.time) / (next->time - last.time);
}

} // namespace lockstep
