/*
 * Translates between quest codes, standard quest types, and the kills and hits that serve them.
 * One table answers both directions, `standardQuestOf` by code and `codeOf` by type, while two
 * switches pick the extra quest of a special kill or hit.
 */
#include "sim/state/events/standard_quests.h"

#include <array>
#include <utility>

#include "sim/state/records/damage.h"

namespace detrix {

using enum StandardQuestType;

namespace {

// Each code and each type stands in one row, so the two lookups undo each other; with a duplicate,
// the first row would win. Change the size along with the rows, since missing rows would be filled
// with zeros, which read as `KillEnemies`.
constexpr std::array<std::pair<QuestCode, StandardQuestType>, 19> standardQuests = {{
    {QuestCode::KillEnemies, KillEnemies},
    {QuestCode::DealDamage, DealDamage},
    {QuestCode::CollectArmor, CollectArmor},
    {QuestCode::FreezeEnemies, FreezeEnemies},
    {QuestCode::StunEnemies, StunEnemies},
    {QuestCode::SetEnemiesOnFire, SetEnemiesOnFire},
    {QuestCode::PunchEnemy, PunchEnemy},
    {QuestCode::DeliverBombs, DeliverBombs},
    {QuestCode::DeliverFlags, DeliverFlags},
    {QuestCode::HoldHarvestTokens, HoldHarvestTokens},
    {QuestCode::MovePayload, MovePayload},
    {QuestCode::DealDamageWithBMan, DealDamageWithBMan},
    {QuestCode::DealDamageWithTurret, DealDamageWithTurret},
    {QuestCode::ReturnFlags, ReturnFlags},
    {QuestCode::KillBombHolder, KillBombHolder},
    {QuestCode::KillFlagHolder, KillFlagHolder},
    {QuestCode::KillRingHolder, KillRingHolder},
    {QuestCode::KillEnemyNearPayload, KillEnemyNearPayload},
    {QuestCode::DealDamageWithMelee, DealDamageWithMelee},
}};

} // namespace

Option<QuestCode> questCodeOf(std::uint64_t number) {
    // The comparison is made in 64 bits, before the cast to a byte: 256 would otherwise become 0
    // and pass for `KillEnemies`. The codes run from 0 to 25 without gaps, so one bound is enough
    // while `DealDamageWithMelee` stays the highest.
    if (number > std::uint64_t(QuestCode::DealDamageWithMelee)) return None;
    return some(QuestCode(number));
}

bool takesParameter(QuestCode code) {
    switch (code) {
        case QuestCode::PlayGameMode:
        case QuestCode::PlayWithCharacter:
        case QuestCode::KillEnemiesWith:
        case QuestCode::DealDamageWith:
        // None of these five codes has a row in the table above.
        case QuestCode::WinGameMode: return true;
        default: return false;
    }
}

Option<StandardQuestType> standardQuestOf(QuestCode code) {
    for (const auto& [known, kind] : standardQuests) {
        if (known == code) return some(kind);
    }
    return None;
}

QuestCode codeOf(StandardQuestType type) {
    for (const auto& [code, kind] : standardQuests) {
        if (kind == type) return code;
    }
    // Reached by a type without a row, which throws.
    fail<ArgumentOutOfRangeException>("Unknown {0} {1}", "StandardQuestType", type);
}

Option<StandardQuestType> specialQuest(EnemyKilledModifier victim) {
    switch (victim) {
        case EnemyKilledModifier::HoldingBomb: return some(KillBombHolder);
        case EnemyKilledModifier::HoldingFlag: return some(KillFlagHolder);
        case EnemyKilledModifier::HoldingHarvestTokens: return some(KillRingHolder);
        case EnemyKilledModifier::NearPayload: return some(KillEnemyNearPayload);
        // Such a kill can still count as a plain one.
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
