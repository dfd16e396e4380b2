#include "sim/state/events/standard_quests.h"

#include <array>
#include <utility>

#include "sim/state/records/damage.h"

namespace detrix {

using enum StandardQuestType;

Option<StandardQuestType> standardQuestOfCode(std::uint64_t code) {
    static constexpr std::array<std::pair<std::uint64_t, StandardQuestType>, 19> kinds = {{
        {0, KillEnemies},           {2, DealDamage},      {5, CollectArmor},
        {8, FreezeEnemies},         {9, StunEnemies},     {10, SetEnemiesOnFire},
        {12, PunchEnemy},           {14, DeliverBombs},   {15, DeliverFlags},
        {16, HoldHarvestTokens},    {17, MovePayload},    {18, DealDamageWithBMan},
        {19, DealDamageWithTurret}, {20, ReturnFlags},    {21, KillBombHolder},
        {22, KillFlagHolder},       {23, KillRingHolder}, {24, KillEnemyNearPayload},
        {25, DealDamageWithMelee},
    }};
    for (const auto& [known, kind] : kinds) {
        if (known == code) return some(kind);
    }
    return None;
}

Option<StandardQuestType> specialQuest(EnemyKilledModifier victim) {
    switch (victim) {
        case EnemyKilledModifier::HoldingBomb: return some(KillBombHolder);
        case EnemyKilledModifier::HoldingFlag: return some(KillFlagHolder);
        case EnemyKilledModifier::HoldingHarvestTokens: return some(KillRingHolder);
        case EnemyKilledModifier::NearPayload: return some(KillEnemyNearPayload);
        default: return None;
    }
}

Option<StandardQuestType> specialQuest(DamageType type) {
    switch (type) {
        case DamageType::Melee: return some(DealDamageWithMelee);
        case DamageType::AbilityPushAway: return some(DealDamageWithBMan);
        case DamageType::Turret: return some(DealDamageWithTurret);
        default: return None;
    }
}

} // namespace detrix
