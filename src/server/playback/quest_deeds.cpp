/*
 * Collects what one player did in a match and works out from it how far a daily quest has come.
 * The heard overloads append the player's events as deeds while the match runs, and matchEnded
 * adds the outcome once. questProgressAfter then parses the quest's JSON with kindOf and replays
 * the deeds over the stored progress.
 */
#include "server/playback/quest_deeds.h"

#include <algorithm>

#include "server/playback/match_description.h"
#include "sim/data/assets/character_data.h"
#include "sim/state/frame.h"
#include "sim/state/frame_exts.h"
#include "sim/values/game_mode_names.h"

namespace server {
namespace {

using namespace detrix;

/// A quest kind as its JSON form gives it: a bare code, or [code, parameter] for the codes that take one; none for
/// any other form, a mode without teams or an unknown mode, which no quest counts.
Option<QuestKind> kindOf(const JsonNode& type) {
    const JsonList* pair = type.asList();
    if (pair && pair->size() != 2) return None;
    const JsonNode& number = pair ? pair->front() : type;
    const auto code = number.asUnsigned() ? questCodeOf(number.asUnsigned().get()) : None;
    // The form must fit the code: a bare code that needs a parameter is refused, and so is a pair
    // whose code takes none.
    if (!code || takesParameter(code.get()) != (pair != nullptr)) return None;
    QuestKind kind{code.get()};
    if (!pair) return some(kind);
    const std::string* parameter = pair->back().asText();
    if (!parameter || parameter->empty()) return None;
    if (code.get() == QuestCode::PlayGameMode || code.get() == QuestCode::WinGameMode) {
        const auto mode = gameModeNamed(*parameter);
        const auto teamMode = mode ? GameModeExts::toTeamGameMode(mode.get()) : None;
        // Modes without teams end here too, since the conversion gives none for them.
        if (!teamMode) return None;
        kind.mode = teamMode.get();
    } else {
        kind.asset = *parameter;
    }
    return some(kind);
}

} // namespace

void QuestDeeds::heard(const EventEnemyKilled& event, const QGuid& player) {
    if (event.playerId == player) deeds.push_back(QuestDeed::of(event));
}

void QuestDeeds::heard(const EventEnemyDamaged& event, const QGuid& player) {
    if (event.playerId == player) deeds.push_back(QuestDeed::of(event));
}

void QuestDeeds::heard(const EventHarvestTokensHeld& event, const QGuid& player) {
    if (event.playerId == player) deeds.push_back(QuestDeed::of(event));
}

void QuestDeeds::heard(const EventStandardQuest& event, const QGuid& player) {
    if (event.playerId == player) deeds.push_back(QuestDeed::of(event));
}

void QuestDeeds::matchEnded(const Frame& f, const EventMatchEnded& event, const QGuid& player) {
    ended = true;
    mode = f.serverGameData().gameMode();
    if (GameModeExts::isTeamBased(mode))
        won = event.matchResults.isWinner(player);
    else
        won = FrameExts::wonWithoutTeams(f, player);
    // Without a character in the frame, or without an asset behind it, the field keeps its earlier
    // value.
    if (const Character* own = f.findCharacterById(player); own && own->data.asset())
        character = own->data.asset()->guid;
    if (const auto stats = event.matchResults.getPlayerStats(player)) teamPoints = stats.get().teamPoints;
}

bool countsScore(const JsonNode& type) {
    const Option<QuestKind> kind = kindOf(type);
    return kind && kind.get().code == QuestCode::GainScore;
}

std::uint32_t questProgressAfter(const JsonNode& type, std::uint32_t stored, const QuestDeeds& deeds) {
    const Option<QuestKind> kind = kindOf(type);
    // Score comes from the results, not from the deeds. The sum is made in 64 bits and capped:
    // 4294967290 with 10 points gives 4294967295, where 32 bits would wrap to 4.
    if (kind && kind.get().code == QuestCode::GainScore)
        return std::uint32_t(std::min<std::uint64_t>(std::uint64_t(stored) + deeds.teamPoints, UINT32_MAX));
    float current = float(stored);
    if (kind) {
        // Each deed builds on the progress that the one before it left, so their order counts. The
        // end of the match comes last, and only if it was reached.
        for (const QuestDeed& deed : deeds.deeds) current = progressAfter(kind.get(), current, deed);
        if (deeds.ended) current = progressAtEnd(kind.get(), current, {deeds.won, deeds.mode, deeds.character});
    }
    return reportedProgress(current);
}

} // namespace server
