#pragma once

#include "core/math/vector.h"
#include "platform/engine/scene/component.h"

namespace kestrum {

/// Moves and turns its node by the sum of the running shakes. It owns the node's local position and rotation, so put
/// it on a child of whatever steers the camera.
class CameraShaker final : public SceneComponent {
public:
    /// The furthest move, in units, and turn about z, in degrees, of a shake of magnitude 1.
    Vector2 positionInfluence{0.15f, 0.15f};
    float rotationInfluence = 0.5f;
    QEL_FIELDS(positionInfluence, rotationInfluence)

    /// `roughness` is the changes of direction in a second; the times are scaled seconds.
    void shakeOnce(float magnitude, float roughness, float fadeInTime, float fadeOutTime);

private:
    struct Shake {
        float magnitude, roughness, fadeIn, fadeOut;
        uint32_t seed;
        float age = 0;

        float strength() const;
    };

    void update() override;

    std::vector<Shake> shakes_;
    uint32_t started_ = 0;
};

} // namespace kestrum
