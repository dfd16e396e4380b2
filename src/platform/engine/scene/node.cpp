/*
 * Keeps the tree of nodes consistent while it is built, rearranged and taken apart. A node is
 * listed in exactly one place, its parent's children or its scene's roots, and `siblings` picks
 * that list from `parent_` and `scene_`. Changes first bring the links into order and then let
 * `Lifecycle` run the callbacks, which may change the tree again. Removal goes the other way
 * round: callbacks run on the intact subtree, then everything in it is retired.
 */
#include "platform/engine/scene/node.h"

#include <algorithm>

#include "core/text/format.h"
#include "platform/engine/scene/lifecycle.h"
#include "platform/engine/scene/scene.h"

namespace kestrum {
namespace {

// Turns a wanted world scale into a local one: 6 below a parent scaled by 2 gives 3. A parent
// scale of 0 cannot be divided by, so the wanted value is kept.
float ratio(float wanted, float parent) { return parent != 0 ? wanted / parent : wanted; }

} // namespace

// Only links the node in, without callbacks; the creating functions call `refreshActivity`
// afterwards. The transform must be the first component, since `replaceTransform` exchanges the
// front one.
SceneNode::SceneNode(std::string name, Scene& scene, SceneNode* parent, Transform& transform)
    : scene_(&scene), parent_(parent), transform_(&transform), layer_(parent ? parent->layer_ : 0) {
    node_ = this;
    setName(std::move(name));
    transform.node_ = this;
    components_.reserve(4);
    components_.push_back(&transform);
    siblings().push_back(this);
}

Handle<SceneNode> SceneNode::create(std::string name, Handle<SceneNode> parent) {
    if (parent.isNull()) return createIn(*SceneManager::activeScene(), std::move(name));
    auto& scene = parent->scene();
    auto* node = new SceneNode(std::move(name), scene, parent.get(), *makeComponent<Transform>());
    Lifecycle::refreshActivity(*node);
    Lifecycle::childrenChanged(*parent);
    return node;
}

Handle<SceneNode> SceneNode::createIn(Scene& scene, std::string name) {
    auto* node = new SceneNode(std::move(name), scene, nullptr, *makeComponent<Transform>());
    Lifecycle::refreshActivity(*node);
    return node;
}

bool SceneNode::isTemplate() const { return scene_->holdsTemplates_; }

void SceneNode::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    Lifecycle::refreshActivity(*this);
}

void SceneNode::setLayer(int layer) {
    // Applies to this node alone. Children copy the layer once, when they are constructed.
    checkIndex(layer, layerCount);
    layer_ = layer;
}

SceneNode& SceneNode::root() { return parent_ ? parent_->root() : *this; }

void SceneNode::setParent(Handle<SceneNode> parent, bool keepWorldPlacement) {
    if (parent.isNull()) return relocate(*scene_, nullptr, keepWorldPlacement);
    // Also true for the node itself. A cycle would make `root`, `path` and the other recursive
    // walks endless.
    if (parent->isChildOf(*this)) {
        fail<InvalidOperationException>("Can't make '{0}' a child of '{1}', which is inside it.", path(),
                                        parent->path());
    }
    relocate(parent->scene(), parent.get(), keepWorldPlacement);
}

void SceneNode::moveToScene(Scene& scene) { relocate(scene, nullptr, true); }

void SceneNode::relocate(Scene& scene, SceneNode* parent, bool keepWorldPlacement) {
    if ((parent == parent_ && &scene == scene_) || !id().exists()) return;
    // Read before the links change, since world values depend on the ancestors.
    const auto position = transform_->position();
    const auto rotation = transform_->rotation();
    const auto scale = transform_->lossyScale();

    auto* oldParent = parent_;
    // Must precede the two assignments below: `siblings` would otherwise name the new list and the
    // old one would keep the node.
    std::erase(siblings(), this);
    parent_ = parent;
    setScene(scene);
    siblings().push_back(this);
    transform_->invalidate();
    Lifecycle::parentChanged(*this);

    if (keepWorldPlacement) {
        const auto above = parent ? parent->transform_->lossyScale() : Vector3::one;
        transform_->setPosition(position);
        transform_->setRotation(rotation);
        transform_->setLocalScale({ratio(scale.x, above.x), ratio(scale.y, above.y), ratio(scale.z, above.z)});
    }
    if (oldParent) Lifecycle::childrenChanged(*oldParent);
    if (parent) Lifecycle::childrenChanged(*parent);
    // Comes after the placement is restored, so components that wake because of the move see the
    // final position.
    Lifecycle::refreshActivity(*this);
}

void SceneNode::setScene(Scene& scene) {
    // A subtree lies in one scene as a whole, so if this node is already there, its descendants
    // are too.
    if (scene_ == &scene) return;
    scene_ = &scene;
    for (auto* child : children_) child->setScene(scene);
}

bool SceneNode::isChildOf(const SceneNode& ancestor) const {
    return this == &ancestor || (parent_ && parent_->isChildOf(ancestor));
}

std::vector<SceneNode*>& SceneNode::siblings() const { return parent_ ? parent_->children_ : scene_->roots_; }

int SceneNode::siblingIndex() const {
    return static_cast<int>(std::ranges::find(siblings(), this) - siblings().begin());
}

void SceneNode::setSiblingIndex(int index) {
    auto& list = siblings();
    index = math::clamp(index, 0, static_cast<int>(list.size()) - 1);
    // Existence is tested before `list[index]`, as the list of a removed node may be empty.
    if (!id().exists() || list[index] == this) return;
    std::erase(list, this);
    // The index counts in the list without the node, so it becomes the final position: moving A to
    // 2 in A B C D gives B C A D.
    list.insert(list.begin() + index, this);
    if (parent_) Lifecycle::childrenChanged(*parent_);
}

SceneNode& SceneNode::child(int index) const {
    checkIndex(index, children_.size());
    return *children_[index];
}

std::vector<Handle<SceneNode>> SceneNode::children() const { return {children_.begin(), children_.end()}; }

// Resolves one step and recurses with the rest. An empty step stays at the node, so "/Arm" equals
// "Arm" and "Body/" equals "Body". The first child with a matching name is taken; if the rest
// fails below it, a later namesake is not tried.
Handle<SceneNode> SceneNode::find(std::string_view path) const {
    const size_t slash = path.find('/');
    const auto step = path.substr(0, slash);
    SceneNode* next = step == ".." ? parent_ : step == "." || step.empty() ? node_ : nullptr;
    for (auto child = children_.begin(); !next && child != children_.end(); ++child) {
        if ((*child)->name() == step) next = *child;
    }
    return next && slash != path.npos ? next->find(path.substr(slash + 1)) : next;
}

std::string SceneNode::path() const { return parent_ ? parent_->path() + "/" + name() : name(); }

void SceneNode::attach(SceneComponent& component) {
    component.node_ = this;
    if (auto* replacement = dynamic_cast<Transform*>(&component)) {
        replaceTransform(*replacement);
    } else {
        components_.push_back(&component);
    }
    Lifecycle::reconcile(component);
}

void SceneNode::replaceTransform(Transform& replacement) {
    auto& old = *transform_;
    // The old transform's last callbacks run while it is still the node's transform. Only then
    // does the replacement take over its placement, its place at the front and its handles.
    Lifecycle::end({&old});
    old.invalidate();
    replacement.copyPlacement(old);
    replacement.worldVersion_ = old.worldVersion_;
    components_.front() = transform_ = &replacement;
    ObjectTable::replace(old, replacement);
}

void SceneNode::markDoomed() {
    // Only the node itself: a descendant may still be rescued by giving it another parent.
    ObjectTable::setDoomed(*this);
    // Frame passes test the component's own flag, so it has to be set on each for them to stop at
    // once.
    for (auto* component : components_) ObjectTable::setDoomed(*component);
}

void SceneNode::dismantle() {
    Lifecycle::endSubtree(*this);
    // A callback may have destroyed an ancestor, which then has retired this node as well.
    if (!id().exists()) return;
    std::erase(siblings(), this);
    retireSubtree();
    if (parent_) Lifecycle::childrenChanged(*parent_);
}

// Retires children first, then components from last to first, then the node; `collect` deletes in
// that order.
void SceneNode::retireSubtree() {
    for (auto* child : children_) child->retireSubtree();
    for (size_t i = components_.size(); i-- > 0;) ObjectTable::retire(*components_[i]);
    children_.clear();
    components_.clear();
    ObjectTable::retire(*this);
}

} // namespace kestrum
