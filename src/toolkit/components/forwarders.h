#pragma once

#include "platform/engine/ui/layout/rect_transform.h"
#include "reactive/futures/future.h"
#include "reactive/streams/subject.h"
#include "toolkit/base.h"

// Components that turn one engine callback into a stream, so that a listener needs no component of its own.
namespace vrk {

template <class A>
class EventForwarder : public SceneComponent {
public:
    Observable<A> onEvent() const { return onEvent_; }

protected:
    Subject<A> onEvent_;
};

class OnDisableForwarder final : public EventForwarder<Unit> {
    void onDisable() override { onEvent_.push(); }
};

class OnGUIForwarder final : public EventForwarder<Unit> {
    void onGUI() override { onEvent_.push(); }
};

class UpdateForwarder final : public EventForwarder<Unit> {
    void update() override { onEvent_.push(); }
};

/// A camera has drawn the scene.
class OnRenderObjectForwarder final : public EventForwarder<Handle<Camera>> {
    void onRenderObject(Camera& camera) override;
};

/// A camera is about to draw the node's renderer.
class OnWillRenderObjectForwarder final : public EventForwarder<Handle<Camera>> {
    void onWillRenderObject(Camera& camera) override;
};

class OnDestroyForwarder final : public SceneComponent {
public:
    Future<Unit> onEvent() const { return onEvent_; }

private:
    void onDestroy() override { onDestroy_.complete(Unit()); }
    void onDiscard() override { onDestroy(); }

    Promise<Unit> onDestroy_;
    Future<Unit> onEvent_ = Future<>::async(onDestroy_);
};

class OnRectTransformDimensionsChangeForwarder final : public UIBehaviour {
public:
    Observable<Unit> rectDimensionsChanged() const { return rectDimensionsChanged_; }

private:
    void onRectTransformDimensionsChange() override { rectDimensionsChanged_.push(); }

    Subject<Unit> rectDimensionsChanged_;
};

namespace SceneNodeExts {

/// The stream of the node's forwarder of that class, which is added when missing.
template <class Forwarder>
auto onEvent(Handle<SceneNode> node) {
    return node->ensureComponent<Forwarder>()->onEvent();
}

} // namespace SceneNodeExts
} // namespace vrk
