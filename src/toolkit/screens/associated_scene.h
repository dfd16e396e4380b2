#pragma once

#include "reactive/log/log.h"
#include "toolkit/loading/scene_refs.h"

namespace vrk {

/// A scene that belongs to a screen and is hidden while the screen is covered.
class IScreenAssociatedScene {
public:
    virtual ~IScreenAssociatedScene() = default;

    virtual RuntimeSceneRef sceneRef() const = 0;
    virtual void hide(ILog& log) = 0;
    virtual void unhide(ILog& log) = 0;
    virtual std::string ToString() const = 0;
};

/// Hides a scene by switching off its root nodes that were on, and shows it by switching those back on.
class ScreenAssociatedScene final : public IScreenAssociatedScene {
public:
    explicit ScreenAssociatedScene(RuntimeSceneRef sceneRef) : sceneRef_(std::move(sceneRef)) {}

    RuntimeSceneRef sceneRef() const override { return sceneRef_; }
    /// Only warns when the scene is hidden already.
    void hide(ILog& log) override;
    /// Nodes destroyed meanwhile are skipped; those that were off before `hide` stay off.
    void unhide(ILog& log) override;
    bool isHidden() const { return disabledRootObjects_.isSome(); }
    std::string ToString() const override;

private:
    const RuntimeSceneRef sceneRef_;
    Option<std::vector<Handle<SceneNode>>> disabledRootObjects_;
};

} // namespace vrk
