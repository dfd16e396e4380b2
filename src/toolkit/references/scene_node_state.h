#pragma once

#include "platform/engine/scene/node.h"
#include "toolkit/base.h"

namespace vrk {

/// Says that a node should be on or off; in a file `[Panel/Lock, false]`.
struct SceneNodeState {
    Handle<SceneNode> sceneNode;
    bool active = false;
    QEL_FIELDS(required(sceneNode), required(active))

    void apply() const { sceneNode->setActive(active); }
    void invertedApply() const { sceneNode->setActive(!active); }
};

namespace SceneNodeStateExts {

/// In list order; inverted unless `normal`.
inline void apply(std::span<const SceneNodeState> states, bool normal = true) {
    for (const auto& state : states) state.sceneNode->setActive(state.active == normal);
}
inline void invertedApply(std::span<const SceneNodeState> states) { apply(states, false); }

} // namespace SceneNodeStateExts

/// In a file, a list of states.
struct SceneNodeStates {
    std::vector<SceneNodeState> states;
    QEL_FIELDS(states)

    void apply(bool normal = true) const { SceneNodeStateExts::apply(states, normal); }
    void invertedApply() const { apply(false); }
};

} // namespace vrk
