#pragma once

#include <span>
#include <string_view>

#include "platform/engine/scene/layers.h"
#include "platform/engine/scene/transform.h"

namespace kestrum {

class Scene;

/// Stands in for a field list where only the presence of `QEL_FIELDS` matters.
struct FieldProbe {
    template <class... Members>
    void addAll(const char*, Members&&...) {}
};

/// A named place in a scene's tree that carries components.
class SceneNode final : public Object, public ComponentFinder {
public:
    /// An active node: the last child of `parent`, whose layer it takes, or else the last root of the active scene.
    static Handle<SceneNode> create(std::string name = "Node", Handle<SceneNode> parent = nullptr);
    static Handle<SceneNode> createIn(Scene& scene, std::string name);

    Transform& transform() const { return *transform_; }
    Scene& scene() const { return *scene_; }
    /// Part of a template: it gets no callbacks and is only there to be cloned.
    bool isTemplate() const;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Runs the callbacks of the whole subtree inside the call.
    void setActive(bool active);

    int layer() const { return layer_; }
    void setLayer(int layer);
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }

    Handle<SceneNode> parent() const { return parent_; }
    SceneNode& root();
    /// Makes it the last child of `parent`; with null, the last root of its scene.
    void setParent(Handle<SceneNode> parent, bool keepWorldPlacement = true);
    /// Makes it the last root of `scene`, keeping its world placement.
    void moveToScene(Scene& scene);
    /// True for the node itself too.
    bool isChildOf(const SceneNode& ancestor) const;
    int siblingIndex() const;
    /// The index is clamped.
    void setSiblingIndex(int index);

    int childCount() const { return static_cast<int>(children_.size()); }
    SceneNode& child(int index) const;
    /// A copy, so the tree may change while it is walked.
    std::vector<Handle<SceneNode>> children() const;
    /// The list itself, for walks that change nothing.
    std::span<SceneNode* const> childPointers() const { return children_; }
    /// The descendant at a path of names such as "Body/Arm" (".." goes up), or null.
    Handle<SceneNode> find(std::string_view path) const;
    /// The names from the root down, joined by slashes.
    std::string path() const;

    /// The transform first, then the others in the order added.
    std::span<SceneComponent* const> components() const { return components_; }
    /// On an active node the component wakes and is enabled inside the call.
    template <std::derived_from<SceneComponent> T, class... Args>
    Handle<T> addComponent(Args&&... args) {
        auto* component = makeComponent<T>(std::forward<Args>(args)...);
        attach(*component);
        return component;
    }
    template <std::derived_from<SceneComponent> T>
    Handle<T> ensureComponent() {
        const auto existing = getComponent<T>();
        return existing ? existing : addComponent<T>();
    }

    /// The two halves of `addComponent`, for code that knows the type only at run time or sets fields before waking.
    template <class T, class... Args>
    static T* makeComponent(Args&&... args) {
        auto* made = new T(std::forward<Args>(args)...);
        SceneComponent& component = *made;
        if constexpr (std::is_default_constructible_v<T>) {
            component.factory_ = []() -> SceneComponent* { return makeComponent<T>(); };
        }
        component.hasFields_ = requires(FieldProbe & probe) { made->describeFields(probe); };
        return made;
    }
    void attach(SceneComponent& component);

private:
    friend class Cloner;
    friend class Lifecycle;
    friend class SceneComponent;
    friend class Transform;

    SceneNode(std::string name, Scene& scene, SceneNode* parent, Transform& transform);
    void dismantle() override;
    void markDoomed() override;

    std::vector<SceneNode*>& siblings() const;
    void relocate(Scene& scene, SceneNode* parent, bool keepWorldPlacement);
    void setScene(Scene& scene);
    void replaceTransform(Transform& replacement);
    void retireSubtree();

    Scene* scene_;
    SceneNode* parent_;
    Transform* transform_;
    std::vector<SceneNode*> children_;
    std::vector<SceneComponent*> components_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
};

/// Copies a node or template with its subtree. References to things inside it name the copies; others are kept.
/// The copy keeps its local placement and goes last below `parent`, or into the active scene. If it is active there,
/// it wakes inside the call.
Handle<SceneNode> instantiate(Handle<SceneNode> original, Handle<SceneNode> parent = nullptr);

/// What to change in a copy before it wakes.
struct CloneOptions {
    Handle<SceneNode> parent;
    std::function<void(SceneNode& copy)> prepare;
};
/// Copies the whole node of a node or component and answers the counterpart of `original`; of an asset, its fields.
ObjectId instantiateObject(Handle<Object> original, const CloneOptions& options);

template <std::derived_from<SceneComponent> T>
Handle<T> instantiate(Handle<T> original, Handle<SceneNode> parent = nullptr) {
    return Handle<T>::unchecked(instantiateObject(original, {parent}));
}

/// Like `instantiate`, with the world placement set before the copy wakes.
template <class T>
Handle<T> instantiate(Handle<T> original, Vector3 position, Quaternion rotation, Handle<SceneNode> parent = nullptr) {
    const auto place = [&](SceneNode& copy) {
        copy.transform().setPosition(position);
        copy.transform().setRotation(rotation);
    };
    return Handle<T>::unchecked(instantiateObject(original, {parent, place}));
}

} // namespace kestrum
