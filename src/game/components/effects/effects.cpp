/*
 * Plays a bundle of optional effects in one go, and lets a trigger zone replay its sound and
 * particles while it is occupied.
 */
#include "game/components/effects/effects.h"

#include "game/match/player/camera_shake_controller.h"
#include "game/sounds/sound_system.h"
#include "platform/engine/loop/time.h"
#include "toolkit/nodes/node_exts.h"

namespace game {

void components::Effects::play(FP angle, Vector2 position) const {
    if (particles) {
        particles->transform().setEulerAngles({0, 0, angle.asFloat() * math::rad2Deg});
        particles->play();
    }
    if (particlesWORotation) particlesWORotation->play();
    if (particlesStop) particlesStop->stop(particlesStopWithChildren, particlesStopBehaviour);
    SoundSystem::instance().play(sound, position);
    SceneNodeExts::SetActive(enabledObjects, true);
    SceneNodeExts::SetActive(disabledObjects, false);
    for (const auto& behaviour : enabledBehaviours) behaviour->setEnabled(true);
    for (const auto& behaviour : disabledBehaviours) behaviour->setEnabled(false);
    for (const auto& [sprite, renderer] : replacedSprites) renderer->sprite = sprite;
    if (shakeCamera) CameraShakeController::shake(shakeCamera.get(), position);
    CodeEventExts::invoke(codeEvents);
}

void EffectsZone2D::onTriggerStay() {
    if (Time::time() < disabledUntil_) return;
    // The trigger reports again and again while it is occupied, so the time is moved on before the
    // delayed activation is scheduled. With delays of 1 and 10, a report at 5 activates the zone
    // at 6, and reports are ignored until 16.
    disabledUntil_ = Time::time() + delayBeforeActivate + delayAfterActivate;
    ASync::WithDelay(
        delayBeforeActivate, [this] { activate(); }, this);
}

void EffectsZone2D::activate() {
    SoundSystem::instance().play(sound, transform().position().xy());
    for (const auto& system : particles) system->play();
}

} // namespace game
