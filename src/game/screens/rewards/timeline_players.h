#pragma once

#include "core/data/duration.h"
#include "game/base.h"
#include "platform/engine/animation/timeline.h"
#include "platform/engine/text/text.h"
#include "toolkit/references/kestrum_option.h"

namespace game {

/// One timeline with a pause before and after it.
struct TimelinePlayerAndAsset {
    Handle<TimelinePlayer> timelinePlayer;
    Handle<TimelineAsset> timeline;
    qel::lib::Duration before, after;
    QEL_FIELDS(timelinePlayer, timeline, storedAs(before, "_before"), storedAs(after, "_after"))

    /// Shows the first frame.
    void init() const;
    /// Pauses, plays and pauses; once `continuePlaying` (always true when absent) is false, the pauses end at once and
    /// the timeline jumps to its end.
    Routine play(std::function<bool()> continuePlaying = {}) const;
};

/// An in and an out timeline on one player, each with its pauses. Nothing cancels them once started.
struct TimelinePlayerAndInOutAsset {
    Handle<TimelinePlayer> timelinePlayer;
    Handle<TimelineAsset> timelineIn, timelineOut;
    qel::lib::Duration beforeIn, afterIn, beforeOut, afterOut;
    QEL_FIELDS(timelinePlayer, timelineIn, timelineOut, storedAs(beforeIn, "_beforeIn"), storedAs(afterIn, "_afterIn"),
               storedAs(beforeOut, "_beforeOut"), storedAs(afterOut, "_afterOut"))

    /// Makes it the player's timeline without playing it.
    void set(Handle<TimelineAsset> asset) const;
    /// Repeats it until something else plays.
    void loop(Handle<TimelineAsset> asset) const;
    /// Shows the first frame of the in timeline.
    void init(bool logErrorIfInactive) const;
    Routine play(bool isIn) const { return isIn ? doIn() : doOut(); }
    Routine doIn() const;
    Routine doOut() const;
};

/// Optional references for the editor's files.
struct TimelinePlayerAndAssetOption : KestrumOption<TimelinePlayerAndAsset> {
    using KestrumOption::KestrumOption;
};
struct TimelineAssetOption : KestrumOption<Handle<TimelineAsset>> {
    using KestrumOption::KestrumOption;
};
struct UiTextOption : KestrumOption<Handle<Text>> {
    using KestrumOption::KestrumOption;
};

} // namespace game
