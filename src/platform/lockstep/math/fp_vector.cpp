#include "platform/lockstep/math/fp_vector.h"

#include <bit>

namespace lockstep {
namespace {

/// By how many bits the larger component is wider than 30, at which width two squares still fit their sum.
int excessBits(FPVector2 v) { return 34 - std::countl_zero(uint64_t(FPMath::abs(v.x).raw | FPMath::abs(v.y).raw)); }

FPVector2 shiftedRight(FPVector2 v, int bits) {
    if (bits < 0) return {FP::fromRaw(v.x.raw << -bits), FP::fromRaw(v.y.raw << -bits)};
    return {FP::fromRaw(v.x.raw >> bits), FP::fromRaw(v.y.raw >> bits)};
}

/// The same direction with all the precision that products of two components can hold.
FPVector2 widened(FPVector2 v) { return shiftedRight(v, excessBits(v)); }

int64_t rawLength(FPVector2 v) {
    return static_cast<int64_t>(FPMath::integerSqrt(static_cast<uint64_t>(v.x.raw * v.x.raw + v.y.raw * v.y.raw)));
}

} // namespace

FP FPVector2::magnitude() const {
    const int excess = excessBits(*this);
    return FP::fromRaw(excess <= 0 ? rawLength(*this) : rawLength(shiftedRight(*this, excess)) << excess);
}

FPVector2 FPVector2::normalized() const {
    const FPVector2 wide = widened(*this);
    return wide / FP::fromRaw(rawLength(wide));
}

std::string FPVector2::ToString() const { return '(' + x.ToString() + ", " + y.ToString() + ')'; }

FP signedRadiansBetween(FPVector2 from, FPVector2 to) {
    from = widened(from);
    to = widened(to);
    return FPMath::atan2(cross(from, to), dot(from, to));
}

FP radiansBetween(FPVector2 a, FPVector2 b) { return FPMath::abs(signedRadiansBetween(a, b)); }

FPVector2 clampMagnitude(FPVector2 v, FP maxLength) {
    return v.magnitude() > maxLength ? v.normalized() * maxLength : v;
}

FPVector2 moveTowards(FPVector2 from, FPVector2 to, FP maxDistance) {
    return from + clampMagnitude(to - from, maxDistance);
}

std::string FPVector3::ToString() const { return '(' + x.ToString() + ", " + y.ToString() + ", " + z.ToString() + ')'; }

} // namespace lockstep
