#pragma once

#include <future>

#include "core/data/range.h"
#include "core/math/vector.h"
#include "game/base.h"
#include "platform/engine/audio/audio_clip.h"
#include "platform/engine/content/asset.h"

namespace kestrum {
class AudioMixerGroup;
class Transform;
} // namespace kestrum

namespace game {

class SimpleSoundPlayer;

/// A sound has its full volume up to the first distance and none from the second on.
class GameplaySoundStrength final : public Asset {
public:
    static constexpr float defaultMinDistance = 5, defaultMaxDistance = 25;

    float minDistance = defaultMinDistance, maxDistance = defaultMaxDistance;
    QEL_FIELDS(minDistance, maxDistance)
};

/// A sound of the game. `SoundSystem` plays it at a place; an optional one is a null handle.
class GameplaySound : public Asset {
public:
    Handle<AudioMixerGroup> group;
    Handle<GameplaySoundStrength> soundStrength;
    FRange volumeRange{1, 1}, pitchRange{1, 1};
    QEL_FIELDS(group, soundStrength, volumeRange, pitchRange)

    /// For sounds without a group; the main scene sets it.
    static inline Handle<AudioMixerGroup> fallbackAudioMixerGroup;
    /// What the local player's own character does and suffers plays through this group when it is set.
    static inline Handle<AudioMixerGroup> ownAudioMixerGroup;

    Handle<AudioMixerGroup> outputGroup() const;
    /// Without a position.
    virtual void play(float volume) = 0;
    /// Takes what workers have made for it, and answers whether all of it is made, so that playing it makes nothing:
    /// see `AudioClip::MadeAside`.
    virtual bool settle() { return true; }
    /// Lets its samples go (`AudioClip::letGo`), for a sound that only a match plays once it has gone; `settle`, or
    /// playing it, makes them again.
    virtual void letGo() {}
    static void playIfSet(Handle<GameplaySound> sound, float volume = 1);
};

/// Refuses a sound while this many of it play nearby.
struct SimultaneousSoundsLimiter {
    std::int32_t maxSimultaneousSounds = 0;
    QEL_FIELDS(maxSimultaneousSounds)
    QEL_RECORD(SimultaneousSoundsLimiter, maxSimultaneousSounds)
};

/// Plays one of its clips once.
class GameplaySoundSimple final : public GameplaySound {
public:
    std::vector<Handle<AudioClip>> clips;
    Option<SimultaneousSoundsLimiter> limiter;
    /// Above 1, each clip of the file is joined by this many less one variants of its recipe, for a sound heard
    /// often. A variant whose mean leans off zero (which thumps) is passed over for the next. Read under an
    /// `AudioClip::MadeAside`, they are made on a worker and join the clips once made, at the latest as it plays.
    std::int32_t variants = 1;
    QEL_DERIVED_FIELDS(GameplaySound, clips, limiter, variants)

    void afterRead();
    /// Its clips and their variants, which join `clips` once made.
    bool settle() override;
    /// Its variants go with their clips, and are made again with them.
    void letGo() override;

    void play(float volume) override { play(volume, {}); }
    void play(float volume, Vector2 position) { play(volume, position, 0); }
    /// Panned by `pan` (-1 to 1), through `group` instead of its own when that is set.
    void play(float volume, Vector2 position, float pan, Handle<AudioMixerGroup> group = nullptr);

private:
    friend class SimpleSoundPlayer;
    using Variants = std::vector<std::pair<SoundRecipe, AudioClip::Made>>;
    /// The variants of `recipes` in the order of the clips they vary; on any thread.
    static Variants makeVariants(const std::vector<SoundRecipe>& recipes, int variants);
    /// Makes the variants of the file's clips, on a worker under an `AudioClip::MadeAside`.
    void makeVariants();
    /// Makes the variants again once they were let go.
    void remakeVariants();
    /// Adds the variants to the clips once the worker has made them.
    void takeVariants();
    bool isCrowdedAt(Vector2 position) const;

    /// The worker's variants until they are taken.
    AudioClip::MadeAside::Answer<Variants> variantsMaking_;
    /// How many of `clips` are the file's own, before their variants.
    std::size_t ownClips_ = 0;
    bool variantsLetGone_ = false;

    /// Kept only for a limited sound.
    std::vector<Handle<SimpleSoundPlayer>> activeSounds_;
};

/// Loops for as long as it is played again in every frame.
class GameplaySoundContinuous final : public GameplaySound {
public:
    /// May be null. Only this part takes the pitch.
    Handle<AudioClip> preloop;
    Handle<AudioClip> loop;
    /// Seconds that it lives after the last call.
    float timeout = 0.1f;
    QEL_DERIVED_FIELDS(GameplaySound, preloop, loop, timeout)

    void play(float volume) override;
    bool settle() override;
    void letGo() override;
    /// With an end point, it sounds along the line between the two.
    void play(Handle<Transform> position, Vector2 viewportPosition, Handle<Transform> endPoint);
};

void registerSoundTypes();

} // namespace game
