#pragma once

#include <vector>

#include "core/json/json_node.h"
#include "server/base.h"
#include "sim/state/events/events.h"
#include "sim/state/events/quest_progress.h"
#include "sim/values/game_mode.h"

namespace detrix {
class Frame;
}

namespace server {

/// What one player did in a played match that daily quests count, in the order that the match told it, and how the
/// match ended for them: what the player's client counts its quests from.
struct QuestDeeds {
    std::vector<detrix::QuestDeed> deeds;
    /// Whether the match reached its end, and then what follows.
    bool ended = false;
    /// As the client calls it: a draw is no win.
    bool won = false;
    detrix::GameMode mode = detrix::GameMode::Deathmatch;
    /// The guid of the player's character at the end.
    std::string character;
    std::uint32_t teamPoints = 0;

    /// Keeps the event if it is the player's.
    void heard(const detrix::EventEnemyKilled& event, const detrix::QGuid& player);
    void heard(const detrix::EventEnemyDamaged& event, const detrix::QGuid& player);
    void heard(const detrix::EventHarvestTokensHeld& event, const detrix::QGuid& player);
    void heard(const detrix::EventStandardQuest& event, const detrix::QGuid& player);
    /// Takes the outcome, the mode and the character from the frame that ended the match, as the client does.
    void matchEnded(const detrix::Frame& f, const detrix::EventMatchEnded& event, const detrix::QGuid& player);
};

/// The progress that a quest of `type` (its JSON form: a code, or [code, parameter]) had after the match of `deeds`
/// when it stood at `stored` before it, counted as the player's client counts it: a float from the stored value,
/// rounded half to even at the end. A kind that the client does not count stays as it was, except that one of score
/// may have gained the player's team points. Unknown kinds are never counted.
std::uint32_t questProgressAfter(const JsonNode& type, std::uint32_t stored, const QuestDeeds& deeds);
/// Whether a quest of `type` counts the player's score, its team points, which its client does not count: the server
/// adds them from the results that the match gave.
bool countsScore(const JsonNode& type);

} // namespace server
