/*
 * Carries out the scene changes whose classes the header only declares, mostly by one call or
 * assignment on the target. The far clip action differs in that it keeps the replaced distance in
 * storage shared by its instances, so one instance may restore what another has changed.
 */
#include "toolkit/code_events/scene_actions.h"

#include "platform/engine/particles/particle_system.h"
#include "platform/engine/physics/collider.h"
#include "platform/engine/physics/collider_2d.h"
#include "platform/engine/render/components/camera.h"
#include "platform/engine/render/components/sprite_renderer.h"
#include "platform/engine/system/vibration.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/graphics/image.h"
#include "reactive/log/log_entry.h"
#include "toolkit/log/kestrum_log.h"
#include "toolkit/runtime.h"

namespace vrk {
namespace {

/// Units a second squared, as bodies fall.
constexpr float sceneGravity = 9.81f;

} // namespace

void EnableDisableCollider::onEvent() { collider->setEnabled(enable); }
void EnableDisableCollider2D::onEvent() { collider->setEnabled(enable); }
void ChangeRendererSortingLayer::onEvent() { target->sortingLayer = SortingLayer{sortingLayer}; }
void ChangeRendererSortingOrder::onEvent() { target->sortingOrder = orderInLayer; }
void CodeEventMaterialScale::onEvent() { renderer->material()->mainTextureScale = scale; }
void ImageSetColor::onEvent() { image->setColor(color); }
void ImageSetSprite::onEvent() { image->setSprite(sprite); }
void SpriteRendererColor::onEvent() { spriteRenderer->color = color; }
void SetGlyphorColor::onEvent() { _text->setColor(_color); }

void ParticleSystemStartStop::onEvent() {
    if (shouldStart) {
        particleSystem->play(true);
    } else {
        particleSystem->stop(true);
    }
}

// A value of 0.5 gives 4.905; 0 turns gravity off for the particles.
void CodeEventParticlesGravityModifier::onEvent() { target->gravity = value * sceneGravity; }

void VibrateDeviceEvent::onEvent() { Vibration::vibrate(); }

Option<float>& CodeEventCameraFarClipPlane::originalCameraFarClip() {
    // A type of its own keeps this value apart from other data held through `untilReset`.
    struct Remembered {
        Option<float> distance;
    };
    return untilReset<Remembered>().distance;
}

void CodeEventCameraFarClipPlane::onEvent() {
    const auto camera = Camera::main();
    if (!camera) return;
    auto& original = originalCameraFarClip();
    if (const auto far = cameraFarClip.value()) {
        // Only the first change is remembered. From 1000, setting 200 and then 50 keeps 1000, and
        // an event without a value brings 1000 back.
        if (!original) original = some(camera->farClipPlane);
        camera->farClipPlane = far.get();
    } else {
        if (original) camera->farClipPlane = original.get();
        // Forgetting it lets the next change remember the distance in force then; a second restore
        // in a row does nothing.
        original = None;
    }
}

void LogMessage::onEvent() {
    auto& log = Log::d();
    // Checked first, so that no entry is built for a level that the logger drops.
    if (!log.willLog(level)) return;
    log.log(level, LogEntry::simple(message, true, None, logContext(id())));
}

} // namespace vrk
