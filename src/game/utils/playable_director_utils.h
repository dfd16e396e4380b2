#pragma once

#include "game/base.h"
#include "toolkit/tweens/tween_manager.h"

namespace kestrum {
class TimelinePlayer;
}

namespace game::PlayableDirectorUtils {

/// Hands the player's timeline over to a tween manager, which plays, rewinds and reverses it by setting the player's
/// time: the player is stopped, switched to manual time and shows its first pose at once. Nothing plays until the
/// manager does.
TweenManagerPtr toTween(Handle<TimelinePlayer> director);

} // namespace game::PlayableDirectorUtils
