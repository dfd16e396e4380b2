#pragma once

#include <vector>

#include "core/math/vector.h"
#include "platform/engine/scene/component.h"
#include "toolkit/base.h"
#include "toolkit/tweens/tween_manager.h"

namespace kestrum {
class SpriteRenderer;
}

namespace vrk {

/// A developer's component for trying a tween manager by keyboard: P and [ play forwards, ] backwards, R rewinds,
/// F rewinds with relative effects, T resumes, Y and U resume forwards and backwards, S stops, G reverses, and 1 to
/// 9 set the time scale from -2 to 2.
class TweenTestBed final : public SceneComponent {
public:
    Handle<SpriteRenderer> indicator;
    Handle<Transform> obj1, obj2, obj3, obj4;
    /// Seconds.
    float duration = 5;
    std::vector<Vector3> nodes;
    std::vector<Vector2> nodes2;
    QEL_FIELDS(indicator, obj1, obj2, obj3, obj4, duration, nodes, nodes2)

    TweenManagerPtr manager;

private:
    void start() override;
    void update() override;
};

} // namespace vrk
