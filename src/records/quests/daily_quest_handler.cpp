#include "records/quests/daily_quest_handler.h"

#include <array>

#include "sim/data/assets/weapon_data.h"
#include "sim/state/events/standard_quests.h"

namespace qel::replays::daily_quests {

using namespace ConcreteDailyQuestType;
using enum StandardQuestType;

namespace {

std::array<DailyQuestProgress*, 3> each(DailyQuestsProgress& quests) {
    return {&quests.easy, &quests.medium, &quests.hard};
}

bool isStandard(const Kind& kind, StandardQuestType type) {
    const auto* plain = std::get_if<WithoutParams>(&kind);
    return plain && plain->type.isLeft() && plain->type.unsafeGetLeft() == type;
}

template <class WeaponKind>
bool isFor(const Kind& kind, AssetRefRangedWeaponData weapon) {
    const auto* quest = std::get_if<WeaponKind>(&kind);
    return quest && weapon.asset() && weapon->guid == quest->weaponId.asString();
}

bool isStandard(const Kind& kind, Option<StandardQuestType> type) { return type && isStandard(kind, type.get()); }

} // namespace

void DailyQuestHandler::count(float amount, const auto& counts) {
    for (DailyQuestProgress* quest : each(*dailyQuests_)) {
        if (counts(*quest->type)) quest->addProgress(amount);
    }
}

void DailyQuestHandler::onHarvestTokensHeld(const EventHarvestTokensHeld& event) {
    if (event.playerId != localPlayerId_) return;
    for (DailyQuestProgress* quest : each(*dailyQuests_)) {
        if (isStandard(*quest->type, HoldHarvestTokens))
            quest->setProgress(std::max<float>(quest->current, event.tokens));
    }
}

void DailyQuestHandler::onEnemyDamaged(const EventEnemyDamaged& event) {
    if (event.playerId != localPlayerId_) return;
    count(event.damage, [&](const Kind& kind) {
        return isStandard(kind, DealDamage) || isStandard(kind, specialQuest(event.damageType)) ||
               (event.damageType == DamageType::Ranged && isFor<DealDamageWith>(kind, event.holdingWeapon));
    });
}

void DailyQuestHandler::onEnemyKilled(const EventEnemyKilled& event) {
    if (event.playerId != localPlayerId_) return;
    count(1, [&](const Kind& kind) {
        return isStandard(kind, KillEnemies) || isStandard(kind, specialQuest(event.modifier)) ||
               isFor<KillEnemiesWith>(kind, event.maybeWeapon);
    });
}

void DailyQuestHandler::onStandardQuest(const EventStandardQuest& event) {
    if (event.playerId != localPlayerId_) return;
    count(event.onSuccess.asFloat(), [&](const Kind& kind) { return isStandard(kind, event.type); });
}

void DailyQuestHandler::onMatchEndQuests(bool matchWon, GameMode gameMode, const UpgradableGuid& characterGuid) {
    const auto played = [&](const auto& quest) { return TeamGameModeExts::toGameMode(quest.gameMode) == gameMode; };
    const auto never = [](const auto&) { return false; };
    count(1, [&](const Kind& kind) {
        return match(
            kind,
            [&](const WithoutParams& quest) {
                return matchWon && quest.type.unsafeGetRight() == KestrumStandardQuestType::WinGame;
            },
            [&](const WinGameMode& quest) { return matchWon && played(quest); }, played,
            [&](const PlayWithCharacter& quest) { return quest.characterId == characterGuid; }, never, never);
    });
}

} // namespace qel::replays::daily_quests
