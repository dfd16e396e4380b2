#pragma once

#include "server/local_server.h"
#include "server/support/recorded_match.h"

namespace server::testing {

/// Matches of half a minute, so that one is played in a moment.
LocalServerOptions shortMatches(LocalServerOptions options);

struct ServerFixture;
class GameClient;

/// A campaign stage that a client launched and played as the game does.
struct PlayedStage {
    JsonNode matched;
    RecordedMatch played;
    /// Its match-finished body.
    JsonObject report() const { return played.report(matched); }
    /// 0 won, 1 draw, 2 lost, as the player's team scored.
    std::size_t outcome(const std::string& userId) const;
};

/// What a credited match changes in a login's state, as one text: the research tokens, which come only with a
/// character's level, the experience of all that the player owns, which comes with a score or a shot, and the rating.
std::string creditIn(const JsonNode& login);

/// Launches `stage` at the server's time `now`, plays it, and moves `now` and the server's clock on to when the match
/// could have ended, so that its report is due. With `won`, the player's moves are those of the first seed that win
/// and shoot (`wonAndShot`). Its report holds the quests' progress as the client counts it from the stored quests.
PlayedStage playStage(ServerFixture& fixture, GameClient& client, std::int64_t& now, std::uint32_t stage = 0,
                      std::uint32_t seed = 1, bool won = false);
/// The same with the player's moves those of the first seed whose recording `wanted` takes (`recordMatchThat`), the
/// stage launched again, a few times at most, while none of a launch is.
PlayedStage playStage(ServerFixture& fixture, GameClient& client, std::int64_t& now, std::uint32_t stage,
                      const std::function<bool(const RecordedMatch&)>& wanted);

} // namespace server::testing
