#pragma once

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/content/asset.h"

namespace kestrum {

class AudioMixer;

/// What a group does to the sound that passes through it.
struct MixLevels {
    /// Decibels; -80 and below is silence.
    float volume = 0;
    /// 0 to 1: how much of the treble is taken away.
    float muffle = 0;

    float gain() const;
};

/// A channel that sources play through, on into its parent. It may step aside for others: while a source sounds
/// through a group of `duckedBy` (or a group below one), this one is `duckVolume` decibels quieter, reached over
/// `duckAttackSeconds` and left over `duckReleaseSeconds` once they are quiet.
class AudioMixerGroup : public Asset {
public:
    static constexpr float duckAttackSeconds = 0.04f, duckReleaseSeconds = 0.4f;

    Handle<AudioMixer> audioMixer;
    Handle<AudioMixerGroup> parent;
    /// Decibels.
    float volume = 0;
    /// The name of the mixer parameter whose decibels are added to `volume`.
    std::string exposedVolume;
    std::vector<Handle<AudioMixerGroup>> duckedBy;
    /// Decibels, 0 or less.
    float duckVolume = 0;
    QEL_FIELDS(audioMixer, parent, volume, exposedVolume, duckedBy, duckVolume)

    /// The sum over this group and its ancestors, with parameters, snapshots and ducking applied.
    MixLevels levels() const;

    /// Tells this group and its ancestors that a source sounds through them at `dspTime` (`AudioDevice::dspTime`).
    void markHeard(double dspTime) const;
    /// 0 to 1: how far this group's sound now turns down the groups that it ducks.
    float duckingAt(double dspTime) const;

private:
    /// A source is taken to sound on as long as it is heard again within this many seconds: a few frames.
    static constexpr double heardGap = 0.1;

    mutable double heardSince_ = -std::numeric_limits<double>::infinity();
    mutable double lastHeard_ = -std::numeric_limits<double>::infinity();
};

/// A mood of the mix: changes to some groups.
class AudioMixerSnapshot : public Asset {
public:
    struct Change : MixLevels {
        Handle<AudioMixerGroup> group;
        QEL_FIELDS(group, volume, muffle)
    };

    std::vector<Change> changes;
    QEL_FIELDS(changes)
};

/// Holds the parameters and the blend of snapshots for the groups that name it.
class AudioMixer : public Asset {
public:
    QEL_FIELDS()

    void setFloat(const std::string& parameter, float decibels) { parameters_[parameter] = decibels; }
    Option<float> getFloat(const std::string& parameter) const;

    /// Moves from the present mix, also in mid-transition, to the weighted sum of `snapshots`.
    void transitionToSnapshots(const std::vector<Handle<AudioMixerSnapshot>>& snapshots,
                               const std::vector<float>& weights, float seconds);
    MixLevels snapshotLevels(const AudioMixerGroup& group) const;

private:
    struct Transition {
        MixLevels from;
        MixLevels to;
    };

    MixLevels now(const Transition& transition) const;

    std::map<std::string, float> parameters_;
    std::map<ObjectId, Transition> transitions_;
    double transitionStart_ = 0;
    float transitionSeconds_ = 0;
};

} // namespace kestrum
