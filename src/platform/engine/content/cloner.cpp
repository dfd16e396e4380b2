/*
 * Makes copies of live objects. `instantiateObject` sends a node or component to a `Cloner`, which
 * copies the whole subtree of the node, and copies an asset by itself. The cloner makes all nodes
 * and components, then copies fields, joins the copy to its parent and last runs the callbacks.
 * While fields are copied, each `ObjectId` in them comes back through `ObjectId::copyField`, which
 * finds the cloner in the context and swaps an id inside the subtree for that of its copy.
 */
#include <algorithm>

#include "platform/engine/content/object_types.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/scene/lifecycle.h"
#include "platform/engine/scene/scene.h"

namespace kestrum {

/// Makes one copy of a subtree: first all objects, then their fields, so that references may point any way.
class Cloner {
public:
    // Answers the copy of `original` itself, so cloning a component gives the component on the new
    // node, though the node's whole subtree was copied. Without a parent the copy becomes a root
    // of the active scene.
    ObjectId clone(Object& original, SceneNode& root, const CloneOptions& options) {
        auto* parent = options.parent.isNull() ? nullptr : &*options.parent;
        auto& scene = parent ? parent->scene() : *SceneManager::activeScene();
        // The copy joins its parent only when whole, so that a node can be cloned into its own subtree.
        auto& copy = copyTree(root, scene, nullptr);
        // A field that can't be copied takes the half-made copy down with it, before any parent or
        // callback has seen it.
        try {
            copyFields();
        } catch (...) {
            destroyImmediate(copy);
            throw;
        }
        // The copy was made without a parent, so `siblings()` must be asked before `parent_`
        // changes. It has to be the last entry there still, since `pop_back` takes whatever is
        // last.
        if (parent) {
            copy.siblings().pop_back();
            copy.parent_ = parent;
            parent->children_.push_back(&copy);
        }
        // Runs once every field is copied and the parent is set, so a component may look at any
        // other in the copy. Activity is refreshed only after `prepare` has had its turn.
        for (const auto& [from, to] : components_) Debug::guarded([&] { to->onLoaded(); }, to->id());
        if (options.prepare) options.prepare(copy);
        const auto result = counterpart(original.id());
        if (parent) Lifecycle::childrenChanged(*parent);
        Lifecycle::refreshActivity(copy);
        return result;
    }

    // The id that stands in the copy for `original`: null stays null, and what lies outside the
    // subtree stays as it is. The table must be complete before the first call that gets past the
    // root.
    ObjectId counterpart(ObjectId original) {
        if (original.isNull() || original == counterparts_.front().first) {
            return original.isNull() ? original : counterparts_.front().second;
        }
        // Only references into the subtree need the table, and so pay for its order.
        auto* component = dynamic_cast<SceneComponent*>(original.object());
        // What is neither a node nor a component, such as an asset, is shared with the original.
        auto* node = component ? &component->node() : dynamic_cast<SceneNode*>(original.object());
        if (!node) return original;
        // The root's pair is left out of the sort, because the test above relies on finding it in
        // front.
        const std::span rest(counterparts_.begin() + 1, counterparts_.end());
        if (!std::exchange(sorted_, true)) std::ranges::sort(rest);
        // The search stops at the first id that is not smaller, which for a node elsewhere is some
        // other node's, hence the test for equality.
        const auto found = std::ranges::lower_bound(rest, original, {}, &std::pair<ObjectId, ObjectId>::first);
        return found != rest.end() && found->first == original ? found->second : original;
    }

private:
    // Adds pairs depth first: a node, its transform, its other components, then its children. The
    // transform is made first because the node's constructor takes it.
    SceneNode& copyTree(const SceneNode& original, Scene& scene, SceneNode* parent) {
        auto& transform = static_cast<Transform&>(*original.transform_->factory_());
        transform.copyPlacement(*original.transform_);
        auto& copy = *new SceneNode(original.name(), scene, parent, transform);
        copy.tag_ = original.tag_;
        copy.layer_ = original.layer_;
        copy.activeSelf_ = original.activeSelf_;
        counterparts_.emplace_back(original.id(), copy.id());
        pair(*original.transform_, transform);
        // The first component is the transform, which is already paired.
        for (auto* component : original.components().subspan(1)) {
            // A component without a factory is left out, and references to it keep pointing at the
            // original.
            if (!component->factory_) continue;
            auto& made = *copy.components_.emplace_back(component->factory_());
            made.node_ = &copy;
            made.enabled_ = component->enabled_;
            pair(*component, made);
        }
        copy.children_.reserve(original.children_.size());
        for (const auto* child : original.children_) copyTree(*child, scene, &copy);
        return copy;
    }

    void pair(SceneComponent& original, SceneComponent& copy) {
        counterparts_.emplace_back(original.id(), copy.id());
        components_.emplace_back(&original, &copy);
    }

    void copyFields() {
        const auto context = FieldContext::of(*this);
        for (const auto& [from, to] : components_) {
            // Passed over before the lookup, so a class without fields need not be registered to
            // be cloned.
            if (!from->hasFields_) continue;
            const auto* type = ObjectTypes::find(typeid(*from));
            if (!type) fail<InvalidOperationException>("Can't clone {0}: its class is not registered.", *from);
            type->copy(*from, *to, context);
        }
    }

    /// The root's pair stays first.
    std::vector<std::pair<ObjectId, ObjectId>> counterparts_;
    // Each original with its copy, parents before children; fields are copied and `onLoaded` runs
    // in this order.
    std::vector<std::pair<SceneComponent*, SceneComponent*>> components_;
    bool sorted_ = false;
};

// Without a cloner in the context, as when a lone asset is copied, the id is kept.
void ObjectId::copyField(const ObjectId& from, const FieldContext& context) {
    auto* cloner = context.find<Cloner>();
    *this = cloner ? cloner->counterpart(from) : from;
}

ObjectId instantiateObject(Handle<Object> original, const CloneOptions& options) {
    auto& object = *original;
    if (const auto component = original.as<SceneComponent>()) return Cloner().clone(object, component->node(), options);
    if (const auto node = original.as<SceneNode>()) return Cloner().clone(object, *node, options);

    // An asset is copied without its surroundings: `options` plays no part, and the objects it
    // refers to are shared.
    const auto* type = ObjectTypes::find(typeid(object));
    if (!type) fail<InvalidOperationException>("Can't clone {0}: its class is not registered.", object);
    auto& copy = *type->create();
    copy.setName(object.name());
    type->copy(object, copy, {});
    copy.onLoaded();
    return copy.id();
}

Handle<SceneNode> instantiate(Handle<SceneNode> original, Handle<SceneNode> parent) {
    return Handle<SceneNode>::unchecked(instantiateObject(original, {parent}));
}

} // namespace kestrum
