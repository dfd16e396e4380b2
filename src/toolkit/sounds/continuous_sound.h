#pragma once

#include "core/math/curve.h"
#include "platform/engine/render/components/camera.h"
#include "toolkit/sounds/sound_info.h"

namespace vrk {

/// A looping sound, perhaps led in by a clip played once, whose volume follows its target's distance from the main
/// camera through `curve`.
class ContinuousSoundInfo final : public SoundInfoBase {
public:
    Handle<AudioClip> optionalPreloop;
    Handle<AudioClip> loop;
    /// The volume by the distance as a fraction of `maxDistance`.
    AnimationCurve curve;
    /// World units.
    float maxDistance = 50;
    QEL_DERIVED_FIELDS(SoundInfoBase, optionalPreloop, loop, curve, maxDistance)

    struct CameraFinder {
        /// The cached main camera, found again once it has gone.
        static Handle<Camera> mainCamera();
        /// The origin without a camera.
        static Vector3 mainCameraPos();
    };

    /// Adds the sources to `node` and starts them; answers the looping one.
    Handle<AudioSource> play(SceneNode& node, float volume) const;
    float calculateVolume(Vector3 position) const { return calculateVolume(position, curve, maxDistance); }
    /// By the distance in x and y; 0 below 0.02.
    static float calculateVolume(Vector3 position, const AnimationCurve& curve, float maxDistance);
};

/// The node of one continuous sound. It follows its target, and fades out and removes itself once the target is gone,
/// inactive or cleared.
class ContinuousSoundHelper final : public SceneComponent {
public:
    Handle<Transform> target;
    Handle<ContinuousSoundInfo> soundInfo;
    Handle<AudioSource> audio;
    float volumeMultiplier = 1;
    QEL_FIELDS(target, soundInfo, audio, volumeMultiplier)

    /// On a new node "Continuous Sound", which a music definition keeps across scene loads.
    static Handle<ContinuousSoundHelper> playWithVolume(Handle<SceneNode> target,
                                                        Handle<ContinuousSoundInfo> definition, float volume);
    void init(Handle<SceneNode> target, Handle<ContinuousSoundInfo> definition, float volumeMultiplier);
    /// 1 while the setting of the definition's type is on, else 0.
    float settingsVolumeMultiplier() const { return audioEnabled.value() ? 1.f : 0.f; }
    float calculateVolume() const;
    void stop() { target = nullptr; }
    /// Unscaled seconds; the node stays, silent, until its target goes.
    void fadeOut(float duration = 0.2f) { startRoutine(fadeOutEnumerator(duration)); }
    Routine fadeOutEnumerator(float duration);

private:
    /// One placed by a file with a target and a definition starts itself.
    void start() override;
    void lateUpdate() override;

    RxVal<bool> audioEnabled = RxRef<bool>(true);
};

namespace module_sounds {

/// Plays one continuous sound at a time, on its node or another target.
class ContinuousSoundPlayer final : public SceneComponent {
public:
    Handle<ContinuousSoundInfo> soundInfo;
    float defaultPlayVolume = 1;
    bool playOnEnable = false;
    bool playInAllScenes = false;
    QEL_FIELDS(soundInfo, defaultPlayVolume, playOnEnable, playInAllScenes)

    void init(Handle<ContinuousSoundInfo> definition, bool playOnEnable = false, bool playInAllScenes = false);
    void play() { playWithTarget(&node(), defaultPlayVolume); }
    void playWithVolume(float volume) { playWithTarget(&node(), volume); }
    /// Nothing while a play is on.
    void playWithTarget(Handle<SceneNode> target, float volume = 1);
    /// Lets the sound fade over 0.2 s by itself, so that another may start at once.
    void fadeOut();
    void stop();
    void setVolume(float volume);

    Handle<ContinuousSoundHelper> playingAudio;

private:
    void onEnable() override {
        if (playOnEnable) play();
    }
};

} // namespace module_sounds

/// Clips that play one after another without gaps, for background music.
class ChainBackgroundAudio final : public Asset {
public:
    std::vector<Handle<AudioClip>> chain;
    QEL_FIELDS(nonEmpty(chain))
};

/// Plays a chain round and round by scheduling each clip, on the audio clock, at the end of the one before: two
/// sources take turns. It ignores the music setting.
class ChainBackgroundPlayer final : public SceneComponent {
public:
    Handle<ChainBackgroundAudio> chainSO;
    QEL_FIELDS(chainSO)

    /// Throws `IndexOutOfRangeException` for an empty chain.
    void init(Handle<ChainBackgroundAudio> chain);
    Handle<AudioSource> createAudioSource();
    /// Queues the next clip of the chain on `source`, `delay` seconds from now.
    void playNext(AudioSource& source, double delay);
    void swap();
    /// Plays out the clips already queued and asks for no other clip of the chain, not even its length: a chain whose
    /// clips are let go (`AudioClip::letGo`) would make the next one again in that frame. One not started never starts.
    void playOut() { playingOut_ = true; }

    std::int32_t chainIndex = 0;
    Handle<AudioSource> currentSource, nextSource;

private:
    /// Starts a chain that a file gave.
    void start() override;
    void update() override;

    /// When each source's clip starts, on the audio clock: sources give no playback position.
    double currentStart_ = 0, nextStart_ = 0;
    bool playingOut_ = false;
};

} // namespace vrk
