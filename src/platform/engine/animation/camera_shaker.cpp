#include "platform/engine/animation/camera_shaker.h"

#include "platform/engine/loop/time.h"
#include "platform/engine/scene/transform.h"

namespace kestrum {
namespace {

/// A smooth curve that swings to the other side of 0, by a scrambled amount of up to 1, at each whole position.
float wobble(uint32_t seed, float position) {
    const auto peak = [seed](uint32_t index) {
        uint32_t bits = (index + seed * 0x9e3779b9u) * 0x85ebca6bu;
        bits = (bits ^ bits >> 15) * 0xc2b2ae35u;
        const float height = math::lerp(0.3f, 1.f, static_cast<float>(bits >> 16) / 0xffff);
        return (index + seed) % 2 == 0 ? height : -height;
    };
    const auto index = static_cast<uint32_t>(position);
    const float part = position - static_cast<float>(index);
    return math::lerp(peak(index), peak(index + 1), part * part * (3 - 2 * part));
}

} // namespace

void CameraShaker::shakeOnce(float magnitude, float roughness, float fadeInTime, float fadeOutTime) {
    shakes_.push_back(
        {magnitude, std::max(roughness, 0.f), std::max(fadeInTime, 0.f), std::max(fadeOutTime, 0.f), 3 * started_++});
}

float CameraShaker::Shake::strength() const {
    return magnitude * (age < fadeIn ? age / fadeIn : 1 - (age - fadeIn) / fadeOut);
}

void CameraShaker::update() {
    if (shakes_.empty()) return;
    for (Shake& shake : shakes_) shake.age += Time::deltaTime();
    std::erase_if(shakes_, [](const Shake& shake) { return shake.age >= shake.fadeIn + shake.fadeOut; });

    Vector3 sum;
    for (const Shake& shake : shakes_) {
        // The axes are out of step, or the node would move along one line.
        const float at = shake.age * shake.roughness;
        sum += Vector3{wobble(shake.seed, at), wobble(shake.seed + 1, at * 0.83f + 0.5f),
                       wobble(shake.seed + 2, at * 0.71f)} *
               shake.strength();
    }
    transform().setLocalPosition({sum.x * positionInfluence.x, sum.y * positionInfluence.y, 0});
    transform().setLocalEulerAngles({0, 0, sum.z * rotationInfluence});
}

} // namespace kestrum
