/*
 * Connects shake requests that carry only a position to the camera of the running match. The
 * static `shake` pushes onto one shared subject, the constructor's subscription hands each request
 * to `shakeAt`, and `shakeAt` lowers the strength before it forwards the request to the camera
 * shaker. `shakeForPlayer` goes to the shaker directly and ignores distance.
 */
#include "game/match/player/camera_shake_controller.h"

#include "platform/engine/animation/camera_shaker.h"
#include "platform/engine/scene/transform.h"
#include "reactive/streams/subject.h"
#include "toolkit/runtime.h"

namespace game {
namespace {

struct PlacedShake {
    CameraShakeParams params;
    Vector2 position;
};

Subject<PlacedShake>& shakes() { return untilReset<Subject<PlacedShake>>(); }

} // namespace

CameraShakeController::CameraShakeController(Handle<CameraShaker> cameraShaker, float maxCameraShakeDistance,
                                             RxVal<Option<Viewport>> viewport, IDisposableTracker& tracker)
    : cameraShaker_(cameraShaker), maxCameraShakeDistance_(maxCameraShakeDistance), viewport_(std::move(viewport)) {
    shakes().subscribe(tracker, [this](const PlacedShake& placed) { shakeAt(placed.params, placed.position); });
}

void CameraShakeController::shake(const CameraShakeParams& params, Vector2 position) {
    shakes().push(PlacedShake{params, position});
}

void CameraShakeController::shake(const CameraShakeParams& params) const {
    cameraShaker_->shakeOnce(params.magnitude, params.roughness, params.fadeInTime, params.fadeOutTime);
}

void CameraShakeController::shakeAt(CameraShakeParams params, Vector2 position) const {
    const float distance = (cameraShaker_->transform().position().xy() - position).magnitude();
    // The distance test also keeps a maximum of 0 from reaching the division below. With a maximum
    // of 20 and a distance of 5, a magnitude of 4 becomes 4 * (1 - 0.25) = 3.
    if (params.magnitude <= 0 || distance >= maxCameraShakeDistance_) return;
    params.magnitude *= 1 - distance / maxCameraShakeDistance_;
    shake(params);
}

void CameraShakeController::shakeForPlayer(const CameraShakeParams& params, const CharacterView& character) const {
    if (isCurrentPlayer(viewport_.value(), character)) shake(params);
}

} // namespace game
