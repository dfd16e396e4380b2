#pragma once

#include <array>

#include "platform/engine/loop/signal.h"
#include "platform/engine/skeleton/skeleton.h"

namespace kestrum {

/// One playing of an animation on a track. Times are seconds.
class TrackEntry {
public:
    /// Null for the empty animation, which shows the tracks below.
    const SkeletalAnimation* animation = nullptr;
    bool loop = false;
    float timeScale = 1;
    /// How long it takes to replace what played before.
    float mixDuration = 0;
    /// How far it has played, at its own speed.
    float trackTime = 0;

private:
    friend class AnimationState;
    float mixTime_ = 0;
    /// The track time of the entry before at which this one starts.
    float delay_ = 0;
    std::shared_ptr<TrackEntry> mixingFrom_, next_;
};

/// The animations that play on a skeleton: a higher track overrides the values that it has keys for.
class AnimationState {
public:
    static constexpr int trackCount = 4;
    using Entry = std::shared_ptr<TrackEntry>;

    /// The mix duration of new entries.
    float defaultMix = 0;
    /// With the event's name.
    Signal<const std::string&> onEvent;

    /// Stops every track; listeners stay.
    void reset(const SkeletonData* data);

    /// Drops what was queued on the track. Throws for an unknown name.
    Entry setAnimation(int track, std::string_view name, bool loop);
    /// Fades the track out once its current entry has played for `delay` of track time.
    void addEmptyAnimation(int track, float mixDuration, float delay);
    /// Null for an empty track.
    const Entry& current(int track) const;

    void update(float seconds);
    void apply(Skeleton& skeleton) const;

private:
    void updateTrack(Entry& track, float seconds);
    void raiseEvents(const TrackEntry& entry, float from) const;
    static void advance(TrackEntry& entry, float seconds);
    static BonePose poseOf(const TrackEntry& entry, size_t index, const Bone& bone);

    const SkeletonData* data_ = nullptr;
    std::array<Entry, trackCount> tracks_;
};

} // namespace kestrum
