#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/json/json_node.h"
#include "platform/lockstep/session/tick_input.h"
#include "platform/relay/server/match_witness.h"
#include "records/matched/matched.h"
#include "records/quests/daily_quests.h"
#include "server/base.h"
#include "sim/data/match/match_results.h"
#include "sim/systems/game_callbacks.h"

namespace detrix {
class DetrixGame;
}

namespace server::testing {

/// A player of a started match and the matched message it was sent.
struct Joined {
    std::string userId;
    JsonNode matched;
    /// The step that the player joins at: 0 from the start, a later one as a late joiner does.
    std::int32_t joinsAt = 0;
    /// Chooses the player's moves; 0 takes the recording's seed and the player's slot.
    std::uint32_t moves = 0;
};

/// The same with the message as the client has read it.
struct ReadJoined {
    std::string userId;
    qel::replays::matched::Matched matched;
    std::int32_t joinsAt = 0;
    std::uint32_t moves = 0;
};

/// A match that the server started, played to its end as clients play it: the matched message read by the client's
/// own reader, each player's join with its nonce, and the inputs of players who run about and shoot. The inputs are
/// recorded as the client's local recording keeps them.
struct RecordedMatch {
    /// The results of the match's end, as the client reports them.
    JsonNode results;
    detrix::MatchResults matchResults;
    /// Base64 of the gzipped tick blocks.
    std::string inputs;
    /// The inputs of every step, in order.
    std::vector<lockstep::DeterministicTickInputSet> ticks;
    /// The "questProgress" of each set of quests that the recording counted, as the first player's client counts it.
    std::vector<JsonNode> questProgress;
    std::int32_t steps = 0;
    /// Seconds of real time that the steps take.
    std::int64_t seconds() const { return steps / 30 + 1; }

    /// The match-finished body: these results and inputs, the first quest progress counted (else none), and the
    /// match's map.
    JsonObject report(const JsonNode& matched) const;
    /// The inputs from `step` on, as the recording of a player who joined there holds them.
    std::string inputsFrom(std::int32_t step) const;
};

using qel::replays::daily_quests::DailyQuests;

/// Runs about, jumps now and then and keeps shooting at random angles, so that shots land over a whole match: the
/// moves of a player of `recordMatch` for `seed`.
std::function<detrix::PolledInput(std::int32_t tick)> restlessMoves(std::uint32_t seed);

/// `players` are all the players of one match; `seed` chooses their moves. Each of `quests` is counted for the first
/// player, as the game's own quest handler counts it, into `questProgress`.
RecordedMatch recordMatch(const std::vector<Joined>& players, std::uint32_t seed = 1,
                          const std::vector<DailyQuests>& quests = {});
/// The same for the matched messages as the client has read them. `onEnd` sees the game once the match has ended
/// and a second has gone by, as the game's own recorder does.
RecordedMatch recordMatch(const std::vector<ReadJoined>& players, std::uint32_t seed = 1,
                          const std::function<void(const detrix::DetrixGame&)>& onEnd = {},
                          const std::vector<DailyQuests>& quests = {});

/// The matched message of `userId` in the launch of a campaign stage or a friend-service line.
inline RecordedMatch recordMatch(const std::string& userId, const JsonNode& matched, std::uint32_t seed = 1,
                                 const std::vector<DailyQuests>& quests = {}) {
    return recordMatch(std::vector<Joined>{{userId, matched}}, seed, quests);
}

/// The quests of a login reply's "state.user.dailyQuests", as the client reads them.
DailyQuests questsOf(const JsonNode& login);
/// The client's quests of {"e", "m", "h"} in their JSON form, each [progress, needed, kind].
DailyQuests questsOfJson(std::string_view json);

/// The first recording of the match of `userId`'s `matched` that `wanted` takes, the players' moves chosen by one seed
/// after another; throws when none of a dozen is.
RecordedMatch recordMatchThat(const std::string& userId, const JsonNode& matched,
                              const std::function<bool(const RecordedMatch&)>& wanted,
                              const std::vector<DailyQuests>& quests = {});
/// Whether `userId` won the match and shot something, as a test of the rewards wants: a weapon of the player's gained
/// experience, which a player burnt by its own fire gains too, so that no enemy need have been hit.
bool wonAndShot(const RecordedMatch& match, const std::string& userId);

/// What the relay saw of `played` in `room`, as its own recorder keeps it: the client of each of `clients` took the
/// slot of its place from its match's start, or from the step of the same place of `joinedAt` where that is not 0.
corvex::WitnessedMatch witnessOf(const RecordedMatch& played, const std::string& room,
                                 const std::vector<std::string>& clients,
                                 const std::vector<std::int32_t>& joinedAt = {});

/// `played` with its inputs changed by `edit`, and its results those that the changed inputs give, as a client that
/// made its report up sends it: `matched` is that of `userId`, whose quests count.
RecordedMatch editedMatch(RecordedMatch played, const JsonNode& matched, const std::string& userId,
                          const std::function<void(lockstep::DeterministicTickInputSet&)>& edit);

/// A copy of `node` with the member at the dot path `path` replaced by `value`.
JsonNode withMember(const JsonNode& node, std::string_view path, JsonNode value);

} // namespace server::testing
