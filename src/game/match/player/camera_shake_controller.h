#pragma once

#include "game/match/player/viewport.h"
#include "platform/engine/scene/handle.h"
#include "progression/data/camera_shake_params.h"
#include "reactive/trackers/disposable_tracker.h"
#include "reactive/values/rx_val.h"

namespace kestrum {
class CameraShaker;
}

namespace game {

/// Shakes the local camera for what happens in a match.
class CameraShakeController {
public:
    /// Hears the static `shake` until `tracker` is disposed, which must be no later than its own end.
    CameraShakeController(Handle<CameraShaker> cameraShaker, float maxCameraShakeDistance,
                          RxVal<Option<Viewport>> viewport, IDisposableTracker& tracker);
    CameraShakeController(const CameraShakeController&) = delete;

    /// Reaches `shakeAt` of the running match, if there is one.
    static void shake(const CameraShakeParams& params, Vector2 position);

    void shake(const CameraShakeParams& params) const;
    /// Weaker with the distance from the camera.
    void shakeAt(CameraShakeParams params, Vector2 position) const;
    /// Only while the viewport shows that character.
    void shakeForPlayer(const CameraShakeParams& params, const CharacterView& character) const;

private:
    Handle<CameraShaker> cameraShaker_;
    float maxCameraShakeDistance_;
    RxVal<Option<Viewport>> viewport_;
};

} // namespace game
