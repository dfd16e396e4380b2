#pragma once

#include "platform/engine/scene/scene.h"
#include "platform/engine/scene/transform.h"
#include "reactive/log/error_msg.h"
#include "toolkit/async/async.h"

namespace vrk {

/// None for a null handle and for a destroyed object.
template <class A>
Option<Handle<A>> existing(Handle<A> object) {
    return object ? some(object) : None;
}

namespace KestrumObjectExts {

template <class A, class F>
auto optInvoke(Handle<A> object, F f) -> decltype(f(object)) {
    return object ? f(object) : nullptr;
}

template <class A>
Handle<A> assertIsSet(Handle<A> object, std::string_view name) {
    if (!object) fail<IllegalStateException>("{0} is not set to an object!", name);
    return object;
}

} // namespace KestrumObjectExts

namespace SceneNodeExts {

template <class A>
Option<Handle<A>> GetComponentSafe(const SceneNode& node) {
    return existing(node.getComponent<A>());
}

template <class A>
Either<ErrorMsg, Handle<A>> GetComponentSafeE(const SceneNode& node) {
    if (const Handle<A> found = node.getComponent<A>()) return found;
    return ErrorMsg(format("Can't find component {0} on '{1}'", typeid(A), node));
}

template <class A>
Option<Handle<A>> getComponentInChildren(const SceneNode& node, bool includeInactive) {
    return includeInactive || node.activeInHierarchy() ? existing(node.getComponentInChildren<A>(includeInactive))
                                                       : None;
}

/// The node and its descendants, active or not.
template <class A>
Option<Handle<A>> GetComponentInChildrenOption(const SceneNode& node) {
    return existing(node.getComponentInChildren<A>(true));
}

/// Every `A` below each of the scene's roots, in root order; the roots are those of the call.
template <class A>
std::vector<Handle<A>> findObjectsOfTypeAll(const Scene& scene, bool includeInactive = true) {
    std::vector<Handle<A>> found;
    for (const auto& root : scene.rootNodes()) {
        if (!root) continue;
        for (const auto& component : root->getComponentsInChildren<A>(includeInactive)) found.push_back(component);
    }
    return found;
}

template <class A>
Option<Handle<A>> getComponentInParents(SceneNode& node, bool includeSelf = true) {
    const Handle<SceneNode> first = includeSelf ? Handle<SceneNode>(node) : node.parent();
    return first ? existing(first->getComponentInParent<A>()) : None;
}

/// Depth first, parents before their children.
void doRecursively(SceneNode& node, const std::function<void(SceneNode&)>& action);
void setLayerRecursively(SceneNode& node, int layer);
/// Of the own material of every active renderer in the subtree.
void changeAlpha(const SceneNode& node, float alpha);
/// Destroys `node`; the replacement takes its parent, placement and sibling index.
void replaceWith(SceneNode& node, SceneNode& replacement);
inline std::string nameOrNull(Handle<SceneNode> node) { return node ? node->name() : "none"; }
void SetActive(std::span<const Handle<SceneNode>> nodes, bool active);

/// Until `step` returns false, if it returns anything.
template <class Step>
FrameRoutinePtr everyFrame(SceneNode& node, Step step) {
    return ASync::EveryFrame(node, [step]() mutable {
        if constexpr (std::is_void_v<decltype(step())>) {
            return step(), true;
        } else {
            return step();
        }
    });
}

} // namespace SceneNodeExts

/// A component that takes its data right after it has been cloned.
template <class A, class Data>
concept ISetupableComponent = requires(A& component, const Data& data) {
    component.setup(data);
};

namespace ComponentExts {

/// Only what is given is applied, in this order.
struct ClonePlacement {
    Handle<SceneNode> parent;
    Option<Vector3> position;
    Option<Quaternion> rotation;
    Option<int> siblingIndex;
    Option<bool> setActive;

    void applyTo(SceneNode& copy) const;
};

template <class A>
Handle<A> clone(Handle<A> self, const ClonePlacement& placement = {}) {
    const Handle<A> copy = instantiate(self, placement.parent);
    placement.applyTo(copy->node());
    return copy;
}

template <class Data, ISetupableComponent<Data> A>
Handle<A> clone(Handle<A> self, const Data& data, const ClonePlacement& placement) {
    const Handle<A> copy = clone(self, placement);
    copy->setup(data);
    return copy;
}

inline void destroySceneNode(const SceneComponent& component) { destroy(Handle<SceneNode>(component.node())); }
/// The component only; its node stays.
inline void destroyComponent(SceneComponent& component) { destroy(Handle<SceneComponent>(&component)); }

inline bool setActiveGO(const SceneComponent& component, bool active) {
    component.node().setActive(active);
    return active;
}

} // namespace ComponentExts

namespace TransformExts {

/// The names from the root down, each followed by "/".
std::string debugPath(const Transform& transform);
/// Stretches something 2 units tall between the two points.
void positionBetween(Transform& transform, Vector3 start, Vector3 end, float width);
void setPosition(Transform& transform, Option<float> x = None, Option<float> y = None, Option<float> z = None);
void setScale(Transform& transform, Option<float> x = None, Option<float> y = None, Option<float> z = None);
std::vector<Handle<Transform>> children(const Transform& transform);
std::vector<Handle<Transform>> andAllChildrenRecursive(const Transform& transform);
void resetLocalScalePosition(Transform& transform);
void resetLocalAll(Transform& transform);

/// `child`, a node or a component, keeps its place in the world.
template <class A>
Handle<A> addChild(Transform& transform, Handle<A> child) {
    child->transform().setParent(transform);
    return child;
}

} // namespace TransformExts

namespace SceneExts {

template <class A>
Either<ErrorMsg, Handle<A>> findComponentOnRootSceneNodes(const Scene& scene) {
    for (const SceneNode* root : scene.rootPointers())
        if (const Handle<A> found = root->getComponent<A>()) return found;
    return ErrorMsg(format("Couldn't find {0} in scene '{1}' root game objects", typeid(A), scene.path()));
}

} // namespace SceneExts

namespace SceneUtils {
std::vector<std::string> getAllSceneNamesInBuild();
}

} // namespace vrk
