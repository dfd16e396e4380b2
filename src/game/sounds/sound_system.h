#pragma once

#include "core/math/color.h"
#include "game/match/player/viewport.h"
#include "game/sounds/gameplay_sound.h"
#include "platform/engine/scene/component.h"
#include "reactive/values/rx_val.h"

namespace detrix {
struct DebuggingSettings;
}

namespace game {

/// Plays sounds at places in the world, quieter with the distance from what the camera shows. It is silent without a
/// viewport, and ignores null sounds but in the general form of `play` at a transform.
class SoundSystem {
public:
    static inline bool enabled = true;

    /// Silent until a match has called `create`.
    static SoundSystem& instance();
    /// Replaces the instance, at the same address.
    static SoundSystem& create(RxVal<Option<Viewport>> viewport, const DebuggingSettings& debugging);
    void dispose() { viewport_ = {}; }

    /// None where it is not heard. `strength` may be null.
    static Option<float> calculateVolume(float distance, Handle<GameplaySoundStrength> strength);
    /// World units from the middle of the view to its side, where the view's camera is known.
    static constexpr float defaultHalfViewWidth = 15;
    /// Where a sound at `offset` world units right of the listener is panned: -1 (the left) to 1, fully to one side at
    /// the edge of the view and beyond.
    static float panAt(float offset, float halfViewWidth);
    /// Of the main camera, or `defaultHalfViewWidth`.
    static float halfViewWidth();

    void play(Handle<GameplaySoundSimple> sound, Vector2 position) const { play(sound, position, nullptr); }
    void play(Handle<GameplaySoundSimple> sound, Transform& at) const;
    /// Lasts while this is called in every frame.
    void play(Handle<GameplaySoundContinuous> sound, Transform& at, Handle<Transform> endPoint = nullptr) const;
    /// Either kind, as above. Throws `ArgumentNullException` for an absent sound, which the typed forms ignore, and
    /// `ArgumentOutOfRangeException` for another kind.
    void play(Handle<GameplaySound> sound, Transform& at) const;
    /// Only while the viewport shows that very view; an absent sound plays nothing.
    void playForCharacter(Handle<GameplaySound> sound, const CharacterView& character) const;

private:
    Option<Vector2> listenerPosition() const;
    void play(Handle<GameplaySoundSimple> sound, Vector2 position, Handle<AudioMixerGroup> group) const;

    RxVal<Option<Viewport>> viewport_;
    Option<Color> debugColor_;
};

/// Keeps a sound playing at its node.
class PlayContinuousGameSound final : public SceneComponent {
public:
    Handle<GameplaySoundContinuous> sound;
    /// May be null.
    Handle<Transform> lineEndPoint;
    QEL_FIELDS(sound, lineEndPoint)

private:
    void update() override { SoundSystem::instance().play(sound, transform(), lineEndPoint); }
};

} // namespace game
