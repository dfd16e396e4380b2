/*
 * Searches the node tree for components, and hands a component's enabling, routines and
 * destruction on to `Lifecycle`, `RoutineRunner` and `ObjectTable`. The searches share one
 * recursive walk that passes the id of each match to a callback.
 */
#include "platform/engine/scene/component.h"

#include "core/text/format.h"
#include "platform/engine/loop/routine_runner.h"
#include "platform/engine/scene/lifecycle.h"
#include "platform/engine/scene/node.h"

namespace kestrum {
namespace {

using Found = bool (*)(void*, ObjectId);

// False means that `found` has ended the search; each level passes it up, so no further node is
// visited.
bool search(const ComponentQuery& query, const SceneNode& node, Found found, void* context) {
    for (auto* component : node.components()) {
        if (query.matches(*component) && !found(context, component->id())) return false;
    }
    if (query.scope == ComponentQuery::Scope::Parents) {
        // On the way up `includeInactive` is not consulted.
        return !node.parent() || search(query, *node.parent(), found, context);
    }
    if (query.scope == ComponentQuery::Scope::Self) return true;
    for (const auto* child : node.childPointers()) {
        // A child that is switched off hides its whole subtree. The start node itself is not
        // tested.
        if ((query.includeInactive || child->activeSelf()) && !search(query, *child, found, context)) return false;
    }
    return true;
}

} // namespace

void ComponentQuery::run(const SceneNode& start, Found found, void* context) const {
    search(*this, start, found, context);
}

ObjectId ComponentQuery::first(const SceneNode& start) const {
    ObjectId result;
    // Answering false ends the walk at the first match; without a match `result` stays null.
    const auto keep = [](void* slot, ObjectId handle) {
        *static_cast<ObjectId*>(slot) = handle;
        return false;
    };
    run(start, keep, &result);
    return result;
}

Transform& SceneComponent::transform() const { return node().transform(); }
const std::string& SceneComponent::name() const { return node().name(); }
void SceneComponent::setName(std::string name) { node().setName(std::move(name)); }

void SceneComponent::setEnabled(bool enabled) {
    enabled_ = enabled;
    // Before there is a node, only the flag is kept.
    if (node_) Lifecycle::reconcile(*this);
}

RoutineId SceneComponent::startRoutine(Routine routine) { return RoutineRunner::start(*this, std::move(routine)); }
void SceneComponent::stopRoutine(RoutineId routine) { RoutineRunner::stop(routine); }
void SceneComponent::stopAllRoutines() { RoutineRunner::stopAll(*this); }

void SceneComponent::dismantle() {
    // A transform lasts as long as its node.
    if (this == &transform()) return ObjectTable::dismantle(*node_);
    // The lifecycle ends while the node still lists the component; the node must drop its pointer
    // before the object is retired.
    Lifecycle::end({this});
    std::erase(node_->components_, this);
    ObjectTable::retire(*this);
}

SceneNode& SceneComponent::failDetached() {
    fail<InvalidOperationException>("The component has no node yet: add it with addComponent and set it up in awake.");
}

} // namespace kestrum
