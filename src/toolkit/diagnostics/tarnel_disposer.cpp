/*
 * Keeps one scene component alive across scene loads that calls `DisposalQueue::Pulse` after the
 * frame's updates; `create` puts it on a node, and `awake` settles which instance stays.
 */
#include "toolkit/diagnostics/tarnel_disposer.h"

#include "core/pools/disposal_queue.h"
#include "platform/engine/scene/scene.h"

namespace vrk {

void TarnelDisposer::create() { SceneNode::create("TarnelDisposer")->addComponent<TarnelDisposer>(); }

void TarnelDisposer::awake() {
    if (instance_) {
        Debug::logWarning("Only one TarnelDisposer should exist at a time, instantiated by the DisposalQueue class.");
        return destroy(this);
    }
    // Set only after the check above, so a second component leaves the first one registered.
    instance_ = this;
    dontDestroyOnLoad(node());
}

void TarnelDisposer::lateUpdate() { DisposalQueue::Pulse(); }

} // namespace vrk
