#pragma once

#include "core/data/range.h"
#include "core/values/one_of.h"
#include "platform/engine/audio/audio_source.h"
#include "platform/engine/content/asset.h"
#include "platform/engine/scene/scene.h"
#include "toolkit/references/kestrum_option.h"
#include "toolkit/sounds/audio_settings.h"

namespace vrk {

class PooledSound;

/// What every sound definition has: a mixer group and whether it is a sound effect or music.
class SoundInfoBase : public Asset {
public:
    Handle<AudioMixerGroup> group;
    AudioType type_ = AudioType::Sound;
    QEL_FIELDS(group, storedAs(type_, "_type"))

    AudioType type() const { return type_; }

    /// Sets up `source` and starts it, after `delay` seconds on the audio clock when that is above 0. Without
    /// `mixerGroup` it plays through `group`; while the setting of the type is off, at volume 0.
    void internalPlay(Handle<AudioClip> clip, AudioSource& source, float pitch = 1, float volume = 1, bool loop = false,
                      float delay = 0, Handle<AudioMixerGroup> mixerGroup = nullptr) const;
};

/// A sound effect with clips to choose from, ranges of pitch and volume, and a limit of `maxSimultaneousSounds` starts
/// in any `delayBetweenSounds` seconds. Plays go through one pool of audio sources shared by all definitions.
class SoundInfo final : public SoundInfoBase {
public:
    std::vector<Handle<AudioClip>> clips;
    FRange pitchRange{1, 1}, volumeRange{1, 1};
    std::int32_t maxSimultaneousSounds = 4;
    /// Unscaled seconds.
    float delayBetweenSounds = 0.2f;
    QEL_DERIVED_FIELDS(SoundInfoBase, clips, pitchRange, volumeRange, maxSimultaneousSounds, delayBetweenSounds)

    /// Which scene a play belongs to: it stops when that scene unloads.
    struct PlayIn {
        struct ActiveScene {};
        struct AllScenes {};

        OneOf<ActiveScene, AllScenes, Handle<Scene>> playIn;

        static PlayIn activeScene() { return {ActiveScene()}; }
        static PlayIn allScenes() { return {AllScenes()}; }
        static PlayIn given(Handle<Scene> scene) { return {scene}; }
    };

    /// The handle of one play. It goes stale once its pooled source is reused.
    struct AudioOperations {
        Handle<PooledSound> pooledSound;
        std::int32_t id = 0;

        static AudioOperations empty() { return {}; }
        /// The current play of `pooledSound`.
        static AudioOperations a(Handle<PooledSound> pooledSound);

        bool isValid() const;
        bool isPlaying() const;
        void stop() const;
        /// Seconds, while it plays.
        Option<float> currentlyPlayingClipLength() const;
    };

    /// Picks a clip, pitch and volume and plays them, after `delay` seconds when that is above 0. Over the limit it
    /// returns the empty handle. Without clips it throws before it takes a source.
    AudioOperations play(PlayIn playIn, float volume = 1, float delay = 0,
                         Handle<AudioMixerGroup> mixerGroup = nullptr) const;
    AudioOperations play(float volume = 1, float delay = 0) const { return play(PlayIn::activeScene(), volume, delay); }
    AudioOperations play(Handle<AudioMixerGroup> mixerGroup, float delay = 0) const {
        return play(PlayIn::activeScene(), 1, delay, mixerGroup);
    }
    /// For engine event lists.
    void playFromKestrumEvent() const { play(); }
    /// Whether the application runs, as opposed to being edited.
    static bool isPlaying();

    /// The plays started in the last `delayBetweenSounds`, for each definition that has any.
    static int recentPlays(const SoundInfo& definition);
};

/// A node of the shared pool that plays one clip, and goes back to the pool when it ends, is stopped or loses its
/// scene.
class PooledSound final : public SceneComponent {
public:
    Handle<AudioSource> audioSource() const { return audioSource_; }
    /// Counts the plays of this node.
    std::int32_t id() const { return id_; }
    bool inUse() const { return inUse_; }

    void wakeUp(Option<Handle<Scene>> scene);
    void stop();

private:
    void awake() override { audioSource_ = node().addComponent<AudioSource>(); }
    void update() override;

    Handle<AudioSource> audioSource_;
    std::int32_t id_ = 0;
    bool inUse_ = false;
    Option<Handle<Scene>> playInScene_;
};

using SoundInfoOption = KestrumOption<Handle<SoundInfo>>;

namespace SoundInfoExts {

/// Each plays only a definition that is set and exists.
void playIfSet(Handle<SoundInfo> definition, float volume = 1, Handle<AudioMixerGroup> mixerGroup = nullptr);
void playIfSet(Handle<SoundInfo> definition, SoundInfo::PlayIn playIn, float volume = 1,
               Handle<AudioMixerGroup> mixerGroup = nullptr);
void playIfSet(const SoundInfoOption& definition);

} // namespace SoundInfoExts
} // namespace vrk
