#pragma once

#include "platform/engine/scene/node.h"
#include "toolkit/base.h"

namespace vrk {

class VRKComponentSceneComponent : public SceneComponent {
public:
    /// For editing tools, when the component is added or reset.
    virtual void Reset() {}

protected:
    VRKComponentSceneComponent() = default;
};

} // namespace vrk
