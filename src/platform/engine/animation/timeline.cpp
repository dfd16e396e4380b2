/*
 * Moves, colours and switches nodes by keyed curves, and sets off sounds and events as time passes
 * them. A player's `update` advances `time_`, settles whether the timeline ends, holds or wraps,
 * shows the pose through `evaluate`, and then calls `passCues` for the stretch just passed.
 * `evaluate` does not advance time, so it can also be called by hand after `setTime`. Nodes are
 * looked up by path on every use.
 */
#include "platform/engine/animation/timeline.h"

#include <cmath>
#include <limits>

#include "platform/engine/audio/audio_source.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/render/components/sprite_renderer.h"
#include "platform/engine/text/world_text.h"
#include "platform/engine/ui/graphics/canvas_group.h"
#include "platform/engine/ui/graphics/image.h"
#include "platform/engine/ui/layout/rect_transform.h"

namespace kestrum {
namespace {

// As the upper bound in `passCues` it lets a cue exactly at the duration play, which the half-open
// range would otherwise leave out.
constexpr double pastTheEnd = std::numeric_limits<double>::infinity();

bool isKeyed(const auto&... curves) { return (!curves.keys.empty() || ...); }

float valueAt(const AnimationCurve& curve, float time, float unkeyed) {
    return isKeyed(curve) ? curve.evaluate(time) : unkeyed;
}

template <class T>
T& require(const SceneNode& node) {
    const Handle<T> component = node.getComponent<T>();
    if (!component) fail("A timeline needs a {0} on {1}.", shortTypeName(typeid(T)), node.name());
    return *component;
}

void place(const TimelineTrack& track, SceneNode& node, float time) {
    Transform& transform = node.transform();
    if (isKeyed(track.x, track.y)) {
        const Handle<RectTransform> rect = node.getComponent<RectTransform>();
        // An axis without keys keeps its present value: with only `x` keyed, `y` is written back
        // as it was.
        const Vector2 old = rect ? rect->anchoredPosition() : transform.localPosition().xy();
        const Vector2 position{valueAt(track.x, time, old.x), valueAt(track.y, time, old.y)};
        if (rect) {
            rect->setAnchoredPosition(position);
        } else {
            transform.setLocalPosition({position.x, position.y, transform.localPosition().z});
        }
    }
    if (isKeyed(track.scale, track.scaleX, track.scaleY)) {
        const Vector3 old = transform.localScale();
        // The inner `valueAt` is the fallback of the outer: with `scale` at 2 and `scaleX` at 3
        // but no `scaleY`, the result is 3 by 2.
        transform.setLocalScale({valueAt(track.scaleX, time, valueAt(track.scale, time, old.x)),
                                 valueAt(track.scaleY, time, valueAt(track.scale, time, old.y)), old.z});
    }
    if (isKeyed(track.rotation)) transform.setLocalEulerAngles({0, 0, track.rotation.evaluate(time)});
}

void recolor(SceneNode& node, const auto& change) {
    if (const auto graphic = node.getComponent<Graphic>()) return graphic->setColor(change(graphic->color()));
    if (const auto text = node.getComponent<WorldText>()) return text->setColor(change(text->color()));
    Color& color = require<SpriteRenderer>(node).color;
    color = change(color);
}

void paint(const TimelineTrack& track, SceneNode& node, float time, float progress) {
    if (isKeyed(track.color)) recolor(node, [&](Color) { return track.color.evaluate(progress); });
    if (isKeyed(track.fill)) require<Image>(node).setFillAmount(track.fill.evaluate(time));
    if (!isKeyed(track.alpha)) return;

    // Applied after the colour, so that on a node without a canvas group keyed alpha replaces the
    // gradient's alpha and keeps its red, green and blue.
    const float alpha = math::clamp01(track.alpha.evaluate(time));
    if (const auto group = node.getComponent<CanvasGroup>()) return group->setAlpha(alpha);
    recolor(node, [alpha](Color color) { return Color{color.r, color.g, color.b, alpha}; });
}

} // namespace

// `color` is left out, since its keys are shares of this very duration. A `length` of 1 with an
// event at 1.5 gives 1.5.
double TimelineAsset::duration() const {
    float end = length;
    for (const TimelineTrack& track : tracks) {
        for (const AnimationCurve* curve : {&track.x, &track.y, &track.scale, &track.scaleX, &track.scaleY,
                                            &track.rotation, &track.alpha, &track.fill})
            end = std::max(end, curve->duration());
        for (const Vector2 span : track.active) end = std::max(end, span.y);
        for (const TimelineTrack::Sound& sound : track.sounds) end = std::max(end, sound.at);
        for (const TimelineTrack::Event& event : track.events) end = std::max(end, event.at);
    }
    return end;
}

void TimelinePlayer::play() {
    playing_ = true;
    holding_ = playedOnce_ = false;
    evaluate();
}

void TimelinePlayer::play(Handle<TimelineAsset> timeline, TimelineWrapMode mode) {
    asset = timeline;
    wrapMode = mode;
    time_ = 0;
    play();
}

void TimelinePlayer::stop() {
    playing_ = false;
    time_ = 0;
}

void TimelinePlayer::setTime(double seconds) {
    time_ = std::max(seconds, 0.0);
    holding_ = false;
}

void TimelinePlayer::evaluate() {
    if (!asset) return;
    const auto end = static_cast<float>(duration());
    // `setTime` has no upper limit, so a time past the end is shown as the last pose.
    const float time = std::min(static_cast<float>(time_), end);
    for (const TimelineTrack& track : asset->tracks) {
        SceneNode& target = nodeOf(track);
        place(track, target, time);
        paint(track, target, time, end > 0 ? time / end : 1);
        // Both ends of a span count: [1, 2] is active at 1 and at 2.
        if (!track.active.empty())
            target.setActive(
                std::ranges::any_of(track.active, [&](Vector2 span) { return span.x <= time && time <= span.y; }));
    }
}

void TimelinePlayer::onEnable() {
    if (playOnAwake) play(asset, wrapMode);
}

void TimelinePlayer::update() {
    if (!playing_ || holding_ || !asset || clock == TimelineClock::Manual) return;
    const double end = duration(), from = time_;
    time_ += clock == TimelineClock::Scaled ? Time::deltaTime() : Time::unscaledDeltaTime();
    const bool ends = time_ + Time::tolerance >= end;
    if (ends) {
        playedOnce_ = true;
        // A duration of 0 holds even in `Loop`, as `fmod` by 0 would give NaN.
        holding_ = wrapMode == TimelineWrapMode::Hold || end <= 0;
        // In a loop of 2 seconds, 1.9 plus 0.3 goes on at 0.2. The `max` serves a time just below
        // the end but within the tolerance: it becomes 2 and then 0, or the next frame would end
        // the same pass again.
        time_ = holding_ ? end : std::fmod(std::max(time_, end), end);
    }
    // Copies, since what the pose or an event sets off may start another timeline.
    const TimelineAsset& timeline = *asset;
    const double to = time_;
    const bool wraps = ends && !holding_;
    evaluate();
    // In that loop the first call covers 1.9 to the end and the second 0 to 0.2, so cues at 1.95
    // and 0.1 are each played once.
    passCues(timeline, from, ends ? pastTheEnd : to);
    if (wraps) passCues(timeline, 0, to);
}

void TimelinePlayer::passCues(const TimelineAsset& timeline, double from, double to) {
    // Closed below and open above, so a cue exactly on a frame's time is left to the next frame
    // and not played by both.
    const auto isDue = [&](float at) { return from <= at && at < to; };
    for (const TimelineTrack& track : timeline.tracks) {
        for (const TimelineTrack::Sound& sound : track.sounds) {
            if (!isDue(sound.at)) continue;
            AudioSource& source = require<AudioSource>(nodeOf(track));
            source.clip = sound.clip;
            source.play();
        }
        for (const TimelineTrack::Event& event : track.events) {
            if (!isDue(event.at)) continue;
            forEachEnabled<TimelineEventHandler>(nodeOf(track),
                                                 [&](auto& handler) { handler.onTimelineEvent(event.id); });
        }
    }
}

SceneNode& TimelinePlayer::nodeOf(const TimelineTrack& track) const {
    if (track.node.empty()) return node();
    const Handle<SceneNode> found = node().find(track.node);
    if (!found) fail("A timeline names {0}, which is not below {1}.", track.node, name());
    return *found;
}

} // namespace kestrum
