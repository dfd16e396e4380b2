#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>

#include "server/content/game_content.h"
#include "server/content/json_fields.h"
#include "server/game/match_limits.h"
#include "server/game/rules.h"
#include "server/game/witnessed_matches.h"
#include "server/playback/match_playback.h"
#include "server/playback/slot_inputs.h"
#include "server/store/started_matches.h"

namespace server {

struct RouteContext;

/// A refusal for now: the client sends the request again later, and the reply says so with 503.
class NotYetException : public RefusedException {
public:
    using RefusedException::RefusedException;
};

/// What the server found when it played a reported match again, before the report's request runs.
struct MatchCheck {
    /// A refusal's code, and its reason for the log; no code when the report may be credited.
    std::string refusal, reason;
    /// The reporting player's.
    std::string userId;
    /// Of the reporting player's nonce in the match.
    std::string nonceHash;
    PlayedMatch played;
    /// The inputs begin later than the match, as those of a player who joined it late do: its results are those that
    /// another player's report gave.
    bool joinedLate = false;
    /// Of a late start: the relay saw the player take its slot at the match's start, and it left and came back from
    /// another's frame. What it did before it came back is in no report that the server kept.
    bool cameBack = false;
    /// The inputs of each slot that a player joined, when two or more did.
    std::vector<SlotInputs> slots;
    /// Of a mode without teams, whose results hold no teams: whether its standings put the player first, as the match
    /// gave when it was played again, from this report or, for a late joiner, the first from its start. None in a team
    /// mode.
    Option<bool> firstWithoutTeams;
    /// The relay room whose record the report was held to; empty for a match played on the device.
    std::string room;
};

/// The match reports of each account that were refused once they were read and played: each takes one of `allowed`,
/// and one comes back every `refillSeconds`. An account with none left has its reports held back, so that reports sent
/// only to be refused cannot keep the server's processors busy. Safe to call from several threads at once.
class RefusedReports {
public:
    static constexpr std::uint32_t allowed = 8;
    static constexpr std::int64_t refillSeconds = 60;

    /// Whether a report of `userId` may be checked at `now`, in seconds.
    bool mayCheck(const std::string& userId, std::int64_t now);
    void refused(const std::string& userId, std::int64_t now);

private:
    struct Used {
        std::uint32_t count = 0;
        /// When the last one came back, or the first was taken.
        std::int64_t since = 0;
    };
    /// `userId`'s, with those that came back by `now` given back; an account with none taken is forgotten.
    std::uint32_t usedBy(const std::string& userId, std::int64_t now);

    std::mutex mutex_;
    std::map<std::string, Used, std::less<>> used_;
};

/// When each player's quests were last drawn in this run of the server, on the boot's clock, so that a report can tell
/// whether they were drawn while its match was played whatever the wall clock did meanwhile. A draw is kept for
/// `keptMs`, long after every match under way at it could have been reported; the oldest go first beyond
/// `maxKept`. The caller holds the database's lock.
class QuestDraws {
public:
    static constexpr std::int64_t keptMs = 2 * 60 * 60 * 1000;
    static constexpr std::size_t maxKept = 1 << 20;

    /// `userId`'s quests, which are due again at `refresh`, were drawn at `at`.
    void drawn(const std::string& userId, std::uint32_t refresh, const SteadyMoment& at);
    /// When `userId`'s quests that are due again at `refresh` were drawn, on the clock of `now`'s boot; none for a
    /// draw of another boot, another draw, or one forgotten.
    Option<std::int64_t> drawnAt(const std::string& userId, std::uint32_t refresh, const SteadyMoment& now) const;

private:
    struct Draw {
        std::uint32_t refresh = 0;
        std::int64_t ms = 0;
    };
    std::string boot_;
    std::map<std::string, Draw, std::less<>> byUser_;
    /// Each draw's moment and player, the oldest first; a player drawn again since has a later one too.
    std::deque<std::pair<std::int64_t, std::string>> inOrder_;
};

/// The member of a started match's message that names the relay room of an online match.
constexpr std::string_view relayRoomKey = "relayRoom";

/// The start of `matched`, the message that `userId` was sent, at `now` and at `steadyNow` on the clock of the server's
/// boot: its nonce kept only as its hash, and of its session mode only the relay room of an online match, under
/// `relayRoomKey`.
StartedMatch startedMatch(const std::string& userId, const JsonNode& matched, std::int64_t now,
                          Option<SteadyMoment> steadyNow = None);

/// Finds the match of a match-finished body by the nonce that `userId` joined it with in its "inputs", of the join in
/// the player's name whose match the server started for it and, online, whose relay record is that of the match that
/// the inputs were played in and that the slot which the relay saw the player take holds first, whatever others sent
/// in its name elsewhere, as with the nonce of an earlier match; plays it from
/// the start that `findStart` gives, and compares what it gave with the body's "results". Inputs too long to have
/// been played by `now` are refused before they are played; inputs that begin after the match did are compared with
/// what the match gave in another player's report instead. The inputs of an online match must agree with what its
/// relay saw, which `findWitnessed` gives by room: every slot's inputs of each whole second, each join that they
/// cover, and a late start only for a player that the relay saw join late ("inputs-differ", "not-joined-late"); while
/// the relay has not told of all of them the report is "match-not-witnessed". A report of a player whose slot's join
/// the match refused when it was played again, as one of a made-up nonce, is refused ("join-refused"), and only that
/// one. Throws `FieldException` for a body without "inputs" or "results". Whether the inputs could have been played
/// by now is measured from a start on this boot of the machine on its clock, `steadyNow`, else on the wall clock.
MatchCheck checkReportedMatch(
    const JsonFields& body, const std::string& userId, const MatchLimits& limits, std::int32_t timeLimitFrames,
    std::int64_t now, const std::function<Option<StartedMatch>(const std::string& nonceHash)>& findStart,
    const std::function<Option<WitnessedMatches::Found>(const std::string& room)>& findWitnessed,
    const Option<SteadyMoment>& steadyNow = None);

/// Refuses the report unless its check passed, its start is still uncredited, the match could have ended by now in
/// real time, no other credited match of the player's was under way meanwhile and the inputs it holds of each other
/// player's slot agree with that player's own credited report, where there is one ("inputs-differ"); then marks the
/// start credited and keeps what the match gave for its other players, and the report's slots. An earlier credited
/// report whose inputs of this player's slot differ from this one's is logged: it can no longer be refused. Each
/// refusal is logged and throws `RefusedException` with its code; that of a late joiner's report before any other,
/// or of a report that its relay has not told of yet, throws `NotYetException` until the match is long over. Of a match
/// that started on this boot of the machine, each of those times is measured on the boot's clock, which no step of the
/// wall clock moves, even where the server restarted meanwhile; of one of another boot, on the wall clock. Gives the
/// start as it was before it was credited.
StartedMatch requireCreditable(RouteContext& c);

/// Refuses with "quests-differ" a report that claims more progress for one of the player's open quests than the
/// match gave it when it was played again, counted on from the stored progress as the client counts; a late
/// joiner's report, whose match was not played from its start, is held to the bounds of its minutes instead. Gives
/// whether the quests take the claimed progress: not when they were drawn anew since the match started, since the
/// client counted those they replaced, nor for a player there from the start who came back, whose deeds before it
/// came back the server cannot tell. For a match that started on this boot, whether the quests were drawn since is told
/// on the boot's clock where `c.questDraws` kept the draw.
bool requireQuestProgress(const RouteContext& c, const MatchClaim& claim, const StartedMatch& start);

/// Whether two match results hold the same scores and the same figures for the same players, in whatever order.
bool sameResults(const JsonNode& a, const JsonNode& b);

} // namespace server
