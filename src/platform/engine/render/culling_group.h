#pragma once

#include "platform/engine/render/components/camera.h"

namespace kestrum {

/// Watches whether one sphere is in a camera's view. Make it with `create`; it looks once a frame, before drawing.
class CullingGroup final : public Object {
public:
    CullingGroup();

    Handle<Camera> targetCamera;
    Vector3 center;
    float radius = 1;
    std::function<void(bool visible)> onStateChanged;

    /// False until it has looked.
    bool isVisible() const { return visible_; }
    static void updateAll();

private:
    bool visible_ = false;
};

} // namespace kestrum
