#pragma once

#include "records/game_events.h"
#include "records/quests/daily_quests.h"

namespace qel::replays::daily_quests {

/// Counts what the local player does in one game into their three quests.
class DailyQuestHandler final : public IThreadSafeGameEvents {
public:
    DailyQuestHandler(QGuid localPlayerId, std::shared_ptr<DailyQuestsProgress> dailyQuests)
        : localPlayerId_(localPlayerId), dailyQuests_(std::move(dailyQuests)) {}

    void onMatchEnded(const EventMatchEnded&) override {}
    void onHarvestTokensHeld(const EventHarvestTokensHeld& event) override;
    void onEnemyDamaged(const EventEnemyDamaged& event) override;
    void onEnemyKilled(const EventEnemyKilled& event) override;
    void onStandardQuest(const EventStandardQuest& event) override;

    /// A draw is not a win.
    void onMatchEndQuests(bool matchWon, GameMode gameMode, const UpgradableGuid& characterGuid);

private:
    /// Adds `amount` to each quest whose kind `counts`.
    void count(float amount, const auto& counts);

    QGuid localPlayerId_;
    std::shared_ptr<DailyQuestsProgress> dailyQuests_;
};

} // namespace qel::replays::daily_quests
