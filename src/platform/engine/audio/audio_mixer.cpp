/*
 * Works out what a mixer group does to the sound of a source. `levels` sums decibels and muffle
 * from the group up through its parents, and `MixLevels::gain` turns the decibels into a factor.
 * Ducking joins groups through shared time stamps: `markHeard` writes them up the chain, and
 * `duckingAt` reads them when a ducked group asks for its levels. It runs on the audio clock,
 * whereas the blend of snapshots runs on `Time::realtimeAsDouble`.
 */
#include "platform/engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/audio/audio_device.h"
#include "platform/engine/loop/time.h"

namespace kestrum {

float MixLevels::gain() const { return volume <= -80 ? 0 : std::pow(10.f, volume / 20); }

namespace {

constexpr int deepest = 16; // ends a cycle of parents

} // namespace

MixLevels AudioMixerGroup::levels() const {
    MixLevels sum;
    const AudioMixerGroup* group = this;
    Option<double> now; // read once, and only for a group that ducks
    for (int depth = 0; group && depth < deepest; ++depth, group = group->parent.get()) {
        sum.volume += group->volume;
        float ducked = 0;
        for (const auto& other : group->duckedBy) {
            if (!other || other.get() == group) continue;
            if (!now) now = some(AudioDevice::dspTime());
            // The strongest ducker counts alone. `ducked` stays the first argument: a group not
            // yet heard has minus infinity in both stamps, which yields NaN, and `std::max` then
            // returns its first argument.
            ducked = std::max(ducked, other->duckingAt(now.get()));
        }
        sum.volume += std::min(group->duckVolume, 0.f) * ducked;
        if (!group->audioMixer) continue;
        const MixLevels mood = group->audioMixer->snapshotLevels(*group);
        sum.volume += mood.volume + group->audioMixer->getFloat(group->exposedVolume).getOrElse(0.f);
        sum.muffle += mood.muffle;
    }
    sum.muffle = std::clamp(sum.muffle, 0.f, 1.f);
    return sum;
}

void AudioMixerGroup::markHeard(double dspTime) const {
    const AudioMixerGroup* group = this;
    for (int depth = 0; group && depth < deepest; ++depth, group = group->parent.get()) {
        // Tests the old `lastHeard_`, so it comes before the update; a first call finds minus
        // infinity and starts a new attack.
        if (dspTime - group->lastHeard_ > heardGap) group->heardSince_ = dspTime;
        group->lastHeard_ = std::max(group->lastHeard_, dspTime);
    }
}

float AudioMixerGroup::duckingAt(double dspTime) const {
    const auto attacked = [&](double at) {
        return static_cast<float>(std::clamp((at - heardSince_) / duckAttackSeconds, 0.0, 1.0));
    };
    // The release starts after the gap, from the level that the attack had reached when last
    // heard. Last heard 0.3 s ago after a full attack, `quiet` is 0.2 and the result 1 - 0.2 / 0.4
    // = 0.5.
    const double quiet = dspTime - lastHeard_ - heardGap;
    if (quiet <= 0) return attacked(dspTime);
    return attacked(lastHeard_) * static_cast<float>(std::max(0.0, 1 - quiet / duckReleaseSeconds));
}

Option<float> AudioMixer::getFloat(const std::string& parameter) const {
    const auto found = parameters_.find(parameter);
    return found == parameters_.end() ? None : some(found->second);
}

void AudioMixer::transitionToSnapshots(const std::vector<Handle<AudioMixerSnapshot>>& snapshots,
                                       const std::vector<float>& weights, float seconds) {
    if (snapshots.size() != weights.size()) fail<ArgumentException>("Each snapshot needs one weight.");
    // Freezes the present mix as the new start while `transitionStart_` still has its old value,
    // which `now` reads. `to` falls back to zero, so a group that the new snapshots leave out
    // glides back to no change.
    for (auto& [group, transition] : transitions_) transition = {.from = now(transition)};
    for (std::size_t i = 0; i < snapshots.size(); ++i) {
        for (const auto& change : snapshots[i]->changes) {
            MixLevels& target = transitions_[change.group].to;
            target.volume += change.volume * weights[i];
            target.muffle += change.muffle * weights[i];
        }
    }
    transitionStart_ = Time::realtimeAsDouble();
    transitionSeconds_ = seconds;
}

MixLevels AudioMixer::snapshotLevels(const AudioMixerGroup& group) const {
    const auto found = transitions_.find(group.id());
    return found == transitions_.end() ? MixLevels() : now(found->second);
}

MixLevels AudioMixer::now(const Transition& transition) const {
    const auto elapsed = static_cast<float>(Time::realtimeAsDouble() - transitionStart_);
    // A transition of zero seconds takes the first branch and so never divides by zero.
    const float t = elapsed >= transitionSeconds_ ? 1 : elapsed / transitionSeconds_;
    return {std::lerp(transition.from.volume, transition.to.volume, t),
            std::lerp(transition.from.muffle, transition.to.muffle, t)};
}

} // namespace kestrum
