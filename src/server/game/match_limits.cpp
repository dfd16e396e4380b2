/*
 * Reads one player's figures out of a match-finished body and holds them to what the length of the
 * match allows. `readMatchClaim` turns the JSON into a `MatchClaim`; `requirePlausible` and
 * `requirePlausibleQuests` then scale the per-minute limits by the claim's own frames and throw
 * one shared refusal when a figure goes over. The quest check also takes the player's stored
 * state, as it judges only the gain over the stored progress. None of these functions changes that
 * state.
 */
#include "server/game/match_limits.h"

#include <algorithm>

#include "server/game/rules.h"
#include "sim/state/events/standard_quests.h"

namespace server {
namespace {

// The order matters: index i here is also the index into `MatchClaim::questProgress` and
// `PlayerState::dailyQuests`, which the quest check walks side by side.
constexpr std::array<std::string_view, 3> questProgressKeys = {"easy", "medium", "hard"};
constexpr std::uint64_t framesPerSecond = 60;
constexpr std::uint64_t framesPerMinute = 60 * framesPerSecond;

/// What a quest of this kind counts, by its code (a bare number, or the first of [code, parameter]).
enum class Counted { OnePerMatch, OnePerWin, Score, Amount, Kills, Events };

Counted countedBy(const JsonNode& type) {
    using enum detrix::QuestCode;
    const JsonList* pair = type.asList();
    // An empty list falls back to the node itself, which is no number, so it ends as `Events`
    // below instead of reading a missing first entry.
    const JsonNode& number = pair && !pair->empty() ? pair->front() : type;
    const auto code = number.asUnsigned() ? detrix::questCodeOf(number.asUnsigned().get()) : None;
    if (!code) return Counted::Events;
    switch (code.get()) {
        case GainScore: return Counted::Score;
        case PlayGameMode:
        case PlayWithCharacter: return Counted::OnePerMatch;
        case WinGame:
        case WinGameMode: return Counted::OnePerWin;
        case KillEnemies:
        case KillEnemiesWith:
        case KillBombHolder:
        case KillFlagHolder:
        case KillRingHolder:
        case KillEnemyNearPayload: return Counted::Kills;
        case DealDamage:
        case CollectArmor:
        case DealDamageWith:
        case MovePayload:
        case DealDamageWithBMan:
        case DealDamageWithTurret:
        case DealDamageWithMelee: return Counted::Amount;
        default: return Counted::Events;
    }
}

[[noreturn]] void refuse() { throw RefusedException("implausible-result"); }

/// Whole minutes begun, and one at least, so that a short stay still has room for what one moment gives.
std::uint64_t minutesOf(const MatchClaim& claim) {
    // Rounds up: 3600 frames give 7199 / 3600 = 1 minute, 3601 give 7200 / 3600 = 2, and 0 frames
    // are raised to 1.
    return std::max<std::uint64_t>(1, (claim.frames + framesPerMinute - 1) / framesPerMinute);
}

} // namespace

MatchClaim readMatchClaim(const JsonFields& body, const std::string& userId) {
    MatchClaim claim;
    const JsonFields results = body.object("results");
    const JsonFields teamA = results.object("teamA");
    const JsonFields teamB = results.object("teamB");
    const std::int64_t scoreA = readInteger(teamA.node("score"), teamA.pathOf("score"));
    const std::int64_t scoreB = readInteger(teamB.node("score"), teamB.pathOf("score"));
    for (const auto& [team, own, other] : {std::tuple{&teamA, scoreA, scoreB}, std::tuple{&teamB, scoreB, scoreA}}) {
        const JsonFields players = team->object("map");
        claim.largestTeam = std::max(claim.largestTeam, players.members().size());
        // Both teams are measured for `largestTeam` before this skip, and a player listed in both
        // is read from `teamA` alone. One listed in neither keeps the claim's defaults, with 0
        // frames and outcome 2.
        if (claim.inResults || !players.has(userId)) continue;
        claim.inResults = true;
        // With scores of 3 to 1, a player of the first team gets 0 and one of the second gets 2;
        // equal scores give 1.
        claim.outcome = own > other ? 0 : own == other ? 1 : 2;
        const JsonFields stats = players.object(userId);
        // The score is read as a signed 64-bit number, so it is clamped before the narrowing: -5
        // becomes 0 instead of wrapping to a huge value.
        claim.teamPoints = std::uint32_t(std::clamp<std::int64_t>(readInteger(stats.node("teamPoints"), "teamPoints"),
                                                                  0, std::numeric_limits<std::uint32_t>::max()));
        claim.character = stats.text("character");
        claim.frames = stats.u32("timeInMatchFrames");
        const JsonFields weaponXps = stats.object("weaponXps");
        for (const JsonMember& weapon : weaponXps.members())
            claim.weaponXps.emplace_back(weapon.Key, weaponXps.u32(weapon.Key));
    }
    const JsonFields progress = body.object("questProgress");
    for (std::size_t i = 0; i < questProgressKeys.size(); ++i)
        claim.questProgress[i] = progress.u32(questProgressKeys[i]);
    return claim;
}

void requirePlausible(const MatchLimits& limits, std::int32_t timeLimitFrames, const MatchClaim& claim) {
    // A negative time limit counts as 0 before it turns unsigned, where it would become enormous
    // and lift the bound. With a longest mode of 300 seconds, no time limit and a margin of 10,
    // the bound is 18000 + 600 = 18600 frames.
    const std::uint64_t longest =
        std::max<std::uint64_t>(limits.longestModeSeconds * framesPerSecond, std::max(timeLimitFrames, 0)) +
        limits.marginSeconds * framesPerSecond;
    if (claim.frames > longest || claim.largestTeam > limits.playersPerTeam) refuse();
    const std::uint64_t minutes = minutesOf(claim);
    if (claim.teamPoints > minutes * limits.teamPointsPerMinute) refuse();
    // Summed in 64 bits, so that several large 32-bit entries cannot wrap round to a small total.
    std::uint64_t weaponXp = 0;
    for (const auto& [weapon, xp] : claim.weaponXps) weaponXp += xp;
    if (weaponXp > minutes * limits.weaponXpPerMinute) refuse();
}

void requirePlausibleQuests(const MatchLimits& limits, const MatchClaim& claim, const PlayerState& state) {
    const std::uint64_t minutes = minutesOf(claim);
    for (std::size_t i = 0; i < claim.questProgress.size(); ++i) {
        const DailyQuest& quest = state.dailyQuests[i];
        if (!quest.progress) continue;
        const std::uint32_t stored = quest.progress.unsafeGet();
        // Progress at or below the stored value counts as no gain, which also keeps the unsigned
        // subtraction from wrapping. Stored 5 and claimed 12 give 7, which a kill quest allows
        // over 2 minutes only if the limit is at least 4 a minute.
        const std::uint64_t gained = claim.questProgress[i] > stored ? claim.questProgress[i] - stored : 0;
        std::uint64_t most = 0;
        switch (countedBy(quest.type)) {
            case Counted::OnePerMatch: most = 1; break;
            case Counted::OnePerWin: most = claim.outcome == 0 ? 1 : 0; break;
            // Bounded by the points of this same claim, which `requirePlausible` holds to the
            // minutes; this function does not check them itself.
            case Counted::Score: most = claim.teamPoints; break;
            case Counted::Amount: most = minutes * limits.amountPerMinute; break;
            case Counted::Kills: most = minutes * limits.killsPerMinute; break;
            case Counted::Events: most = minutes * limits.eventsPerMinute; break;
        }
        if (gained > most) refuse();
    }
}

} // namespace server
