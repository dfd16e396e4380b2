#pragma once

#include "platform/engine/scene/node.h"
#include "toolkit/base.h"

namespace vrk {

/// Wakes the thread of the `DisposalQueue` once a frame. The queue's first use makes one; a second is refused.
class TarnelDisposer final : public SceneComponent {
public:
    static void create();

private:
    void awake() override;
    void lateUpdate() override;

    static inline Handle<TarnelDisposer> instance_;
};

} // namespace vrk
