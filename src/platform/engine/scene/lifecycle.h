#pragma once

#include "platform/engine/scene/node.h"

namespace kestrum {

/// Delivers the callbacks of components. For the engine's own modules.
class Lifecycle {
public:
    /// Wakes, enables or disables the component as its flags and its node now demand.
    static void reconcile(SceneComponent& component);
    /// The same for whole subtrees, after an active flag or a parent changed.
    static void refreshActivity(std::span<SceneNode* const> nodes);
    static void refreshActivity(SceneNode& node);
    /// Disables all, then runs their destruction callbacks.
    static void end(const std::vector<SceneComponent*>& components);
    static void endSubtree(SceneNode& node);

    static void startPending();
    static void fixedUpdate();
    static void update();
    static void lateUpdate();
    static void gui();
    static void renderObject(Camera& camera);
    static void applicationPause(bool paused);
    static void applicationQuit();

    static void parentChanged(SceneNode& node);
    static void childrenChanged(SceneNode& node);
    static void rectDimensionsChanged(SceneNode& node);
    static void willRenderObject(SceneNode& node, Camera& camera);
    static void postRender(SceneNode& cameraNode);

    /// Closes the gaps that disabled components left in the list, once they make up an eighth of it or when `always`;
    /// only between callbacks. A pass steps over a gap with one test, while closing them walks the whole list.
    static void compact(bool always = false);

private:
    static void wake(SceneComponent& component);
    static void enable(SceneComponent& component);
    static void disable(SceneComponent& component);
    static void ensureStarted(SceneComponent& component);
    static void spreadActivity(SceneNode& node, std::vector<SceneComponent*>& affected);
    template <class Call>
    static void forEachRunning(uint8_t callback, Call call);
};

} // namespace kestrum
