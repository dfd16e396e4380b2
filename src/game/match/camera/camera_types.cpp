/*
 * Passes the camera rig, crosshair and zone component types to the engine's object type
 * registration.
 */
#include "game/match/camera/camera_types.h"

#include "game/match/camera/camera_zones.h"
#include "game/match/camera/character_camera.h"
#include "game/match/camera/crosshair.h"
#include "game/match/camera/kept_in_sight.h"
#include "game/match/camera/vision_system.h"
#include "platform/engine/animation/camera_shaker.h"
#include "platform/engine/audio/audio_source.h"
#include "platform/engine/content/registration.h"
#include "platform/engine/physics/collider_2d.h"

namespace game {

void registerCameraTypes() {
    registerObjectTypes<CharacterCamera, CharacterFrontCamera, VisionBinding, WeaponCrosshair, CrosshairHitIndicator,
                        KeptInSight>();
    // camera_zones.h only forward-declares Collider2D, which AudioSnapshotZone2D's strength
    // settings hold by handle; the full definition comes from the include above.
    registerObjectTypes<AudioReverbZone2D, AudioSnapshotZone2D, CameraMoveZone2D, CameraZoomOverride2D>();
}

} // namespace game
