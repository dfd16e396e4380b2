#pragma once

#include "platform/engine/animation/timeline.h"
#include "toolkit/base.h"

namespace vrk::TimelinePlayerExts {

/// Activates and enables the player, and shows the first frame at once.
void playSimple(TimelinePlayer& director, Handle<TimelineAsset> asset, bool logErrorIfInactive);
/// Shows the first frame without playing.
void setInitial(TimelinePlayer& director, Handle<TimelineAsset> asset, bool logErrorIfInactive);
void jumpToEnd(TimelinePlayer& director, bool logErrorIfInactive);
/// True unless it is at its end, so also before it has started.
bool isPlaying(const TimelinePlayer& director);

/// These end with the timeline, or at once when the player is not active.
Routine play(Handle<TimelinePlayer> director, Handle<TimelineAsset> asset, bool logErrorIfInactive);
Routine play(Handle<TimelinePlayer> director);
/// Jumps to the end as soon as `continuePlaying` is false.
Routine playWithCancel(Handle<TimelinePlayer> director, Handle<TimelineAsset> asset,
                       std::function<bool()> continuePlaying, bool logErrorIfInactive);

} // namespace vrk::TimelinePlayerExts
