/*
 * Plays looping sounds that grow and fade with their target's distance from the main camera, and
 * chains of music clips queued on the audio clock. Each looping sound has a helper node that
 * resets its volume every frame while the target is active, then fades and destroys itself. A
 * player holds one helper at a time and forgets it on stop or fade. The chain player swaps two
 * sources, so the next clip is scheduled before the present one ends.
 */
#include "toolkit/sounds/continuous_sound.h"

#include "platform/engine/loop/time.h"
#include "toolkit/async/waits.h"

namespace vrk {
namespace {

/// Quieter than this is taken for silence.
constexpr float audibleVolume = 0.02f;
/// A fade falls by this much a second, unscaled.
constexpr float fadeSpeed = 10;

} // namespace

Handle<Camera> ContinuousSoundInfo::CameraFinder::mainCamera() {
    // Allocated and never freed, so no destructor runs for it at program exit.
    static auto& cached = *new Handle<Camera>;
    if (!cached) cached = Camera::main();
    return cached;
}

Vector3 ContinuousSoundInfo::CameraFinder::mainCameraPos() {
    const auto camera = mainCamera();
    return camera ? camera->transform().position() : Vector3();
}

Handle<AudioSource> ContinuousSoundInfo::play(SceneNode& node, float volume) const {
    float delay = 0;
    if (optionalPreloop) {
        delay = optionalPreloop->length();
        internalPlay(optionalPreloop, *node.addComponent<AudioSource>(), 1, volume);
    }
    // The loop is scheduled now but waits out the lead-in: after a clip of 2 s it starts at 2 s,
    // and without one at once.
    const auto looping = node.addComponent<AudioSource>();
    internalPlay(loop, *looping, 1, volume, true, delay);
    return looping;
}

// With a `maxDistance` of 50, a target 25 away reads the curve at 0.5. A result of 0.01 is cut to
// 0.
float ContinuousSoundInfo::calculateVolume(Vector3 position, const AnimationCurve& curve, float maxDistance) {
    const float distance = (CameraFinder::mainCameraPos().xy() - position.xy()).magnitude();
    // A range of no length is heard only at the camera itself, and gives no NaN there.
    const float fraction = maxDistance > 0 ? distance / maxDistance : (distance > 0 ? 1e9f : 0.f);
    const float volume = curve.evaluate(fraction);
    return volume < audibleVolume ? 0 : volume;
}

Handle<ContinuousSoundHelper> ContinuousSoundHelper::playWithVolume(Handle<SceneNode> target,
                                                                    Handle<ContinuousSoundInfo> definition,
                                                                    float volume) {
    // Before the node is made, so that a missing definition or target leaves nothing behind.
    const bool music = definition->type() == AudioType::Music;
    target->transform();
    const auto node = SceneNode::create("Continuous Sound");
    const auto sound = node->addComponent<ContinuousSoundHelper>();
    if (music) dontDestroyOnLoad(node);
    sound->init(target, definition, volume);
    return sound;
}

void ContinuousSoundHelper::init(Handle<SceneNode> target_, Handle<ContinuousSoundInfo> definition,
                                 float volumeMultiplier_) {
    target = &target_->transform();
    soundInfo = definition;
    volumeMultiplier = volumeMultiplier_;
    // This and the fields above must be set before `calculateVolume` runs below, since it reads
    // them all.
    audioEnabled = AudioSettings::audioEnabled(definition->type());
    audio = definition->play(node(), calculateVolume());
}

void ContinuousSoundHelper::start() {
    // An `audio` already set means that `init` has run, so the sound isn't started twice.
    if (!audio && target && soundInfo) init(&target->node(), soundInfo, volumeMultiplier);
}

// With the setting off this is 0 while the loop keeps running, so switching it on again is heard
// at the next update.
float ContinuousSoundHelper::calculateVolume() const {
    return soundInfo->calculateVolume(target->position()) * volumeMultiplier * settingsVolumeMultiplier();
}

// Works on the multiplier because `lateUpdate` overwrites the source's own volume each frame. From
// 0.8, a progress of 0.25 gives 0.6.
Routine ContinuousSoundHelper::fadeOutEnumerator(float duration) {
    const float start = volumeMultiplier;
    for (const Percentage progress : FrameRoutineInterval(Duration::fromSeconds(duration), TimeScale::UnscaledTime)) {
        volumeMultiplier = start + (0 - start) * progress.value();
        co_yield nextFrame;
    }
    volumeMultiplier = 0;
}

void ContinuousSoundHelper::lateUpdate() {
    if (target && target->node().activeInHierarchy() && audio) {
        audio->volume = calculateVolume();
        return;
    }
    if (!audio) return destroy(&node());
    // Tested before the subtraction, so the node goes in the frame after silence is reached. At
    // 0.02 s a frame, a volume of 1 loses 0.2 each time and is silent after about five frames.
    if (audio->volume < 0.000001f) destroy(&node());
    audio->volume = std::max(0.f, audio->volume - fadeSpeed * Time::unscaledDeltaTime());
}

namespace module_sounds {

void ContinuousSoundPlayer::init(Handle<ContinuousSoundInfo> definition, bool playOnEnable_, bool playInAllScenes_) {
    soundInfo = definition;
    playOnEnable = playOnEnable_;
    playInAllScenes = playInAllScenes_;
    if (playInAllScenes) dontDestroyOnLoad(&node());
}

void ContinuousSoundPlayer::playWithTarget(Handle<SceneNode> target, float volume) {
    if (playingAudio) return;
    playingAudio = ContinuousSoundHelper::playWithVolume(target, soundInfo, volume);
    // The sound has a node of its own, so keeping the player's node across scenes isn't enough.
    if (playInAllScenes) dontDestroyOnLoad(&playingAudio->node());
}

void ContinuousSoundPlayer::fadeOut() {
    if (!playingAudio) return;
    playingAudio->fadeOut(0.2f);
    playingAudio = nullptr;
}

// Clearing the helper's target sends its `lateUpdate` into the fade, after which it destroys
// itself.
void ContinuousSoundPlayer::stop() {
    if (!playingAudio) return;
    playingAudio->stop();
    playingAudio = nullptr;
}

// Heard from the helper's next update; it isn't remembered for later plays.
void ContinuousSoundPlayer::setVolume(float volume) {
    if (playingAudio) playingAudio->volumeMultiplier = volume;
}

} // namespace module_sounds

// The check comes first so that an empty chain adds no sources. The first clip must be set before
// the second is queued, because its length is the second one's delay.
void ChainBackgroundPlayer::init(Handle<ChainBackgroundAudio> chain) {
    checkIndex(0, chain->chain.size());
    chainSO = chain;
    currentSource = createAudioSource();
    nextSource = createAudioSource();
    playNext(*currentSource, 0);
    playNext(*nextSource, currentSource->clip->length());
}

Handle<AudioSource> ChainBackgroundPlayer::createAudioSource() {
    const auto source = node().addComponent<AudioSource>();
    source->loop = false;
    return source;
}

// Records the start under the source's present role, so it must run before any `swap`. In a chain
// of three the index goes 0, 1, 2, 0; a single clip follows itself.
void ChainBackgroundPlayer::playNext(AudioSource& source, double delay) {
    const auto& chain = chainSO->chain;
    source.clip = chain[checkIndex(chainIndex, chain.size())];
    const double start = AudioDevice::dspTime() + delay;
    (&source == currentSource.get() ? currentStart_ : nextStart_) = start;
    source.playScheduled(start);
    chainIndex = (chainIndex + 1) % static_cast<std::int32_t>(chain.size());
}

// The start times must move with their sources, or the next clip would be timed from the wrong
// one.
void ChainBackgroundPlayer::swap() {
    std::swap(currentSource, nextSource);
    std::swap(currentStart_, nextStart_);
}

void ChainBackgroundPlayer::start() {
    if (chainSO && !currentSource && !playingOut_) init(chainSO);
}

// Once the current source falls silent, it is reused for the clip after next. If the other clip
// began at 30 and lasts 20, then at 30.1 the delay is 19.9, and `playNext` adds the clock back to
// reach 50. A late frame therefore doesn't shift the start.
void ChainBackgroundPlayer::update() {
    if (playingOut_ || !currentSource || currentSource->isPlaying()) return;
    // The clip now sounding, on the other source, ends where the following must begin.
    playNext(*currentSource, nextStart_ + nextSource->clip->length() - AudioDevice::dspTime());
    swap();
}

} // namespace vrk
