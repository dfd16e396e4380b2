#pragma once

#include <array>

#include "records/game_events.h"
#include "records/quests/daily_quests.h"
#include "sim/state/events/quest_progress.h"

namespace qel::replays::daily_quests {

/// Counts what the local player does in one game into their three quests.
class DailyQuestHandler final : public IThreadSafeGameEvents {
public:
    DailyQuestHandler(QGuid localPlayerId, std::shared_ptr<DailyQuestsProgress> dailyQuests);

    void onMatchEnded(const EventMatchEnded&) override {}
    void onHarvestTokensHeld(const EventHarvestTokensHeld& event) override;
    void onEnemyDamaged(const EventEnemyDamaged& event) override;
    void onEnemyKilled(const EventEnemyKilled& event) override;
    void onStandardQuest(const EventStandardQuest& event) override;

    /// A draw is not a win.
    void onMatchEndQuests(bool matchWon, GameMode gameMode, const UpgradableGuid& characterGuid);

private:
    /// Counts `deed` into each quest if it is the local player's.
    void count(const QGuid& playerId, const QuestDeed& deed);

    QGuid localPlayerId_;
    std::shared_ptr<DailyQuestsProgress> dailyQuests_;
    /// Easy, medium, hard.
    std::array<QuestKind, 3> kinds_;
};

} // namespace qel::replays::daily_quests
