#pragma once

#include <functional>

#include "core/json/json_node.h"
#include "core/math/vector.h"
#include "progression/metagame/win_status.h"
#include "sim/state/fwd.h"
#include "sim/values/qguid.h"

namespace kestrum {
class Camera;
}

/// The match as the test channel (`vrk::TestChannel`) reports it; nothing while the channel is closed. The state part
/// "match" holds "state" ("loading", "playing" or "ended"), "result" ("Won", "Lost" or "Draw" once ended, else null),
/// "tutorialStep" (the step of the match's tutorial as {"step": its index, "ended": whether it is done}, or null) and
/// "players" (`playersOf`, read at each look while a match runs; empty before), "marks" (what `watchMarks` reads:
/// the things of the world that a script checks no control covers and the picture shows, such as `ChannelMark`s;
/// empty before) and "picture" (the part of the window that the picture fills, {"x", "y", "width", "height"} in
/// window pixels from the top left). The events are "matchLoading", "matchStarted", "tutorialStep" {"step", "ended"}
/// and "matchEnded" {"result"}.
namespace game::MatchChannel {

void loading();
void started();
void tutorialStep(std::int32_t step, bool ended);
/// None where the player's result could not be found.
void ended(Option<MatchFinished::WinStatus> result);
/// The match is gone: the part goes.
void over();

/// Reads the "players" at each look from now on; an empty reader stops, and the list is empty again.
void watchPlayers(std::function<JsonNode()> read);
/// Reads the "marks" at each look from now on; an empty reader stops, and the list is empty again.
void watchMarks(std::function<JsonNode()> read);

/// Each character of the frame, as {"name", "local": the player of `localUser`, "bot", "present": a connected player
/// or a bot holds it, "enemy": an enemy of the local character (null without one), "alive", "health": its hit points,
/// "deaths": how often it has been knocked out in the match, "startingWeapon": whether it holds the match's starting
/// weapon, "abilityReady": whether its ability can be used now, "held": the input it holds ("move" while it moves,
/// then any of "jump", "melee", "fire", "pickUp", "down", "up", "ability"), "x", "y": its position in map units,
/// "screenX", "screenY": where the camera shows it, in window pixels from the top left (null without a camera)}; the
/// living local character's also has "aimX", "aimY": where the camera shows its crosshair, `crosshair` in the world
/// (null without either), which the mouse moves.
JsonNode playersOf(const Frame& f, QGuid localUser, const kestrum::Camera* camera, Option<Vector2> crosshair = None);

} // namespace game::MatchChannel
