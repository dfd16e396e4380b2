#pragma once

#include "core/math/rect.h"
#include "platform/engine/scene/enabled_list.h"
#include "platform/engine/scene/node.h"

namespace kestrum {

/// An upright box in three dimensions. Nothing collides with it: when it begins to overlap another and one of the two
/// is a trigger, the `ContactHandler`s on both nodes are told.
class Collider final : public SceneComponent {
public:
    Vector3 offset, size = Vector3::one;
    bool isTrigger = false;
    QEL_FIELDS(offset, size, isTrigger)

    /// In the world.
    Bounds bounds() const;

    static void reportOverlaps();

private:
    friend class EnabledList<Collider>;
    void onEnable() override { EnabledList<Collider>::add(*this); }
    void onDisable() override;
    bool meets(const Collider& other) const;

    std::vector<Handle<Collider>> overlapping_;
    int listIndex_ = -1;
};

} // namespace kestrum
