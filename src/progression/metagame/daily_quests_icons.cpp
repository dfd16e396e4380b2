/*
 * Chooses the sprite that stands for a daily quest. DailyQuestsIcons::find takes the quest's
 * concrete type apart; a quest with parameters maps straight to a member, while one without goes
 * through the iconOf overload for its enum. Those overloads return a pointer to a member and not a
 * sprite, so the tables need no DailyQuestsIcons object.
 */
#include "progression/metagame/daily_quests_icons.h"

#include "records/quests/daily_quests.h"

namespace game {
namespace {

using namespace qel::replays::daily_quests;
using Icon = Handle<Sprite> DailyQuestsIcons::*;

// Many quest types share an icon, so the result cannot be used to tell types apart. A new
// enumerator needs a case here, or its quests end in failUnknownValue.
Icon iconOf(StandardQuestType type) {
    using enum StandardQuestType;
    switch (type) {
        case KillEnemies:
        case KillBombHolder:
        case KillFlagHolder:
        case KillRingHolder:
        case KillEnemyNearPayload: return &DailyQuestsIcons::kill;
        case DealDamage:
        case DealDamageWithMelee:
        case PunchEnemy:
        case DealDamageWithBMan:
        case DealDamageWithTurret: return &DailyQuestsIcons::dealDamage;
        case CollectArmor:
        case ReturnFlags: return &DailyQuestsIcons::collect;
        case FreezeEnemies: return &DailyQuestsIcons::effectFreeze;
        case StunEnemies: return &DailyQuestsIcons::effectShock;
        case SetEnemiesOnFire: return &DailyQuestsIcons::effectFire;
        case DeliverBombs:
        case DeliverFlags: return &DailyQuestsIcons::deliver;
        case HoldHarvestTokens:
        case MovePayload: return &DailyQuestsIcons::score;
    }
    failUnknownValue("type", type);
}

Icon iconOf(KestrumStandardQuestType type) {
    switch (type) {
        case KestrumStandardQuestType::GainScore: return &DailyQuestsIcons::score;
        case KestrumStandardQuestType::WinGame: return &DailyQuestsIcons::win;
    }
    failUnknownValue("type", type);
}

} // namespace

Handle<Sprite> DailyQuestsIcons::find(const DailyQuest& quest) const {
    using namespace ConcreteDailyQuestType;
    // Applies the member pointer to this object, which turns the table's answer into the sprite
    // held here. The lambda is generic because fold passes it either of two enums.
    const auto ofType = [this](auto type) { return this->*iconOf(type); };
    return match(
        *quest.type, [&](const WithoutParams& plain) { return plain.type.fold(ofType, ofType); },
        [this](const WinGameMode&) { return win; }, [this](const PlayGameMode&) { return score; },
        [this](const PlayWithCharacter&) { return win; }, [this](const KillEnemiesWith&) { return dealDamage; },
        [this](const DealDamageWith&) { return dealDamage; });
}

} // namespace game
