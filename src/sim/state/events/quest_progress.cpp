/*
 * Turns what a player did in a match into progress of daily quests. An event first becomes a
 * `QuestDeed` through an `of` overload, and `progressAfter` then weighs that deed against one
 * quest. `progressAtEnd` handles the quests settled by the match's result, and `reportedProgress`
 * makes the whole number. No state is kept here: the current progress comes in as a float and the
 * new one is returned.
 */
#include "sim/state/events/quest_progress.h"

#include <algorithm>

#include "core/values/guid.h"
#include "sim/data/assets/weapon_data.h"
#include "sim/state/records/damage.h"

namespace detrix {
namespace {

using Deed = QuestDeed;

/// Two guids by value, however each was written; other texts as they are.
bool sameAsset(std::string_view a, std::string_view b) {
    // One text that fails to parse is enough to fall back to comparing characters, where a
    // difference in case or dashes matters.
    const auto x = Guid::parse(a), y = Guid::parse(b);
    return x && y ? x.get() == y.get() : a == b;
}

// A reference that yields no asset matches no quest.
bool isWeapon(const AssetRefRangedWeaponData& weapon, std::string_view guid) {
    const RangedWeaponData* asset = weapon.asset();
    return asset && sameAsset(asset->guid, guid);
}

/// The kind of quest that such a kill serves besides killing, or such a hit besides dealing damage.
Option<StandardQuestType> specialQuestOf(const Deed& deed) {
    // `detail` holds a different enumeration for each kind of deed, so the kind must be known
    // before the cast. Whatever is not a kill is read as a hit, so pass only those two kinds.
    if (deed.kind == Deed::Kind::Kill) return specialQuest(EnemyKilledModifier(deed.detail));
    return specialQuest(DamageType(deed.detail));
}

/// Whether a kill or a hit counts for a quest of `kind`, whose standard quest is `standard`.
bool counts(const QuestKind& kind, Option<StandardQuestType> standard, const Deed& deed) {
    const auto special = specialQuestOf(deed);
    // A melee hit counts here for `DealDamageWithMelee`, and for `DealDamage` by the test further
    // down.
    if (standard && special && standard.get() == special.get()) return true;
    if (deed.kind == Deed::Kind::Kill)
        return (standard && standard.get() == StandardQuestType::KillEnemies) ||
               (kind.code == QuestCode::KillEnemiesWith && isWeapon(deed.weapon, kind.asset));
    // The event names the weapon held, which need not have dealt the damage, hence the test for
    // `Ranged`.
    return (standard && standard.get() == StandardQuestType::DealDamage) ||
           (kind.code == QuestCode::DealDamageWith && DamageType(deed.detail) == DamageType::Ranged &&
            isWeapon(deed.weapon, kind.asset));
}

} // namespace

QuestDeed QuestDeed::of(const EventEnemyKilled& event) {
    return {Kind::Kill, std::uint8_t(event.modifier), 1.f, event.maybeWeapon};
}

QuestDeed QuestDeed::of(const EventEnemyDamaged& event) {
    return {Kind::Damage, std::uint8_t(event.damageType), float(event.damage), event.holdingWeapon};
}

QuestDeed QuestDeed::of(const EventHarvestTokensHeld& event) { return {Kind::TokensHeld, 0, float(event.tokens), {}}; }

QuestDeed QuestDeed::of(const EventStandardQuest& event) {
    return {Kind::Standard, std::uint8_t(event.type), event.onSuccess.asFloat(), {}};
}

float progressAfter(const QuestKind& kind, float progress, const QuestDeed& deed) {
    const auto standard = standardQuestOf(kind.code);
    switch (deed.kind) {
        case Deed::Kind::Kill:
        case Deed::Kind::Damage: return counts(kind, standard, deed) ? progress + deed.amount : progress;
        case Deed::Kind::TokensHeld:
            // Holding 5 tokens, then 3, then 7 gives 5, 5, 7; a sum would count the same tokens
            // again.
            return standard && standard.get() == StandardQuestType::HoldHarvestTokens ? std::max(progress, deed.amount)
                                                                                      : progress;
        case Deed::Kind::Standard:
            return standard && std::uint8_t(standard.get()) == deed.detail ? progress + deed.amount : progress;
    }
    return progress;
}

float progressAtEnd(const QuestKind& kind, float progress, const QuestMatchEnd& end) {
    const bool played = TeamGameModeExts::toGameMode(kind.mode) == end.mode;
    bool counted = false;
    switch (kind.code) {
        case QuestCode::WinGame: counted = end.won; break;
        case QuestCode::WinGameMode: counted = end.won && played; break;
        case QuestCode::PlayGameMode: counted = played; break;
        case QuestCode::PlayWithCharacter: counted = sameAsset(kind.asset, end.character); break;
        default: break;
    }
    // Each call adds anew, so call this once per quest and match.
    return counted ? progress + 1 : progress;
}

std::uint32_t reportedProgress(float progress) {
    // Negative values must go before the unsigned cast, which would wrap them to huge numbers. 2.5
    // gives 2, 3.5 gives 4, and -3 gives 0.
    return std::uint32_t(std::max(saturatingCast<std::int32_t>(roundHalfEven(progress)), 0));
}

} // namespace detrix
