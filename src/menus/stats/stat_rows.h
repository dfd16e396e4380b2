#pragma once

#include <functional>
#include <map>

#include "menus/base.h"
#include "online/records/state/game_state.h"
#include "sim/data/assets/weapon_data.h"
#include "sim/data/match/technologies.h"

namespace menus {

/// A character (left) or a ranged weapon (right): what the stats popup explains.
using StatsItem = Either<Handle<CharacterDataAsset>, Handle<RangedWeaponDataAsset>>;

enum class DamageType : std::int32_t { Damage = 0, Heal = 1, Armor = 2 };
QEL_ENUM_NAMES(DamageType, Damage, Heal, Armor)

/// What one attack does, and to whom it does it.
struct ValueWithDamageType {
    float value = 0;
    DamageType type = DamageType::Damage;
    QEL_RECORD(ValueWithDamageType, value, type)

    static ValueWithDamageType zero() { return {}; }
    /// "Damage", "Heals" or "Gives armor".
    std::string getName() const;
    ValueWithDamageType multiply(float factor) const { return {value * factor, type}; }
    /// Scaled by the technology of its kind: ranged damage, health pickups or armouring.
    ValueWithDamageType multiplyByTypeTech(const detrix::Technologies& techs) const;
};

/// One row as shown: the title, the bar's range, the value without and with the player's technologies.
struct StatRow {
    std::string title;
    std::int32_t minBase = 0, maxBase = 0;
    float baseValue = 0, valueWithTechs = 0;
    std::string units;
    bool showBar = true;
    QEL_RECORD(StatRow, title, minBase, maxBase, baseValue, valueWithTechs, units, showBar)
};

/// An item's value of one statistic, with the player's technologies for that item applied to its base value.
template <class N>
using ValueWithTechs = std::function<N(const StatsItem&, const N&, const detrix::Technologies&)>;
/// Whether a row is shown, from its base value, its value with technologies and the technologies.
template <class N>
using FilterValuesWithTechs = std::function<bool(const N&, const N&, const detrix::Technologies&)>;

/// One statistic, counted for every character or every weapon. Empty functions are absent.
template <class N>
struct StatDefinition {
    std::function<float(const N&)> toFloat;
    std::function<std::string(const N&)> title;
    std::function<N(const StatsItem&)> getValue;
    ValueWithTechs<N> getValueWithTechs;
    std::string units;
    Option<N> minValue;
    std::function<bool(const N&)> hideBar;
    FilterValuesWithTechs<N> filter;
};

/// The rows of one showing: finds each item's active technologies (once per item) and builds a row from a
/// statistic's value over all characters or all weapons. Errors in the data reach the caller.
class StatRowBuilder {
public:
    /// `place` receives each row as it is built.
    StatRowBuilder(const GameConfigAsset& config, GameState& state, TechsCanBeAdditive additive,
                   std::function<void(const StatRow&)> place);

    /// The active slots of the item's tree, row by row, slot by slot.
    std::vector<const TechnologySlot*> getActiveTechSlots(const StatsItem& item) const;
    detrix::Technologies getTechs(const StatsItem& item) const;
    const detrix::Technologies& getCachedTechs(const StatsItem& item);

    template <class N>
    void setupCharacterEntry(Handle<CharacterDataAsset> shown, const StatDefinition<N>& row) {
        std::vector<StatsItem> all;
        for (const auto& c : config_.charactersData.characters) all.push_back(StatsItem::Left(c));
        setupEntry(StatsItem::Left(shown), all, row);
    }
    template <class N>
    void setupWeaponEntry(Handle<RangedWeaponDataAsset> shown, const StatDefinition<N>& row) {
        std::vector<StatsItem> all;
        for (const auto& w : config_.weapons.allWeapons()) all.push_back(StatsItem::Right(w));
        setupEntry(StatsItem::Right(shown), all, row);
    }

    /// Builds at most one row; `all` holds `shown`.
    template <class N>
    void setupEntry(const StatsItem& shown, const std::vector<StatsItem>& all, const StatDefinition<N>& row) {
        std::vector<float> numbers;
        numbers.reserve(all.size());
        for (const auto& item : all)
            numbers.push_back(row.toFloat(row.getValueWithTechs(item, row.getValue(item), getCachedTechs(item))));
        const float top = *std::ranges::max_element(numbers);
        const float bottom = row.minValue ? row.toFloat(row.minValue.get()) : *std::ranges::min_element(numbers);
        const N base = row.getValue(shown);
        const detrix::Technologies& techs = getCachedTechs(shown);
        const N withTechs = row.getValueWithTechs(shown, base, techs);
        if (row.filter && !row.filter(base, withTechs, techs)) return;
        place_(StatRow{row.title(base), floorToInt(bottom), ceilToInt(top), row.toFloat(base), row.toFloat(withTechs),
                       row.units, !(row.hideBar && row.hideBar(base))});
    }

    const GameConfigAsset& config() const { return config_; }
    GameState& state() const { return state_; }

private:
    static std::int32_t floorToInt(float value);
    static std::int32_t ceilToInt(float value);

    const GameConfigAsset& config_;
    GameState& state_;
    TechsCanBeAdditive additive_;
    std::function<void(const StatRow&)> place_;
    std::vector<std::pair<StatsItem, detrix::Technologies>> techsCache_;
};

/// The damage estimate of one attack, and the weapon rows built on it.
namespace WeaponStats {

/// Both periods add up to no frames: it deals damage every frame.
bool isInstant(const RangedWeaponDataAsset& weapon);
/// The seconds between two attacks: the pause between attacks of an automatic weapon, else the one after use.
float reloadSeconds(const WeaponData& weapon);
/// What one attack of `count` projectiles does on a hit or a miss, with the impact variant `impact`.
ValueWithDamageType calcDamage(const detrix::RangedAttackData* attack, bool onHit, std::int32_t count,
                               ThreeAType impact);
/// `d` changed by the impact. A donut without segments throws.
float projectileDamageBasedOnType(float d, const detrix::ImpactData* impact, bool onHit, ThreeAType variant);
/// On hit or on miss; `count` is the weapon's own projectile count unless given.
ValueWithDamageType calcWeaponDamage(StatRowBuilder& rows, Handle<RangedWeaponDataAsset> weapon, bool onHit,
                                     Option<std::int32_t> count = None);
/// Shots (or seconds of fire, for an instant weapon) until it overheats, rounded; 0 when it cannot overheat. A heat
/// per shot of 0 with an overheat level throws.
float shotsUntilOverheat(FP overheatAt, FP heatPerShot, bool instant);

/// The rows of `shown`, in order.
void addRows(StatRowBuilder& rows, Handle<RangedWeaponDataAsset> shown);

} // namespace WeaponStats

/// The rows of a character and of its ability.
namespace CharacterStats {

/// Whole repeats a second of something done every `everyXFrames` (none for 0), times `amount`.
float perSecond(std::uint16_t everyXFrames, FP amount);
/// The radius of a circle cast, the larger offset of a box cast.
float meleeCastTypeRange(const detrix::MeleeWeaponData& melee);
void addRows(StatRowBuilder& rows, Handle<CharacterDataAsset> shown);

} // namespace CharacterStats

} // namespace menus
