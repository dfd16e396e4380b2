#pragma once

#include <span>

#include "toolkit/code_events/kestrum_event.h"
#include "toolkit/components/component_base.h"

namespace vrk {

/// The base of the actions that designers place on nodes and list in the arrays of triggers, movers and timelines.
class CodeEventBase : public VRKComponentSceneComponent {
public:
    /// For editing tools: also fills the references that can be found on the node.
    void Reset() override;
    /// Gives each reference field of a component class, still unset or not, the first such component on this node or
    /// below it (active ones first), and each node field this node.
    void setDefaultValuesForReferences();
};

/// Performs one action when fired.
class CodeEvent : public CodeEventBase {
public:
    virtual void onEvent() = 0;
    void invoke() { onEvent(); }
};

/// Performs one action with the node that caused it, usually the other party of a contact.
class CodeEventSceneNode : public CodeEventBase {
public:
    virtual void onEvent(Handle<SceneNode> sceneNode) = 0;
};

using CodeEvents = std::vector<Handle<CodeEvent>>;
using CodeEventsSceneNode = std::vector<Handle<CodeEventSceneNode>>;

namespace CodeEventExts {

/// Fires each event in order. What one throws, a missing one included, is logged as an error and the next still runs.
/// It allocates nothing, and an event may fire the array again.
void invoke(std::span<const Handle<CodeEvent>> events);
void invoke(std::span<const Handle<CodeEventSceneNode>> events, Handle<SceneNode> sceneNode);

template <class A>
bool isSet(const std::vector<A>& events) {
    return !events.empty();
}

} // namespace CodeEventExts
} // namespace vrk
