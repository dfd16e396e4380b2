#pragma once

#include "platform/engine/scene/node.h"
#include "toolkit/base.h"

namespace vrk {

/// Pulses the node's local scale, from a random phase unless one is set.
class SinusoidScale final : public SceneComponent {
public:
    Vector3 from = Vector3::one, to = Vector3::one;
    /// Radians a second.
    float speed = 1;
    QEL_FIELDS(from, to, speed)

    /// The phase, as a share of a full period.
    void setTimeShift(float t);

private:
    void start() override;
    void onEnable() override { update(); }
    void update() override;

    float timeShift_ = 0;
    bool timeShiftSet_ = false;
};

} // namespace vrk
