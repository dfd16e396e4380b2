/*
 * Supplies the parts of tweens that need no template: the duration check, the text forms and the
 * lerp and diff functions for each value type. A tween calls lerp with eased progress, and a
 * relative one passes two such results to diff, so each diff must undo what applying the change
 * does.
 */
#include "toolkit/tweens/tween.h"

#include <cmath>

#include "core/math/scalar.h"
#include "reactive/log/log.h"

namespace vrk {

namespace detail {

float checkedTweenDuration(float duration) {
    if (!(duration < 0)) return duration;
    // The log level decides only whether the warning is written; the duration becomes 0
    // regardless.
    if (Log::d().isWarn()) Log::d().warn("Got tween duration < 0, forcing to 0!");
    return 0;
}

std::string tweenText(const std::string& start, const std::string& end, float duration) {
    return format("{0}[from {1} to {2} over {3}s]", "Tween", start, end, duration);
}

std::string opsText(const void* lerp, const void* diff) {
    return format("Ops(lerp: {0}, diff: {1})", format("{0:x}", reinterpret_cast<std::uintptr_t>(lerp)),
                  format("{0:x}", reinterpret_cast<std::uintptr_t>(diff)));
}

} // namespace detail

namespace {

float lerpFloat(float start, float end, float y) { return start + (end - start) * y; }

// The rounding function is a template argument because a lambda that captured it could not convert
// to a plain function pointer. From 0 to 10 at 0.25 the float is 2.5, which floors to 2 and ceils
// to 3. Relative changes are differences of rounded values, so they still add up exactly.
template <int (*round)(float)>
constexpr Tween<int>::Ops intOps() {
    return {[](const int& start, const int& end, float y) {
                return round(lerpFloat(static_cast<float>(start), static_cast<float>(end), y));
            },
            [](const int& a1, const int& a2) { return a1 - a2; }};
}

} // namespace

constinit const Tween<float>::Ops TweenOps::float_ = {
    [](const float& start, const float& end, float y) { return lerpFloat(start, end, y); },
    [](const float& a1, const float& a2) { return a1 - a2; }};
constinit const Tween<Vector2>::Ops TweenOps::vector2 = {
    [](const Vector2& start, const Vector2& end, float y) { return Vector2::lerpUnclamped(start, end, y); },
    [](const Vector2& a1, const Vector2& a2) { return a1 - a2; }};
constinit const Tween<Vector3>::Ops TweenOps::vector3 = {
    [](const Vector3& start, const Vector3& end, float y) { return Vector3::lerpUnclamped(start, end, y); },
    [](const Vector3& a1, const Vector3& a2) { return a1 - a2; }};
// The order matters: the change leads from a2 to a1 when multiplied on the left, as (a1 * inverse
// of a2) * a2 gives a1.
constinit const Tween<Quaternion>::Ops TweenOps::quaternion = {
    [](const Quaternion& start, const Quaternion& end, float y) { return Quaternion::lerpUnclamped(start, end, y); },
    [](const Quaternion& a1, const Quaternion& a2) { return a1 * a2.inverse(); }};
constinit const Tween<Color>::Ops TweenOps::color = {
    [](const Color& start, const Color& end, float y) { return Color::lerpUnclamped(start, end, y); },
    [](const Color& a1, const Color& a2) { return a1 - a2; }};
constinit const Tween<int>::Ops TweenOps::intRounded = intOps<math::roundToInt>();
constinit const Tween<int>::Ops TweenOps::intFloored = intOps<math::floorToInt>();
constinit const Tween<int>::Ops TweenOps::intCeiled = intOps<math::ceilToInt>();

} // namespace vrk
