/*
 * Keeps continuous sounds alive through repeated calls: `play` either pings the player that
 * already has the sound at that place or borrows one from the pool and wakes it. `updateAll` then
 * advances the active players, setting their volume and pan from the viewport's position, and
 * returns those whose time has run out. The pool and the list of active players are shared by both
 * through `untilReset`.
 */
#include "game/sounds/continuous_sound_player.h"

#include "game/sounds/sound_system.h"
#include "platform/engine/audio/audio_source.h"
#include "toolkit/nodes/scene_node_pool.h"
#include "toolkit/runtime.h"

namespace game::sounds {
namespace {

/// Seconds of full volume after a ping.
constexpr float fadeoutAfter = 1 / 30.f;

struct Players {
    using Pool = SceneNodePool<Handle<ContinuousSoundPlayer>>;

    std::shared_ptr<Pool> pool = Pool::a(Pool::Init::noReparenting("Continuous Game Audio sources", [] {
        return SceneNode::create("Pooled Continuous Game Audio")->addComponent<ContinuousSoundPlayer>();
    }));
    std::vector<Handle<ContinuousSoundPlayer>> active;
};

/// The point of the segment nearest to `point`.
Vector2 nearestOnSegment(Vector2 point, Vector2 from, Vector2 to) {
    const Vector2 along = to - from;
    // Without an end point the segment has no length, and dividing by it would give NaN; 0 picks
    // `from`.
    const float t = along.sqrMagnitude() > 0 ? Vector2::dot(point - from, along) / along.sqrMagnitude() : 0;
    return Vector2::lerp(from, to, std::clamp(t, 0.f, 1.f));
}

} // namespace

void ContinuousSoundPlayer::play(GameplaySoundContinuous& sound, Handle<Transform> position, Option<Vector2> listener,
                                 Handle<Transform> endPoint) {
    auto& players = untilReset<Players>();
    for (const auto& player : players.active) {
        const bool same = player->position_ == position && player->endPoint_ == endPoint;
        if (position && same && player->sound_.get() == &sound) return player->ping();
    }
    const auto player = players.pool->borrow();
    player->sound_ = sound;
    // A handle to a node already gone is stored as a plain null, which `distanceVolume` takes as
    // having no place. A handle whose node goes later does not answer `isNull`, and the last known
    // points serve instead.
    player->position_ = position ? position : nullptr;
    player->endPoint_ = endPoint;
    player->wakeUp(listener);
    players.active.push_back(player);
}

void ContinuousSoundPlayer::updateAll() {
    auto& players = untilReset<Players>();
    std::erase_if(players.active, [&](const auto& player) {
        if (player->advance()) return false;
        players.pool->release(player);
        return true;
    });
}

void ContinuousSoundPlayer::awake() {
    preloop_ = node().addComponent<AudioSource>();
    loop_ = node().addComponent<AudioSource>();
    loop_->loop = true;
}

void ContinuousSoundPlayer::wakeUp(Option<Vector2> listener) {
    // A pooled player still has the pan of its last sound, and `distanceVolume` leaves it alone
    // for a sound without a place.
    pan_ = 0;
    preloop_->clip = sound_->preloop;
    loop_->clip = sound_->loop;
    preloop_->outputAudioMixerGroup = loop_->outputAudioMixerGroup = sound_->outputGroup();
    volume_ = sound_->volumeRange.random();
    preloop_->pitch = sound_->pitchRange.random();
    ping();
    setVolume(listener ? distanceVolume(listener.get()) : 1);

    if (!sound_->preloop) return loop_->play();
    preloop_->play();
    // Scheduled on the audio clock, so the loop's start does not wait for a frame.
    loop_->playScheduled(AudioDevice::dspTime() + sound_->preloop->length());
}

void ContinuousSoundPlayer::ping() {
    lastPing_ = Time::unscaledTime();
    endTime_ = lastPing_ + sound_->timeout;
}

void ContinuousSoundPlayer::setVolume(float factor) {
    preloop_->volume = loop_->volume = volume_ * factor;
    preloop_->panStereo = loop_->panStereo = pan_;
}

float ContinuousSoundPlayer::distanceVolume(Vector2 listener) {
    if (position_.isNull()) return 1;
    if (position_) {
        from_ = position_->position().xy();
        to_ = endPoint_ ? endPoint_->position().xy() : from_;
    }
    const Vector2 nearest = nearestOnSegment(listener, from_, to_);
    pan_ = SoundSystem::panAt(nearest.x - listener.x, SoundSystem::halfViewWidth());
    // No answer counts as silence but does not end the player: its loop runs on unheard while it
    // is pinged.
    return SoundSystem::calculateVolume((listener - nearest).magnitude(), sound_->soundStrength).getOrElse(0.f);
}

bool ContinuousSoundPlayer::advance() {
    const float now = Time::unscaledTime(), fadeStart = lastPing_ + fadeoutAfter;
    if (now > endTime_ || !sound_) return false;
    // `distanceVolume` runs before `setVolume` is entered, so the pan applied is this frame's. The
    // fade falls from 1 at `fadeStart` to 0 at `endTime_`: with a timeout of 0.1 s, it is at one
    // half about 0.067 s after the last ping. A timeout below 1/30 s ends at full volume, without
    // a fade.
    setVolume(distanceVolume(viewportPosition) * (now <= fadeStart ? 1 : math::inverseLerp(endTime_, fadeStart, now)));
    return true;
}

} // namespace game::sounds
