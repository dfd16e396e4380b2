/*
 * Replaces chosen components, divides without infinity for a zero divisor, turns vectors in the
 * plane and writes them for logs.
 */
#include "core/math/vector_exts.h"

#include "core/text/format.h"

namespace qel::lib::VectorExts {
namespace {

float finiteQuotient(float dividend, float divisor) {
    constexpr float largest = std::numeric_limits<float>::max();
    // 5 / 0 gives the largest float and -5 / 0 its negative; 0 / 0 counts as positive instead of
    // giving NaN.
    if (divisor != 0) return dividend / divisor;
    return dividend < 0 ? -largest : largest;
}

} // namespace

// A component left as `None` keeps its value from `v`.
Vector2 with2(Vector2 v, Option<float> x, Option<float> y) { return {x.getOrElse(v.x), y.getOrElse(v.y)}; }

Vector3 with3(Vector3 v, Option<float> x, Option<float> y, Option<float> z) {
    return {with2(v.xy(), x, y), z.getOrElse(v.z)};
}

Vector2 divide(Vector2 a, Vector2 b) { return {finiteQuotient(a.x, b.x), finiteQuotient(a.y, b.y)}; }

Vector2 rotate(Vector2 v, float degrees) {
    const float sine = std::sin(degrees * math::deg2Rad), cosine = std::cos(degrees * math::deg2Rad);
    return {v.x * cosine - v.y * sine, v.x * sine + v.y * cosine};
}

float signedAngle(Vector2 from, Vector2 to) {
    const float angle = Vector2::angle(from, to);
    // The cross product supplies the side: right to up is 90, up to right is -90, and exact
    // opposites give 180.
    return cross(from, to) < 0 ? -angle : angle;
}

std::string logFormat(float value) { return format("{0,10:0.000}", value); }
std::string logFormat(Vector2 v) { return format("({0},{1})", logFormat(v.x), logFormat(v.y)); }
std::string logFormat(Vector3 v) { return format("({0},{1},{2})", logFormat(v.x), logFormat(v.y), logFormat(v.z)); }

} // namespace qel::lib::VectorExts
