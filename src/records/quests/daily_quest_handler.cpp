/*
 * Feeds game events into the local player's three quests. Each event becomes a QuestDeed and
 * passes through count, which drops other players' deeds; the end of the match takes its own path
 * through onMatchEndQuests. The progress object is shared, so whoever else holds it sees the
 * counts as they change.
 */
#include "records/quests/daily_quest_handler.h"

namespace qel::replays::daily_quests {

namespace {

std::array<DailyQuestProgress*, 3> each(DailyQuestsProgress& quests) {
    return {&quests.easy, &quests.medium, &quests.hard};
}

} // namespace

DailyQuestHandler::DailyQuestHandler(QGuid localPlayerId, std::shared_ptr<DailyQuestsProgress> dailyQuests)
    : localPlayerId_(localPlayerId), dailyQuests_(std::move(dailyQuests)) {
    // Every `type` must be non-null here. The kinds are worked out once, so a quest's type must
    // not be replaced later.
    const auto quests = each(*dailyQuests_);
    for (std::size_t i = 0; i < quests.size(); ++i) kinds_[i] = ConcreteDailyQuestType::kindOf(*quests[i]->type);
}

void DailyQuestHandler::count(const QGuid& playerId, const QuestDeed& deed) {
    if (playerId != localPlayerId_) return;
    const auto quests = each(*dailyQuests_);
    for (std::size_t i = 0; i < quests.size(); ++i)
        quests[i]->setProgress(progressAfter(kinds_[i], quests[i]->current, deed));
}

void DailyQuestHandler::onHarvestTokensHeld(const EventHarvestTokensHeld& event) {
    count(event.playerId, QuestDeed::of(event));
}

void DailyQuestHandler::onEnemyDamaged(const EventEnemyDamaged& event) { count(event.playerId, QuestDeed::of(event)); }

void DailyQuestHandler::onEnemyKilled(const EventEnemyKilled& event) { count(event.playerId, QuestDeed::of(event)); }

void DailyQuestHandler::onStandardQuest(const EventStandardQuest& event) {
    count(event.playerId, QuestDeed::of(event));
}

// Has no player check: the caller passes the local player's result and character. onMatchEnded
// does nothing, so this has to be called separately.
void DailyQuestHandler::onMatchEndQuests(bool matchWon, GameMode gameMode, const UpgradableGuid& characterGuid) {
    const QuestMatchEnd end{matchWon, gameMode, characterGuid.asString()};
    const auto quests = each(*dailyQuests_);
    for (std::size_t i = 0; i < quests.size(); ++i)
        quests[i]->setProgress(progressAtEnd(kinds_[i], quests[i]->current, end));
}

} // namespace qel::replays::daily_quests
