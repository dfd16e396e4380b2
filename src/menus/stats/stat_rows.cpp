/*
 * Works out the numbers for the stat rows of a weapon or character and hands StatRowBuilder one
 * definition per row. A definition holds a getter for the base value, a second one that applies
 * technologies to it, and the title, units and filter. For weapon damage, calcWeaponDamage picks
 * the attack through the weapon's own technologies, calcDamage turns it into an amount and a type,
 * and projectileDamageBasedOnType weighs the impact, calling back into calcDamage for donut
 * segments. Technologies are worked out once per item and cached in the builder, which the weapon
 * getters point to and which must outlive them.
 */
#include "menus/stats/stat_rows.h"

#include <cmath>

#include "core/errors.h"
#include "core/exts/number_exts.h"
#include "core/math/scalar.h"
#include "progression/data/database/wrappers.h"
#include "sim/data/assets/ability_data.h"
#include "sim/data/assets/attack_data.h"
#include "sim/data/assets/character_data.h"
#include "sim/data/assets/damage_data.h"
#include "sim/data/assets/impact_data.h"
#include "sim/data/assets/item_data.h"
#include "sim/data/map/body_data.h"

namespace menus {

// The switch has no default, so a type outside the three listed falls through to the throw.
std::string ValueWithDamageType::getName() const {
    switch (type) {
        case DamageType::Damage: return "Damage";
        case DamageType::Heal: return "Heals";
        case DamageType::Armor: return "Gives armor";
    }
    throw ArgumentOutOfRangeException("No name for this damage type", "type", toText(static_cast<std::int32_t>(type)));
}

// Damage takes the multiplier for ranged attacks, so melee rows apply their own multiplier instead
// of calling this. With a healthPickupMultiplier of 1.5, a Heal of 20 becomes 30.
ValueWithDamageType ValueWithDamageType::multiplyByTypeTech(const detrix::Technologies& techs) const {
    switch (type) {
        case DamageType::Damage:
            return multiply(techs.damageMultiplier(detrix::DamageSourceRefCharacterType::Ranged).asFloat());
        case DamageType::Heal: return multiply(techs.healthPickupMultiplier.asFloat());
        case DamageType::Armor: return multiply(techs.armoringMultiplier.asFloat());
    }
    throw ArgumentOutOfRangeException("No technology for this damage type", "type",
                                      toText(static_cast<std::int32_t>(type)));
}

StatRowBuilder::StatRowBuilder(const GameConfigAsset& config, GameState& state, TechsCanBeAdditive additive,
                               std::function<void(const StatRow&)> place)
    : config_(config), state_(state), additive_(additive), place_(std::move(place)) {}

// Collects the slots level by level, in slot order within a level, and keeps only those whose
// state is Active. The result holds pointers, so it must not outlive the technology data.
std::vector<const TechnologySlot*> StatRowBuilder::getActiveTechSlots(const StatsItem& item) const {
    std::vector<const TechnologySlot*> active;
    for (const auto& row : TechnologyFor{item}.technologies().levels) {
        for (const TechnologySlot* slot : row.slots()) {
            if (state_.technologyStateIncludingDefaultTechs(row, *slot, additive_) == TechnologyStateKind::Active)
                active.push_back(slot);
        }
    }
    return active;
}

// Works the technologies out anew on each call; getCachedTechs keeps the result for repeated use.
detrix::Technologies StatRowBuilder::getTechs(const StatsItem& item) const {
    return detrix::Technologies{state_.activeTechnologyValues(TechnologyFor{item}.technologies(), additive_)};
}

// Searches the cache from front to back and adds an entry on a miss. An entry is not refreshed
// here, so a builder keeps the technologies as they stood when the item was first asked for.
const detrix::Technologies& StatRowBuilder::getCachedTechs(const StatsItem& item) {
    for (const auto& [key, value] : techsCache_)
        if (key == item) return value;
    techsCache_.emplace_back(item, getTechs(item));
    return techsCache_.back().second;
}

// Rounds while still a float, so -0.5 gives -1, where a plain cast would give 0.
std::int32_t StatRowBuilder::floorToInt(float value) { return Extensions::FloatExts::toIntClamped(std::floor(value)); }
std::int32_t StatRowBuilder::ceilToInt(float value) { return Extensions::FloatExts::toIntClamped(std::ceil(value)); }

namespace {

using detrix::Technologies;

// The cast comes before the division to keep the fraction: at an FPS of 60, 90 frames give 1.5.
float seconds(detrix::Duration duration) { return static_cast<float>(duration.frames) / detrix::Duration::FPS; }

// The item must hold a weapon, its right side; characterOf below needs the left side in the same
// way. Neither checks.
const RangedWeaponDataAsset& weaponOf(const StatsItem& item) { return *item.unsafeGetRight(); }
const CharacterDataAsset& characterOf(const StatsItem& item) { return *item.unsafeGetLeft(); }

// Compares with a tolerance, so a value that differs from zero only by rounding counts as zero and
// its row is filtered out.
template <class N>
bool notZero(const N& value) {
    if constexpr (std::is_same_v<N, ValueWithDamageType>) {
        return !math::approximately(value.value, 0);
    } else {
        return !math::approximately(static_cast<float>(value), 0);
    }
}

float identity(const float& value) { return value; }
float valueOf(const ValueWithDamageType& value) { return value.value; }

// For rows whose title does not depend on the value; the returned function owns its copy of the
// text.
template <class N>
std::function<std::string(const N&)> fixedTitle(std::string title) {
    return [title = std::move(title)](const N&) { return title; };
}

} // namespace

namespace WeaponStats {
namespace {

/// `f` of the attack that the weapon's own technologies choose (none when its link names none) and their impact
/// variant.
template <class F>
auto doWithProjectilesABC(StatRowBuilder& rows, Handle<RangedWeaponDataAsset> weapon, F&& f) {
    // These are the technologies of the weapon passed in, which need not be the shown one, so each
    // compared weapon is measured with its own upgrades.
    const Technologies& t = rows.getCachedTechs(StatsItem::Right(weapon));
    return f(weapon->Settings().projectile_(t), t.rangedWeaponImpact);
}

/// The chosen attack alone.
const detrix::RangedAttackData* chosenAttack(StatRowBuilder& rows, Handle<RangedWeaponDataAsset> weapon) {
    return doWithProjectilesABC(rows, weapon,
                                [](const detrix::RangedAttackData* attack, ThreeAType) { return attack; });
}

// Gives null both for an empty link and for a link whose instance is null. A caller that must tell
// the two apart has to test the link itself, as calcDamage does.
template <class Link>
const auto* instanceOf(const Option<Link>& link) {
    return link ? link.get().instance() : nullptr;
}

} // namespace

// True when the weapon waits neither between attacks nor after use. addRows counts such a weapon
// as attacking 60 times a second, so 3 damage per attack is shown as 180 / s.
bool isInstant(const RangedWeaponDataAsset& weapon) {
    const auto& w = weapon.Settings();
    return w._betweenAttacks.time.frames + w._afterUsage.time.frames == 0;
}

// Automatic weapons take the wait between attacks, others the wait after use. Technologies are not
// applied here; the rows multiply the result themselves.
float reloadSeconds(const WeaponData& weapon) {
    return seconds(weapon.automatic ? weapon._betweenAttacks.time : weapon._afterUsage.time);
}

// Turns the direct damage d into the damage of an impact of the given kind. Null, a zero impact
// and unlisted kinds give 0; a point impact and one that needs no target give d unchanged. It and
// calcDamage call each other for donut segments, so a chain of segments must come to an end.
float projectileDamageBasedOnType(float d, const detrix::ImpactData* impact, bool onHit, ThreeAType variant) {
    if (!impact) return 0;
    if (dynamic_cast<const detrix::ImpactDataPoint*>(impact)) return d;
    if (const auto* donut = dynamic_cast<const detrix::ImpactDataDonut*>(impact)) {
        // Without this check the loop would not run and the result would be minus infinity.
        if (donut->segments.empty()) fail<InvalidOperationException>("A donut impact without segments has no damage.");
        float largest = -INFINITY;
        for (const auto& segment : donut->segments) {
            // Each segment counts with the upper end of its own projectile range, and only the
            // strongest one is added. With d at 10 and segments worth 4 and 6, the result is 16.
            const float value = calcDamage(segment.projectile.instance(), onHit, segment.projectiles.to, variant).value;
            largest = std::max(largest, value);
        }
        return d + largest;
    }
    if (const auto* aoe = dynamic_cast<const detrix::ImpactDataAOE*>(impact)) {
        // Takes the better of the two factors, since damage may grow or fall towards the edge.
        // With d at 10, 0.5 at the center and 1.2 at the end of range, the result is 12.
        return d * std::max(FP(aoe->damageAtCenter).asFloat(), FP(aoe->damageAtEndOfRange).asFloat());
    }
    if (dynamic_cast<const detrix::ImpactDataZero*>(impact)) return 0;
    if (dynamic_cast<const detrix::ImpactDataTargetNotRequired*>(impact)) return d;
    return 0;
}

// The amount one use of the attack deals or gives, with count projectiles. onHit chooses between
// the impact on hitting something and the impact on a miss, and matters only for projectile
// attacks.
ValueWithDamageType calcDamage(const detrix::RangedAttackData* attack, bool onHit, std::int32_t count,
                               ThreeAType impact) {
    if (!attack) return {0, DamageType::Damage};
    if (dynamic_cast<const detrix::FireParticleAttackData*>(attack) ||
        dynamic_cast<const detrix::GameBodyAttackData*>(attack))
        return ValueWithDamageType::zero();
    // Items give their armor or health as stored, without regard to count; an item of any other
    // type gives zero.
    if (const auto* item = dynamic_cast<const detrix::ItemAttackData*>(attack)) {
        const auto* type = item->item.instance();
        if (const auto* armor = dynamic_cast<const detrix::ItemTypeDataArmor*>(type))
            return {static_cast<float>(armor->armor), DamageType::Armor};
        if (const auto* health = dynamic_cast<const detrix::ItemTypeDataHealth*>(type))
            return {static_cast<float>(health->restoredHP), DamageType::Heal};
        return ValueWithDamageType::zero();
    }
    if (const auto* ray = dynamic_cast<const detrix::InstantRayAttackData*>(attack)) {
        // Uses the upper end of the damage range. The result is the same for hit and miss, so the
        // filter of the second damage row drops it for rays.
        return {static_cast<float>(count) * static_cast<float>(ray->damage.to), DamageType::Damage};
    }
    if (const auto* projectile = dynamic_cast<const detrix::ProjectileAttackData*>(attack)) {
        // Five projectiles with a damage range ending at 8 give 40 before the impact is
        // considered.
        const float d = static_cast<float>(count) * static_cast<float>(projectile->damage.to);
        // The casts bring both branches to the common base type, which the conditional expression
        // needs if the two links hold different impact types.
        const detrix::ImpactData* hitImpact =
            onHit ? static_cast<const detrix::ImpactData*>(instanceOf(projectile->impactOnHitSomething[impact]))
                  : static_cast<const detrix::ImpactData*>(instanceOf(projectile->impactOnMiss[impact]));
        // Tells a missing link from a link without an instance, since hitImpact is null for both.
        // A missing link leaves d as it is, while a link without an instance goes on as a null
        // impact and gives 0.
        const bool named =
            onHit ? projectile->impactOnHitSomething[impact].isSome() : projectile->impactOnMiss[impact].isSome();
        return {named ? projectileDamageBasedOnType(d, hitImpact, onHit, impact) : d, DamageType::Damage};
    }
    return {0, DamageType::Damage};
}

// Without a count this uses the upper end of the weapon's own projectile range, which leaves out
// extra projectiles from technologies. A caller that wants those must pass the sum.
ValueWithDamageType calcWeaponDamage(StatRowBuilder& rows, Handle<RangedWeaponDataAsset> weapon, bool onHit,
                                     Option<std::int32_t> count) {
    return doWithProjectilesABC(rows, weapon, [&](const detrix::RangedAttackData* attack, ThreeAType impact) {
        return calcDamage(attack, onHit, count.getOrElse(weapon->Settings().projectiles.to), impact);
    });
}

float shotsUntilOverheat(FP overheatAt, FP heatPerShot, bool instant) {
    // A limit of 0 means the weapon does not overheat; the 0 returned here lets the row's filter
    // drop it.
    if (overheatAt == FP(0)) return 0;
    // For an instant weapon the heat of one shot is taken 60 times, so the result is in seconds
    // rather than shots. A limit of 300 with heat 1 gives 5 seconds, while a normal weapon with
    // limit 100 and heat 10 gives 10 shots.
    const FP perShot = instant ? heatPerShot * 60 : heatPerShot;
    // Data that can overheat but gains no heat is broken; the popup reports it as a failed showing.
    if (perShot == FP(0)) fail<ArgumentException>("A weapon that overheats at {0} gains no heat per shot.", overheatAt);
    return static_cast<float>(Extensions::FloatExts::roundToInt((overheatAt / perShot).asFloat()));
}

// Adds the rows for the shown weapon. The getters take the item as an argument because they may be
// asked about other weapons for comparison, so they read that item's settings and not w. The
// filters receive the base value first and the value with technologies second.
void addRows(StatRowBuilder& rows, Handle<RangedWeaponDataAsset> shown) {
    const auto& w = shown->Settings();
    // Held by value, so it stays valid while later calls add other weapons to the cache.
    const Technologies T = rows.getCachedTechs(StatsItem::Right(shown));
    const std::int32_t projectiles = w.projectiles.to + T.extraProjectiles;
    // The hit damage of one attack with extra projectiles counted in. Its type decides which
    // weapons are comparable, and its value is not yet scaled to a second.
    const ValueWithDamageType main = calcWeaponDamage(rows, shown, true, some(projectiles));
    const bool instant = isInstant(*shown);
    StatRowBuilder* r = &rows;
    const auto hideBar = [](const auto&) { return true; };

    // Makes the getter for the hit row or the miss row. It captures the builder by pointer and the
    // rest by copy, so it needs nothing of this function's locals later.
    const auto damage = [r, shown, projectiles, main](bool onHit) {
        return [r, shown, projectiles, main, onHit](const StatsItem& item) {
            const auto x = item.unsafeGetRight();
            // Only the shown weapon gets the extra projectiles; others count their own range. A
            // shown weapon with 3 projectiles, 2 extra and 8 damage each yields 40.
            ValueWithDamageType b =
                calcWeaponDamage(*r, x, onHit, x == shown ? some(projectiles) : Option<std::int32_t>());
            if (isInstant(*x)) b = b.multiply(60);
            // Amounts of different types do not compare, so a weapon that heals counts as 0 beside
            // one that deals damage.
            if (b.type != main.type) return ValueWithDamageType{0, DamageType::Damage};
            return b;
        };
    };
    const auto byType = [](const StatsItem&, const ValueWithDamageType& b, const Technologies& t) {
        return b.multiplyByTypeTech(t);
    };
    const std::string perSecond = instant ? " / s" : "";

    rows.setupWeaponEntry<ValueWithDamageType>(
        shown, {.toFloat = valueOf,
                .title = [](const ValueWithDamageType& b) { return b.getName(); },
                .getValue = damage(true),
                .getValueWithTechs = byType,
                .units = perSecond,
                .minValue = some(ValueWithDamageType::zero()),
                .hideBar = hideBar,
                .filter = [](const ValueWithDamageType& b, const auto&, const auto&) { return notZero(b); }});
    // main is per attack while the getter's value is per second for instant weapons; this factor
    // brings main to the same unit for the comparison in the filter.
    const float mainScale = instant ? 60.f : 1.f;
    rows.setupWeaponEntry<ValueWithDamageType>(
        shown,
        {.toFloat = valueOf,
         .title =
             [instant](const ValueWithDamageType& b) { return instant ? b.getName() : "Secondary " + b.getName(); },
         .getValue = damage(false),
         .getValueWithTechs = byType,
         .units = perSecond,
         .minValue = some(ValueWithDamageType::zero()),
         .hideBar = hideBar,
         .filter =
             [main, mainScale](const ValueWithDamageType& b, const auto&, const auto&) {
                 // Drops the row when a miss yields the same as a hit. With 10 on hit, a miss
                 // worth 10 adds no row, while a miss worth 4 does. The exact comparison works
                 // because both sides come from the same calculation.
                 return notZero(b) && !(b.type == main.type && b.value == main.value * mainScale);
             }});
    // The black hole's damage is already per second.
    rows.setupWeaponEntry<ValueWithDamageType>(
        shown,
        {.toFloat = valueOf,
         .title = fixedTitle<ValueWithDamageType>("Damage over time"),
         .getValue =
             [r](const StatsItem& item) {
                 // A weapon without a chosen attack gives null here, and dynamic_cast passes null
                 // through, so that case ends in zero like an attack of another kind.
                 const auto* attack =
                     dynamic_cast<const detrix::ProjectileAttackData*>(chosenAttack(*r, item.unsafeGetRight()));
                 if (!attack || !attack->blackHole) return ValueWithDamageType::zero();
                 return ValueWithDamageType{attack->blackHole.get().damageOverTime.damagePerSecond.asFloat(),
                                            DamageType::Damage};
             },
         .getValueWithTechs = [](const StatsItem&, const ValueWithDamageType& b, const Technologies&) { return b; },
         .units = " / s",
         .minValue = some(ValueWithDamageType::zero()),
         .hideBar = hideBar,
         .filter = [](const ValueWithDamageType& b, const auto&, const auto&) { return notZero(b); }});
    // The range is carried in a ValueWithDamageType with Damage as a filler type; multiply is
    // called directly, so the damage technologies do not touch it. The filter also drops a base
    // range of 100 or more: 99 is shown, 100 is not.
    rows.setupWeaponEntry<ValueWithDamageType>(
        shown,
        {.toFloat = valueOf,
         .title = fixedTitle<ValueWithDamageType>("Max range"),
         .getValue =
             [r](const StatsItem& item) {
                 const auto* attack = chosenAttack(*r, item.unsafeGetRight());
                 if (const auto* p = dynamic_cast<const detrix::ProjectileAttackData*>(attack))
                     return ValueWithDamageType{p->range.asFloat(), DamageType::Damage};
                 if (const auto* ray = dynamic_cast<const detrix::InstantRayAttackData*>(attack))
                     return ValueWithDamageType{ray->range.asFloat(), DamageType::Damage};
                 return ValueWithDamageType{0, DamageType::Damage};
             },
         .getValueWithTechs = [](const StatsItem&, const ValueWithDamageType& b,
                                 const Technologies& t) { return b.multiply(t.rangeMultiplier.asFloat()); },
         .units = "",
         .minValue = some(ValueWithDamageType::zero()),
         .hideBar = hideBar,
         .filter = [](const ValueWithDamageType& b, const auto&, const auto&) { return notZero(b) && b.value < 100; }});
    // A clip of exactly one shot's ammunition has no reload.
    if (w.clipSize(T) != w.ammoPerShot || w.ammoPerShot == 0) {
        // The test above uses the clip size with technologies, so a clip of 1 raised to 2 gains
        // this row when a shot takes 1. A weapon that uses no ammunition per shot keeps the row
        // whatever its clip size.
        rows.setupWeaponEntry<float>(
            shown, {.toFloat = identity,
                    .title = fixedTitle<float>("Reload time"),
                    .getValue = [](const StatsItem& item) { return reloadSeconds(weaponOf(item).Settings()); },
                    .getValueWithTechs = [](const StatsItem&, const float& b,
                                            const Technologies& t) { return b * t.reloadSpeedMultiplier.asFloat(); },
                    .units = " s",
                    .minValue = some(0.f),
                    .hideBar = hideBar,
                    .filter = [](const float& b, const float&, const Technologies&) { return notZero(b); }});
    }
    rows.setupWeaponEntry<ValueWithDamageType>(
        shown,
        {.toFloat = valueOf,
         .title = fixedTitle<ValueWithDamageType>("Projectile size"),
         .getValue =
             [r](const StatsItem& item) {
                 const auto* attack = chosenAttack(*r, item.unsafeGetRight());
                 // The size is shown times 10, so 0.25 reads 2.5. Attacks other than projectiles
                 // have no size and give 0, which the filter drops.
                 if (const auto* p = dynamic_cast<const detrix::ProjectileAttackData*>(attack))
                     return ValueWithDamageType{p->size.asFloat() * 10, DamageType::Damage};
                 return ValueWithDamageType{0, DamageType::Damage};
             },
         .getValueWithTechs = [](const StatsItem&, const ValueWithDamageType& b,
                                 const Technologies& t) { return b.multiply(t.projectileSizeMultiplier.asFloat()); },
         .units = "",
         .minValue = some(ValueWithDamageType::zero()),
         .hideBar = hideBar,
         .filter = [](const ValueWithDamageType& b, const auto&, const auto&) { return notZero(b); }});
    rows.setupWeaponEntry<float>(
        shown,
        {.toFloat = identity,
         .title = fixedTitle<float>("Clip size"),
         .getValue = [](const StatsItem& item) { return static_cast<float>(weaponOf(item).Settings()._clipSize); },
         .getValueWithTechs =
             [](const StatsItem& item, const float&, const Technologies& t) {
                 // Asks the weapon data for the final clip size and ignores the base value, since
                 // the data has its own way of applying technologies.
                 return static_cast<float>(weaponOf(item).Settings().clipSize(t));
             },
         .units = "",
         .minValue = some(0.f),
         .hideBar = hideBar,
         .filter = [](const float& b, const float&, const Technologies&) { return b > 1; }});
    // Both clip sizes of the shown weapon are kept for the filter of the next row, which appears
    // only if the starting clip differs from the full one. A clip and start of 6 that both rise to
    // 8 add no row; if only the clip rises to 8, the row appears.
    const float shownClip = w._clipSize, shownClipWithTechs = w.clipSize(T);
    rows.setupWeaponEntry<float>(
        shown,
        {.toFloat = identity,
         .title = fixedTitle<float>("Starting clip size"),
         .getValue =
             [](const StatsItem& item) { return static_cast<float>(weaponOf(item).Settings()._startingClipSize); },
         .getValueWithTechs =
             [](const StatsItem& item, const float&, const Technologies& t) {
                 return static_cast<float>(weaponOf(item).Settings().startingClipSize(t));
             },
         .units = "",
         .minValue = some(0.f),
         .hideBar = hideBar,
         .filter = [shownClip, shownClipWithTechs](
                       const float& b, const float& withTechs,
                       const Technologies&) { return b >= 2 && (b != shownClip || withTechs != shownClipWithTechs); }});
    // Extra projectiles are added, not multiplied: a base of 3 with 2 extra gives 5. The filter
    // looks at the base, so a weapon with a single projectile has no such row even with extras.
    rows.setupWeaponEntry<float>(
        shown,
        {.toFloat = identity,
         .title = fixedTitle<float>("Projectile count"),
         .getValue = [](const StatsItem& item) { return static_cast<float>(weaponOf(item).Settings().projectiles.to); },
         .getValueWithTechs = [](const StatsItem&, const float& b,
                                 const Technologies& t) { return b + static_cast<float>(t.extraProjectiles); },
         .units = "",
         .minValue = some(0.f),
         .hideBar = hideBar,
         .filter = [](const float& b, const float&, const Technologies&) { return b > 1; }});
    // One calculation serves both titles, as shotsUntilOverheat returns seconds for instant
    // weapons and shots for others. The choice follows the shown weapon and is applied to compared
    // weapons as well.
    rows.setupWeaponEntry<float>(
        shown, {.toFloat = identity,
                .title = fixedTitle<float>(instant ? "Shooting time until overheat" : "Shots until overheat"),
                .getValue =
                    [instant](const StatsItem& item) {
                        const auto& x = weaponOf(item).Settings();
                        return shotsUntilOverheat(x.overheatAt, x.heatPerShot, instant);
                    },
                .getValueWithTechs =
                    [instant](const StatsItem& item, const float&, const Technologies& t) {
                        const auto& x = weaponOf(item).Settings();
                        // Worked out again from the heat rather than scaled from the base value,
                        // because heat divides: with a limit of 100 and heat 10, a multiplier of
                        // 0.5 raises 10 shots to 20. It also keeps the rounding as the last step.
                        return shotsUntilOverheat(x.overheatAt, x.heatPerShot * t.heatPerShotMultiplier, instant);
                    },
                .units = instant ? " s" : "",
                .minValue = some(0.f),
                .hideBar = hideBar,
                .filter = [](const float& b, const float&, const Technologies&) { return notZero(b); }});
}

} // namespace WeaponStats

namespace CharacterStats {
namespace {

// Dereferenced without a check, so a character must have its ability set before its rows are
// built.
const detrix::CharacterAbility& abilityOf(const CharacterDataAsset& character) { return *character.Settings().ability; }

// The upper end of the damage range, as for ranged attacks.
float meleeDamage(const detrix::MeleeWeaponDataLink& melee) { return static_cast<float>(melee->attack->damage.to); }

} // namespace

// Counts the whole times an interval fits into 60 frames and multiplies the amount by that. An
// amount of 3 every 25 frames gives 2 times 3, so 6. An interval of 0 gives 0 instead of dividing
// by zero, and one longer than 60 frames also gives 0.
float perSecond(std::uint16_t everyXFrames, FP amount) {
    const std::int32_t times = everyXFrames == 0 ? 0 : 60 / everyXFrames;
    return (amount * times).asFloat();
}

// A circle reaches as far as its radius; for a box the larger component of the cast offset stands
// for the range. A cast type outside the two throws.
float meleeCastTypeRange(const detrix::MeleeWeaponData& melee) {
    switch (melee.castType) {
        case detrix::MeleeWeaponData::CastType::CircleCast: return melee.circleCastRadius.asFloat();
        case detrix::MeleeWeaponData::CastType::BoxCast:
            return std::max(melee.castOffset.x.asFloat(), melee.castOffset.y.asFloat());
    }
    throw ArgumentOutOfRangeException("Unknown cast type", "castType",
                                      toText(static_cast<std::int32_t>(melee.castType)));
}

// Adds the rows every character has, then those of the shown character's kind of ability. The
// getters of the common rows read the item they are given, so they work for compared characters
// too.
void addRows(StatRowBuilder& rows, Handle<CharacterDataAsset> shown) {
    using Float = StatDefinition<float>;
    const auto hidden = [](const float&) { return true; };
    // Shortens a definition to what differs between the float rows; the least value is 0 for all
    // of them. With bar set, hideBar stays an empty function, otherwise it is one that says to
    // hide. A row added without a filter gets an empty one.
    const auto add = [&](std::string title, std::function<float(const StatsItem&)> base,
                         std::function<float(const StatsItem&, const float&, const Technologies&)> withTechs,
                         std::string units, bool bar,
                         std::function<bool(const float&, const float&, const Technologies&)> filter = nullptr) {
        rows.setupCharacterEntry<float>(shown, Float{.toFloat = identity,
                                                     .title = fixedTitle<float>(std::move(title)),
                                                     .getValue = std::move(base),
                                                     .getValueWithTechs = std::move(withTechs),
                                                     .units = std::move(units),
                                                     .minValue = some(0.f),
                                                     .hideBar = bar ? std::function<bool(const float&)>() : hidden,
                                                     .filter = std::move(filter)});
    };
    // The getters below copy this lambda through [=], so they hold no reference to this function's
    // locals.
    const auto data = [](const StatsItem& item) -> const detrix::CharacterData& {
        return characterOf(item).Settings();
    };
    // For values that technologies leave alone.
    const auto unchanged = [](const StatsItem&, const float& b, const Technologies&) { return b; };

    add(
        "Starting health", [=](const StatsItem& i) { return static_cast<float>(data(i).health._max); },
        [=](const StatsItem& i, const float&, const Technologies& t) {
            return static_cast<float>(data(i).health.max(t));
        },
        "", true);
    // Base health plus the overheal allowance, so 100 and 25 give 125; maxOver works out the same
    // limit with technologies.
    add(
        "Max health",
        [=](const StatsItem& i) { return static_cast<float>(data(i).health._max + data(i).health._overheal); },
        [=](const StatsItem& i, const float&, const Technologies& t) {
            return static_cast<float>(data(i).health.maxOver(t));
        },
        "", true, [](const float& b, const float&, const Technologies&) { return b > 0; });
    add(
        "Starting armor", [=](const StatsItem& i) { return static_cast<float>(data(i).armor._starting); }, unchanged,
        "", true);
    add(
        "Max armor", [=](const StatsItem& i) { return static_cast<float>(data(i).armor._max); },
        [=](const StatsItem& i, const float&, const Technologies& t) {
            return static_cast<float>(data(i).armor.max(t));
        },
        "", true, [](const float& b, const float&, const Technologies&) { return notZero(b); });
    // The multiplier is shown times 40, so 1.5 reads 60. The row for movement speed with an
    // ability uses the same factor, which keeps the two comparable.
    add(
        "Movement speed", [=](const StatsItem& i) { return data(i).speedMultiplier.asFloat() * 40; },
        [](const StatsItem&, const float& b, const Technologies& t) { return b * t.moveSpeedMultiplier.asFloat(); }, "",
        true);
    // Takes the multiplier for melee damage, where multiplyByTypeTech would take the ranged one.
    add(
        "Melee damage", [=](const StatsItem& i) { return meleeDamage(data(i).meleeWeapon); },
        [](const StatsItem&, const float& b, const Technologies& t) {
            return b * t.damageMultiplier(detrix::DamageSourceRefCharacterType::Melee).asFloat();
        },
        "", true);
    // A percentage of the weapon's own reload time, not a time: a multiplier of 0.8 reads 80%, and
    // lower is faster.
    add(
        "Reload time", [=](const StatsItem& i) { return data(i).weaponReloadSpeedMultiplier.asFloat() * 100; },
        [](const StatsItem&, const float& b, const Technologies& t) { return b * t.reloadSpeedMultiplier.asFloat(); },
        "%", false);
    // The filter drops abilities whose base duration is 0.2 s or less, even if technologies
    // lengthen them.
    add(
        "Ability duration", [](const StatsItem& i) { return seconds(abilityOf(characterOf(i))._duration); },
        [](const StatsItem& i, const float&, const Technologies& t) {
            return seconds(abilityOf(characterOf(i)).duration(t));
        },
        " s", false, [](const float& b, const float&, const Technologies&) { return b > 0.2f; });
    add(
        "Ability cooldown", [](const StatsItem& i) { return seconds(abilityOf(characterOf(i))._cooldown); },
        [](const StatsItem& i, const float&, const Technologies& t) {
            return seconds(abilityOf(characterOf(i)).cooldown(t));
        },
        " s", false);

    // The ability rows count the shown character's ability for every item, so only its value shows.
    const detrix::CharacterAbility& a = abilityOf(*shown);
    const auto fixed = [](float value) { return [value](const StatsItem&) { return value; }; };
    // Takes a pointer to a member of Technologies, so a row names its multiplier once and the
    // value is read from whichever technologies are passed in later.
    const auto times = [](FP Technologies::*multiplier) {
        return [multiplier](const StatsItem&, const float& b, const Technologies& t) {
            return b * (t.*multiplier).asFloat();
        };
    };
    const auto range = [&](float r, FP Technologies::*m) { add("Ability range", fixed(r), times(m), "", false); };
    // At most one branch runs, the first whose type matches. An ability of a type not listed adds
    // no rows beyond the common ones.
    if (const auto* ghost = dynamic_cast<const detrix::CharacterAbilityGhost*>(&a)) {
        range(ghost->range.asFloat(), &Technologies::ghostAbilityRangeMultiplier);
        add("Ability healing", fixed(perSecond(ghost->healEveryXFrames, FP(ghost->healAmountNormal))),
            times(&Technologies::ghostPassiveHealingMultiplier), " / s", false);
        add(
            "Souls harvesting damage", fixed(meleeDamage(ghost->ghostMeleeWeapon)),
            [](const StatsItem&, const float& b, const Technologies& t) {
                return b * t.damageMultiplier(detrix::DamageSourceRefCharacterType::Melee).asFloat();
            },
            "", false);
        add("Souls harvesting range", fixed(meleeCastTypeRange(*ghost->ghostMeleeWeapon)),
            times(&Technologies::ghostMeleeRangeMultiplier), "", false);
        // The base is 0 because the healing comes from technologies alone. The second getter
        // therefore returns the value itself, as a multiplier would leave it at 0; 0.1 reads 10%.
        add(
            "Ability heals % of max health", fixed(0),
            [](const StatsItem&, const float&, const Technologies& t) {
                return t.ghostHealPercentOfOwnHealthOnAbilityActivate.asFloat() * 100;
            },
            "%", false);
    } else if (const auto* ice = dynamic_cast<const detrix::CharacterAbilityIceBlock*>(&a)) {
        range(static_cast<float>(ice->freezeEnemiesRange.to.asFloat()),
              &Technologies::iceBlockExplosionRangeMultiplier);
        // Armor gained per second, by whole steps: 2 every 20 frames gives 6 / s.
        add("Ability armoring", fixed(perSecond(ice->addArmorEveryXFrames, ice->armorIncreaseRate)),
            times(&Technologies::abilityArmoringMultiplier), " / s", false);
        add("Ice block health", fixed(ice->health.asFloat()), unchanged, "", false);
        add("Damage absorbed by ice", fixed(FP(ice->damageAbsorbedByIceBlock).asFloat() * 100), unchanged, "%", false);
    } else if (const auto* faster = dynamic_cast<const detrix::CharacterAbilityMoveFaster*>(&a)) {
        // Combines the item's own speed with the shown ability's boost: a speed of 1 with a boost
        // of 1.5 gives 60, on the scale of the movement speed row.
        const float boost = faster->speedMultiplier.asFloat();
        add(
            "Movement speed with ability",
            [=](const StatsItem& i) { return data(i).speedMultiplier.asFloat() * boost * 40; },
            times(&Technologies::moveSpeedMultiplier), "", false);
    } else if (const auto* push = dynamic_cast<const detrix::CharacterAbilityPushAway*>(&a)) {
        // Range and damage over time both grow with the same strength multiplier, so one
        // technology raises both rows.
        range(push->range.asFloat(), &Technologies::characterAbilityStrengthMultiplier);
        add("Ability damage over time", fixed(push->damageOverTime.damagePerSecond.asFloat()),
            times(&Technologies::characterAbilityStrengthMultiplier), " / s", false);
    } else if (const auto* jump = dynamic_cast<const detrix::CharacterAbilityRocketJump*>(&a)) {
        add("Speed when using jetpack", fixed(jump->speed.asFloat() * 4),
            times(&Technologies::characterAbilityStrengthMultiplier), "", false);
    } else if (const auto* bodies = dynamic_cast<const detrix::CharacterAbilityShootGameBody*>(&a)) {
        // The reference is followed without a check, so the ability must name a body.
        const detrix::GameBodyReference& body = *bodies->body;
        add("Max turrets", fixed(static_cast<float>(bodies->maxBodies)), unchanged, "", false);
        add("Turret health", fixed(static_cast<float>(body.bodyData.maxHP)),
            times(&Technologies::turretMaxHealthMultiplier), "", false);
        // A body need not be a turret; without one, only the count and health rows are added.
        if (body.maybeTurret) {
            // The turret refers to its weapon's data, and the reload and damage helpers need the
            // asset behind it. A missing asset stops the building of the rows with an exception.
            const auto turretWeapon = game::GetKestrumAsset(body.maybeTurret.get().kestrum.weapon);
            if (!turretWeapon) fail<InvalidOperationException>("The turret's weapon has no asset.");
            add("Turret reload time", fixed(WeaponStats::reloadSeconds(turretWeapon->Settings())),
                times(&Technologies::turretReloadSpeedMultiplier), " s", false);
            // Worked out once, here, with the turret weapon's own technologies choosing the
            // attack, and then copied into the getter.
            const ValueWithDamageType turretDamage =
                WeaponStats::calcWeaponDamage(rows, turretWeapon, true, some(turretWeapon->Settings().projectiles.to));
            // Goes to the builder directly because add handles floats only, and the damage type is
            // needed to pick the technology multiplier.
            rows.setupCharacterEntry<ValueWithDamageType>(
                shown, {.toFloat = valueOf,
                        .title = fixedTitle<ValueWithDamageType>("Turret damage"),
                        .getValue = [turretDamage](const StatsItem&) { return turretDamage; },
                        .getValueWithTechs =
                            [](const StatsItem&, const ValueWithDamageType& b, const Technologies& t) {
                                // Both multipliers apply in turn: 10 damage with 1.2 for its type
                                // and 1.5 for turrets gives 18.
                                return b.multiplyByTypeTech(t).multiply(t.turretProjectileDamageMultiplier.asFloat());
                            },
                        .units = "",
                        .minValue = some(ValueWithDamageType::zero()),
                        .hideBar = [](const ValueWithDamageType&) { return true; },
                        .filter = nullptr});
        }
    } else if (const auto* teleport = dynamic_cast<const detrix::CharacterAbilityTeleport*>(&a)) {
        range(teleport->range.asFloat(), &Technologies::teleportDistanceMultiplier);
        add(
            "Ability melee damage", fixed(meleeDamage(teleport->_meleeWeapon)),
            [](const StatsItem&, const float& b, const Technologies& t) {
                return b * t.damageMultiplier(detrix::DamageSourceRefCharacterType::Melee).asFloat();
            },
            "", false);
        add(
            "Reduce cooldown on kill", fixed(FP(teleport->reduceCooldownOnKill).asFloat() * 100),
            [](const StatsItem&, const float& b, const Technologies& t) {
                // Added as percentage points, not multiplied: a base of 0.3 and a technology worth
                // 0.2 give 50%. A character with a base of 0 thus still gains from the technology.
                return b + t.reduceCooldownOnKill.asFloat() * 100;
            },
            "%", false);
        // The limit is optional, and an ability without one adds no row. A limit of 0.4 reads 40%.
        if (teleport->requiresTargetHpUnder) {
            add("Enemy health lower than", fixed(FP(teleport->requiresTargetHpUnder.get()).asFloat() * 100), unchanged,
                "%", false);
        }
    }
}

} // namespace CharacterStats

} // namespace menus
