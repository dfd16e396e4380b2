#pragma once

#include "core/math/curve.h"
#include "platform/engine/audio/audio_clip.h"
#include "platform/engine/content/asset.h"
#include "platform/engine/scene/component.h"

namespace kestrum {

/// What a timeline does to one node. Times are seconds; whatever has no keys is left alone.
struct TimelineTrack {
    struct Sound {
        float at = 0;
        Handle<AudioClip> clip;

        QEL_FIELDS(at, clip)
    };

    struct Event {
        float at = 0;
        std::string id;

        QEL_FIELDS(at, id)
    };

    /// A path from the player's node; empty for that node itself.
    std::string node;
    /// The node is active within these spans of [from, to], and only then.
    std::vector<Vector2> active;
    /// The local position, or a rectangle's anchored one.
    AnimationCurve x, y;
    /// `scale` is for both axes; the other two hold over it.
    AnimationCurve scale, scaleX, scaleY;
    /// Degrees.
    AnimationCurve rotation;
    /// Of the node's graphic, sprite or text. Its keys are shares of the whole duration.
    Gradient color;
    /// Of the node's canvas group, if it has one; else of its colour.
    AnimationCurve alpha;
    AnimationCurve fill;
    /// Played by the node's audio source.
    std::vector<Sound> sounds;
    /// For the `TimelineEventHandler`s on the node.
    std::vector<Event> events;

    QEL_FIELDS(node, active, x, y, scale, scaleX, scaleY, rotation, color, alpha, fill, sounds, events)
};

class TimelineEventHandler {
public:
    /// After the frame's pose is shown.
    virtual void onTimelineEvent(const std::string& id) = 0;

protected:
    ~TimelineEventHandler() = default;
};

class TimelineAsset final : public Asset {
public:
    /// The timeline lasts until its last key, or this long if that is longer.
    float length = 0;
    std::vector<TimelineTrack> tracks;
    QEL_FIELDS(length, tracks)

    double duration() const;
};

enum class TimelineWrapMode { Hold, Loop };
QEL_ENUM_NAMES(TimelineWrapMode, Hold, Loop)

enum class TimelineClock { Scaled, Unscaled, Manual };
QEL_ENUM_NAMES(TimelineClock, Scaled, Unscaled, Manual)

/// Plays one timeline at a time on the nodes below it. Time passes only while it is enabled.
class TimelinePlayer final : public SceneComponent {
public:
    Handle<TimelineAsset> asset;
    TimelineWrapMode wrapMode = TimelineWrapMode::Hold;
    TimelineClock clock = TimelineClock::Scaled;
    /// Starts from the beginning whenever it is enabled.
    bool playOnAwake = false;
    QEL_FIELDS(asset, wrapMode, clock, playOnAwake)

    /// Goes on from the current time, and shows that pose at once.
    void play();
    /// From the beginning.
    void play(Handle<TimelineAsset> timeline, TimelineWrapMode mode = TimelineWrapMode::Hold);
    void pause() { playing_ = false; }
    /// Rewinds; the pose stays.
    void stop();
    /// Also true while the last pose is held.
    bool isPlaying() const { return playing_; }
    /// It has reached the end since `play`, or has nothing to play.
    bool hasPlayedOnce() const { return playedOnce_ || !asset; }

    /// A held timeline stops exactly at its duration.
    double time() const { return time_; }
    /// Skips the sounds and events on the way. Shown by the next frame or `evaluate`.
    void setTime(double seconds);
    double duration() const { return asset ? asset->duration() : 0; }
    /// Applies the pose of the current time. Throws when a track's node or component is missing.
    void evaluate();

private:
    void onEnable() override;
    void update() override;
    void passCues(const TimelineAsset& timeline, double from, double to);
    SceneNode& nodeOf(const TimelineTrack& track) const;

    double time_ = 0;
    bool playing_ = false, playedOnce_ = false;
    /// Once the end has been shown, other code is free to move the nodes.
    bool holding_ = false;
};

} // namespace kestrum
