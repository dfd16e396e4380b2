#pragma once

#include "core/math/color.h"
#include "reactive/log/log.h"
#include "toolkit/code_events/code_event.h"
#include "toolkit/references/kestrum_option.h"
#include "toolkit/tweens/serialization/fun_tween_manager.h"

namespace kestrum {
class Camera;
class Collider;
class Collider2D;
class Graphic;
class Image;
class ParticleSystem;
class Renderer;
class SpriteRenderer;
class Text;
} // namespace kestrum

namespace vrk {

// Code events that change one thing in the scene. Unless said, a missing target throws `NullReferenceException`,
// which the firing array logs.

class EnableDisableBehaviour final : public CodeEvent {
public:
    Handle<SceneComponent> behaviour;
    bool enabled_ = false;
    QEL_FIELDS(storedAs(behaviour, "Behaviour"), storedAs(enabled_, "Enabled"))

    void onEvent() override { behaviour->setEnabled(enabled_); }
};

class EnableDisableCollider final : public CodeEvent {
public:
    Handle<Collider> collider;
    bool enable = false;
    QEL_FIELDS(storedAs(collider, "Collider"), storedAs(enable, "Enable"))

    void onEvent() override;
};

class EnableDisableCollider2D final : public CodeEvent {
public:
    Handle<Collider2D> collider;
    bool enable = false;
    QEL_FIELDS(storedAs(collider, "Collider"), storedAs(enable, "Enable"))

    void onEvent() override;
};

class EnableDisableSceneNode final : public CodeEvent {
public:
    Handle<SceneNode> _sceneNode;
    bool _enabled = false;
    QEL_FIELDS(_sceneNode, _enabled)

    void onEvent() override { _sceneNode->setActive(_enabled); }
};

/// Nothing when the node has gone already.
class CodeEventDestroySceneNode final : public CodeEvent {
public:
    Handle<SceneNode> objectToDestroy;
    QEL_FIELDS(objectToDestroy)

    void onEvent() override {
        if (objectToDestroy) destroy(objectToDestroy);
    }
};

class ChangeSceneNodeTag final : public CodeEvent {
public:
    Handle<SceneNode> target;
    std::string _tag;
    QEL_FIELDS(target, _tag)

    void onEvent() override { target->setTag(_tag); }
};

class ChangeRendererSortingLayer final : public CodeEvent {
public:
    Handle<Renderer> target;
    /// The layer's number.
    std::int32_t sortingLayer = 0;
    QEL_FIELDS(target, sortingLayer)

    void onEvent() override;
};

class ChangeRendererSortingOrder final : public CodeEvent {
public:
    Handle<Renderer> target;
    std::int32_t orderInLayer = 0;
    QEL_FIELDS(target, orderInLayer)

    void onEvent() override;
};

/// On the renderer's own copy of its material.
class CodeEventMaterialScale final : public CodeEvent {
public:
    Handle<Renderer> renderer;
    Vector2 scale = Vector2::one;
    QEL_FIELDS(renderer, scale)

    void onEvent() override;
};

class ImageSetColor final : public CodeEvent {
public:
    Handle<Graphic> image;
    Color color = Color::white;
    QEL_FIELDS(image, color)

    void onEvent() override;
};

class ImageSetSprite final : public CodeEvent {
public:
    Handle<Image> image;
    Handle<Sprite> sprite;
    QEL_FIELDS(image, sprite)

    void onEvent() override;
};

class SpriteRendererColor final : public CodeEvent {
public:
    Handle<SpriteRenderer> spriteRenderer;
    Color color = Color::white;
    QEL_FIELDS(spriteRenderer, color)

    void onEvent() override;
};

class SetGlyphorColor final : public CodeEvent {
public:
    Handle<Text> _text;
    Color _color = Color::white;
    QEL_FIELDS(_text, _color)

    void onEvent() override;
};

class CodeEventSetLocalPosition final : public CodeEvent {
public:
    Handle<Transform> target;
    Vector3 localPosition;
    QEL_FIELDS(target, localPosition)

    void onEvent() override { target->setLocalPosition(localPosition); }
};

/// Starts or stops the system with those below it.
class ParticleSystemStartStop final : public CodeEvent {
public:
    Handle<ParticleSystem> particleSystem;
    bool shouldStart = false;
    QEL_FIELDS(storedAs(particleSystem, "ParticleSystem"), storedAs(shouldStart, "ShouldStart"))

    void onEvent() override;
};

/// The gravity of the particles as a factor on the scene's gravity.
class CodeEventParticlesGravityModifier final : public CodeEvent {
public:
    Handle<ParticleSystem> target;
    float value = 0;
    QEL_FIELDS(target, value)

    void onEvent() override;
};

class CodeEventControlFunTween final : public CodeEvent {
public:
    Handle<FunTweenManager> _manager;
    FunTweenManager::Action _action = FunTweenManager::Action::PlayForwards;
    QEL_FIELDS(_manager, _action)

    void onEvent() override { _manager->run(_action); }
};

class VibrateDeviceEvent final : public CodeEvent {
public:
    QEL_FIELDS()

    void onEvent() override;
};

/// Sets the main camera's far clip distance, remembering the first one that it replaced; without a value it puts that
/// back. Nothing without a main camera.
class CodeEventCameraFarClipPlane final : public CodeEvent {
public:
    KestrumOptionFloat cameraFarClip;
    QEL_FIELDS(cameraFarClip)

    /// Shared by all, until a restore.
    static Option<float>& originalCameraFarClip();
    void onEvent() override;
};

/// Logs its message when the default logger takes its level, marked for error tracking.
class LogMessage final : public CodeEvent {
public:
    LogLevel level = LogLevel::DEBUG;
    std::string message;
    QEL_FIELDS(storedAs(level, "Level"), storedAs(message, "Message"))

    void onEvent() override;
};

} // namespace vrk
