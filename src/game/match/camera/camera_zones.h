#pragma once

#include "core/math/vector.h"
#include "game/base.h"
#include "platform/engine/audio/audio_device.h"
#include "platform/engine/audio/audio_mixer.h"
#include "platform/engine/scene/component.h"
#include "platform/engine/scene/transform.h"

namespace kestrum {
class Collider2D;
}

// Zones of a map that the character camera reads while its character stands in them.

namespace game {

class AudioReverbZone2D final : public SceneComponent {
public:
    AudioReverbPreset preset = AudioReverbPreset::Off;
    QEL_FIELDS(preset)
};

/// Blends a mixer snapshot in, more towards its middle.
class AudioSnapshotZone2D final : public SceneComponent {
public:
    struct LerpStrength {
        /// Its bounds give the zone's extents.
        Handle<kestrum::Collider2D> collider;
        /// Of the extents: within it the strength is full.
        float minDistance = 0.25f;
        bool useCapsuleForm = false;
        QEL_FIELDS(collider, minDistance, useCapsuleForm)
    };

    Handle<AudioMixerSnapshot> snapshot;
    Option<LerpStrength> customStrength;
    QEL_FIELDS(snapshot, customStrength)

    /// 1 without a custom strength; else 0 at the border and 1 within `minDistance` of the middle.
    float calcStrength(Vector2 from) const;
};

/// Moves the camera to its target, z included.
class CameraMoveZone2D final : public SceneComponent {
public:
    Handle<Transform> target;
    QEL_FIELDS(required(target))

    Vector3 targetPosition() const { return target->position(); }
};

/// Replaces the camera's z.
class CameraZoomOverride2D final : public SceneComponent {
public:
    float zoom = -15;
    QEL_FIELDS(zoom)
};

} // namespace game
