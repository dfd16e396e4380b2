#pragma once

#include "platform/engine/loop/routine.h"
#include "platform/engine/scene/object.h"

namespace kestrum {

class Camera;
class SceneComponent;
class SceneNode;
class Transform;

/// A search for components of one type, subclasses and interfaces included.
struct ComponentQuery {
    enum class Scope { Self, Children, Parents };

    bool (*matches)(SceneComponent&);
    Scope scope = Scope::Self;
    bool includeInactive = true;

    template <class T>
    static bool isA(SceneComponent& component) {
        return isInstance<T>(component);
    }
    /// Calls `found` for each match until it answers false.
    void run(const SceneNode& start, bool (*found)(void* context, ObjectId), void* context) const;
    ObjectId first(const SceneNode& start) const;

    template <class T>
    void appendAll(const SceneNode& start, std::vector<Handle<T>>& all) const {
        const auto append = [](void* list, ObjectId handle) {
            static_cast<std::vector<Handle<T>>*>(list)->push_back(Handle<T>::unchecked(handle));
            return true;
        };
        run(start, append, &all);
    }
};

/// The component searches that nodes and components share. Each begins with the node itself, active or not, and
/// goes depth first; without `includeInactive` it leaves out descendants that are switched off.
class ComponentFinder {
public:
    template <class T>
    Handle<T> getComponent() const {
        return first<T>(Scope::Self, true);
    }
    template <class T>
    Handle<T> getComponentInChildren(bool includeInactive = false) const {
        return first<T>(Scope::Children, includeInactive);
    }
    template <class T>
    Handle<T> getComponentInParent() const {
        return first<T>(Scope::Parents, true);
    }
    template <class T>
    std::vector<Handle<T>> getComponents() const {
        return all<T>(Scope::Self, true);
    }
    template <class T>
    std::vector<Handle<T>> getComponentsInChildren(bool includeInactive = false) const {
        return all<T>(Scope::Children, includeInactive);
    }
    template <class T>
    std::vector<Handle<T>> getComponentsInParent() const {
        return all<T>(Scope::Parents, true);
    }

protected:
    SceneNode* node_ = nullptr;

private:
    using Scope = ComponentQuery::Scope;

    template <class T>
    Handle<T> first(Scope scope, bool includeInactive) const {
        return Handle<T>::unchecked(ComponentQuery{ComponentQuery::isA<T>, scope, includeInactive}.first(*node_));
    }
    template <class T>
    std::vector<Handle<T>> all(Scope scope, bool includeInactive) const {
        std::vector<Handle<T>> found;
        ComponentQuery{ComponentQuery::isA<T>, scope, includeInactive}.appendAll(*node_, found);
        return found;
    }
};

/// A piece of behaviour on a node; override the callbacks it needs. An exception that leaves a callback is logged and
/// the frame goes on. The constructor runs before the component has a node, and for templates too: set up in `awake`.
class SceneComponent : public Object, public ComponentFinder {
public:
    SceneNode& node() const { return node_ ? *node_ : failDetached(); }
    Transform& transform() const;
    /// The node's name.
    const std::string& name() const override;
    void setName(std::string name) override;

    bool enabled() const { return enabled_; }
    /// Runs `onEnable` or `onDisable` inside the call when the node is active.
    void setEnabled(bool enabled);
    /// True from `onEnable` until `onDisable`.
    bool isActiveAndEnabled() const { return running_; }
    bool isAwake() const { return awake_; }

    /// Runs the first step inside the call. The routine is dropped when the component is destroyed or its node is
    /// deactivated; disabling the component does not touch it.
    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId routine);
    void stopAllRoutines();

protected:
    /// Once, when the node first is active, even if the component is disabled. Nodes that turn active together all
    /// wake, parents first, before any is enabled.
    virtual void awake() {}
    virtual void onEnable() {}
    /// Once, before the first frame callback.
    virtual void start() {}
    virtual void onDisable() {}
    /// Only after `awake`. What is destroyed together still exists during the call.
    virtual void onDestroy() {}
    /// In place of `onDestroy` for a component that never woke.
    virtual void onDiscard() {}

    virtual void onApplicationPause(bool /*paused*/) {}
    virtual void onApplicationQuit() {}
    /// The node or an ancestor got another parent. This and the next two also reach disabled and sleeping components.
    virtual void onTransformParentChanged() {}
    /// A child of the node came, went or changed its place among its siblings.
    virtual void onTransformChildrenChanged() {}
    virtual void onRectTransformDimensionsChange() {}
    /// Before `camera` draws a renderer of this node that is in its view.
    virtual void onWillRenderObject(Camera& /*camera*/) {}

private:
    // These are private because the defaults take the component off the callback's list: an override must not call
    // them.
    virtual void fixedUpdate() { unused_ |= FixedUpdate; }
    virtual void update() { unused_ |= Update; }
    virtual void lateUpdate() { unused_ |= LateUpdate; }
    /// The immediate-mode pass, once a frame before drawing.
    virtual void onGUI() { unused_ |= Gui; }
    /// After any camera has drawn the scene.
    virtual void onRenderObject(Camera& /*camera*/) { unused_ |= RenderObject; }
    /// After the camera on this node has drawn.
    virtual void onPostRender() {}

    friend class Cloner;
    friend class Lifecycle;
    friend class RoutineRunner;
    friend class SceneNode;
    enum Callback : uint8_t { FixedUpdate = 1, Update = 2, LateUpdate = 4, Gui = 8, RenderObject = 16 };

    void dismantle() override;
    [[noreturn]] static SceneNode& failDetached();

    /// Makes another of the same type for cloning; null when that needs arguments.
    SceneComponent* (*factory_)() = nullptr;
    int runningIndex_ = -1;
    int routineCount_ = 0;
    uint8_t unused_ = 0;
    bool hasFields_ = false;
    bool enabled_ = true;
    bool awake_ = false;
    bool running_ = false;
    bool started_ = false;
    bool ended_ = false;
};

} // namespace kestrum
