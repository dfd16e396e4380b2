/*
 * Plays animations on a fixed set of tracks, where each track holds a chain of entries: the
 * current one, those it is still fading from, and one queued to follow. `update` only moves times,
 * swaps in queued entries and raises events; `apply` then samples the tracks onto the bones,
 * lowest first. Since `apply` blends over whatever pose the bones have, they must be back in the
 * rest pose before it runs.
 */
#include "platform/engine/skeleton/animation_state.h"

#include <utility>

#include "core/text/format.h"

namespace kestrum {

void AnimationState::reset(const SkeletonData* data) {
    data_ = data;
    tracks_ = {};
}

const AnimationState::Entry& AnimationState::current(int track) const { return tracks_[checkIndex(track, trackCount)]; }

AnimationState::Entry AnimationState::setAnimation(int track, std::string_view name, bool loop) {
    if (!data_) fail<InvalidOperationException>("Can't play '{0}' without skeleton data", name);
    auto entry = std::make_shared<TrackEntry>();
    // Looked up before the track is touched, so an unknown name leaves what is playing as it was.
    entry->animation = &data_->animation(name);
    entry->loop = loop;
    entry->mixDuration = defaultMix;
    // An entry that never advanced was never seen, and a skeleton that stands still must not pile them up.
    const auto& before = current(track);
    entry->mixingFrom_ = before && before->mixTime_ == 0 ? before->mixingFrom_ : before;
    return tracks_[track] = entry;
}

void AnimationState::addEmptyAnimation(int track, float mixDuration, float delay) {
    // The delay is compared with the entry's whole track time, not with the time since this call,
    // so one that has already passed starts the fade at the next update. A second call replaces
    // the queued entry.
    const auto& playing = current(track);
    if (!playing) return;
    playing->next_ = std::make_shared<TrackEntry>();
    playing->next_->mixDuration = mixDuration;
    playing->next_->delay_ = delay;
}

void AnimationState::update(float seconds) {
    for (auto& track : tracks_) {
        if (track) updateTrack(track, seconds);
    }
}

void AnimationState::updateTrack(Entry& track, float seconds) {
    // A copy, because the slot may be reassigned or cleared below while the entry is still needed
    // for its events.
    const Entry entry = track;
    const float from = entry->trackTime;
    advance(*entry, seconds);
    if (entry->next_ && entry->trackTime >= entry->next_->delay_) {
        // Taking `next_` out of the old entry matters: the new one points back to it through
        // `mixingFrom_`, and two shared pointers in a ring would never be freed.
        track = std::exchange(entry->next_, nullptr);
        track->mixingFrom_ = entry;
    }
    // A faded-out empty entry frees its track. With a mix duration of 0 that happens in the same
    // update that brought it in.
    if (!track->animation && track->mixTime_ >= track->mixDuration) track = nullptr;
    if (entry->animation) raiseEvents(*entry, from);
}

void AnimationState::advance(TrackEntry& entry, float seconds) {
    entry.trackTime += seconds * entry.timeScale;
    // Mixing runs on the given seconds, whatever the entry's `timeScale`. Entries being faded from
    // keep playing until the mix is over and they are released.
    entry.mixTime_ += seconds;
    if (entry.mixTime_ >= entry.mixDuration) entry.mixingFrom_ = nullptr;
    if (entry.mixingFrom_) advance(*entry.mixingFrom_, seconds);
}

void AnimationState::raiseEvents(const TrackEntry& entry, float from) const {
    const float start = from / entry.animation->duration, end = entry.trackTime / entry.animation->duration;
    for (const auto& [name, moments] : entry.animation->events) {
        for (const float moment : moments) {
            // Times are counted in rounds of the animation, and a looped moment is shifted to its
            // first occurrence at or after `start`. With a duration of 2, going from 1.8 to 2.2
            // gives 0.9 to 1.1; a moment of 0.05 is due at 0.05 + ceil(0.85) = 1.05 and is raised.
            // The half-open range keeps a moment on the border of two updates from being raised
            // twice.
            const float due = entry.loop ? moment + std::ceil(start - moment) : moment;
            if (start <= due && due < end) onEvent.emit(name);
        }
    }
}

BonePose AnimationState::poseOf(const TrackEntry& entry, size_t index, const Bone& bone) {
    // Starting from the bone's present pose lets values without keys, and the empty animation,
    // show the tracks below.
    BonePose pose = bone;
    if (const BoneKeys* keys = entry.animation ? entry.animation->keysByBone[index] : nullptr) {
        const float rounds = entry.trackTime / entry.animation->duration;
        keys->apply(entry.loop ? math::repeat(rounds, 1) : math::clamp01(rounds), *bone.data, pose);
    }
    // Also keeps a mix duration of 0 out of the division below.
    if (!entry.mixingFrom_ || entry.mixTime_ >= entry.mixDuration) return pose;

    const BonePose from = poseOf(*entry.mixingFrom_, index, bone);
    const float t = entry.mixTime_ / entry.mixDuration;
    return {Vector2::lerp(from.position, pose.position, t), math::lerp(from.rotation, pose.rotation, t),
            Vector2::lerp(from.scale, pose.scale, t)};
}

void AnimationState::apply(Skeleton& skeleton) const {
    const auto bones = skeleton.bones();
    for (const auto& entry : tracks_) {
        if (!entry) continue;
        // The cast assigns the pose alone and leaves the bone's data and world matrix, so
        // `updateWorldTransforms` has to follow.
        for (size_t i = 0; i < bones.size(); ++i) static_cast<BonePose&>(bones[i]) = poseOf(*entry, i, bones[i]);
    }
}

} // namespace kestrum
