#pragma once

#include "game/sounds/gameplay_sound.h"
#include "platform/engine/scene/component.h"

namespace kestrum {
class AudioSource;
}

namespace game::sounds {

/// A pooled node that loops one sound at one place, and fades it out once nobody asks for it. Times are unscaled.
class ContinuousSoundPlayer final : public SceneComponent {
public:
    /// What distances are measured from; the match sets it in every frame.
    static inline Vector2 viewportPosition;

    /// Starts the sound, or keeps alive the player that has this sound, position and end point. Without a position it
    /// always starts another.
    static void play(GameplaySoundContinuous& sound, Handle<Transform> position, Option<Vector2> listener,
                     Handle<Transform> endPoint);
    static void updateAll();

private:
    void awake() override;
    void wakeUp(Option<Vector2> listener);
    void ping();
    void setVolume(float factor);
    float distanceVolume(Vector2 listener);
    /// False once it has ended.
    bool advance();

    Handle<AudioSource> preloop_, loop_;
    Handle<GameplaySoundContinuous> sound_;
    Handle<Transform> position_, endPoint_;
    /// Where the two last were: a sound may fade out after its node has gone.
    Vector2 from_, to_;
    float volume_ = 0, lastPing_ = 0, endTime_ = 0;
    float pan_ = 0;
};

} // namespace game::sounds
