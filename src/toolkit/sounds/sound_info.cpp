/*
 * Plays one-shot sound effects through a shared pool of audio sources. A play checks the
 * recent-start count of its definition, picks a clip, borrows a node, starts its source and marks
 * the node in use. The node's per-frame update returns it to the pool once the sound or its scene
 * is gone. Pool and counts live in one shared state, and callers hold a handle whose number tells
 * their play from later ones on the same node.
 */
#include "toolkit/sounds/sound_info.h"

#include "core/collections/dictionary.h"
#include "platform/engine/system/application.h"
#include "platform/engine/system/random.h"
#include "toolkit/async/async.h"
#include "toolkit/nodes/scene_node_pool.h"
#include "toolkit/runtime.h"

namespace vrk {
namespace {

struct SharedPlayback {
    using Pool = SceneNodePool<Handle<PooledSound>>;

    std::shared_ptr<Pool> pool = Pool::a(Pool::Init::noReparenting(
        "Audio sources", [] { return SceneNode::create("Pooled Audio Source")->addComponent<PooledSound>(); }));
    /// By the definition's object number.
    Dictionary<std::uint64_t, int> activeSounds;
};

SharedPlayback& shared() { return untilReset<SharedPlayback>(); }

} // namespace

void SoundInfoBase::internalPlay(Handle<AudioClip> clip, AudioSource& source, float pitch, float volume, bool loop,
                                 float delay, Handle<AudioMixerGroup> mixerGroup) const {
    source.clip = clip;
    source.outputAudioMixerGroup = mixerGroup ? mixerGroup : group;
    source.pitch = pitch;
    source.loop = loop;
    // A muted type still starts its source, so the play takes a node and counts towards the limit
    // like an audible one.
    source.volume = AudioSettings::audioEnabled(type()).value() ? volume : 0;
    if (delay > 0) {
        source.playScheduled(AudioDevice::dspTime() + delay);
    } else {
        source.play();
    }
}

SoundInfo::AudioOperations SoundInfo::play(PlayIn playIn, float volume, float delay,
                                           Handle<AudioMixerGroup> mixerGroup) const {
    const std::uint64_t key = id().number();
    auto& playback = shared();
    // With a limit of 4, the fourth start finds a count of 3 and passes, while a fifth inside the
    // same window finds 4 and is refused.
    if (const int* recent = playback.activeSounds.find(key); recent && *recent >= maxSimultaneousSounds)
        return AudioOperations::empty();

    // The clip first, so that a definition without clips fails before it takes a source from the pool.
    const Option<Handle<AudioClip>> clip =
        clips.empty() ? None : some(clips[checkIndex(Random::range(0, static_cast<int>(clips.size())), clips.size())]);
    const Handle<AudioClip> chosen = clip.get();

    const Handle<PooledSound> sound = playback.pool->borrow();
    const float pitch = Random::range(pitchRange.from(), pitchRange.to());
    // The caller's volume scales the random one: a range of 0.8 to 1 with `volume` 0.5 gives 0.4
    // to 0.5.
    const float scaledVolume = Random::range(volumeRange.from(), volumeRange.to()) * volume;
    internalPlay(chosen, *sound->audioSource(), pitch, scaledVolume, false, delay, mixerGroup);
    ++playback.activeSounds[key];

    const Option<Handle<Scene>> scene = playIn.playIn.fold(
        [](PlayIn::ActiveScene) { return some(SceneManager::activeScene()); },
        [](PlayIn::AllScenes) { return Option<Handle<Scene>>(); }, [](Handle<Scene> given) { return some(given); });
    // Must come before the handle is made below, because it raises the number that the handle
    // stores.
    sound->wakeUp(scene);

    // The window runs from this call, not from the end of the clip or of `delay`, and in unscaled
    // time, so pausing the time scale does not hold it up.
    ASync::WithDelay(
        delayBetweenSounds,
        [key] {
            // Looks the count up again by key, since the shared state may no longer be the one
            // that was incremented.
            if (auto* count = shared().activeSounds.find(key)) --*count;
        },
        {}, TimeScale::UnscaledTime);
    return AudioOperations::a(sound);
}

bool SoundInfo::isPlaying() { return Application::isPlaying(); }

int SoundInfo::recentPlays(const SoundInfo& definition) {
    const int* count = shared().activeSounds.find(definition.id().number());
    return count ? *count : 0;
}

SoundInfo::AudioOperations SoundInfo::AudioOperations::a(Handle<PooledSound> pooledSound) {
    return {pooledSound, pooledSound->id()};
}

// A handle made at number 3 turns stale when the node wakes for play 4. Stopping leaves the number
// alone, so an ended play stays valid until then.
bool SoundInfo::AudioOperations::isValid() const { return pooledSound && pooledSound->id() == id; }

bool SoundInfo::AudioOperations::isPlaying() const { return isValid() && pooledSound->audioSource()->isPlaying(); }

void SoundInfo::AudioOperations::stop() const {
    if (isValid()) pooledSound->stop();
}

Option<float> SoundInfo::AudioOperations::currentlyPlayingClipLength() const {
    if (!isPlaying()) return None;
    const auto clip = pooledSound->audioSource()->clip;
    return clip ? some(clip->length()) : None;
}

void PooledSound::wakeUp(Option<Handle<Scene>> scene) {
    ++id_;
    inUse_ = true;
    playInScene_ = scene;
}

void PooledSound::update() {
    if (!inUse_) return;
    // None means the play is tied to no scene, so only the end of the sound stops it.
    const bool sceneGone = playInScene_ && !(playInScene_.get() && playInScene_.get()->isLoaded());
    if (!audioSource_->isPlaying() || sceneGone) stop();
}

void PooledSound::stop() {
    // Makes a repeated stop harmless: the node is released once for each time it was woken.
    if (!inUse_) return;
    audioSource_->stop();
    audioSource_->clip = nullptr;
    inUse_ = false;
    playInScene_ = None;
    shared().pool->release(this);
}

void SoundInfoExts::playIfSet(Handle<SoundInfo> definition, float volume, Handle<AudioMixerGroup> mixerGroup) {
    playIfSet(definition, SoundInfo::PlayIn::activeScene(), volume, mixerGroup);
}

void SoundInfoExts::playIfSet(Handle<SoundInfo> definition, SoundInfo::PlayIn playIn, float volume,
                              Handle<AudioMixerGroup> mixerGroup) {
    if (definition) definition->play(playIn, volume, 0, mixerGroup);
}

void SoundInfoExts::playIfSet(const SoundInfoOption& definition) {
    if (const auto set = definition.value(); set && set.get()) set.get()->play();
}

} // namespace vrk
