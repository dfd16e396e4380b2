/*
 * Picks where a bot goes next by giving characters, and items of the kinds it can value, a
 * weighted sum and keeping the highest. For one decision, calculate builds a Scoring, whose
 * members work out the bot's technologies, health, weapon and ammo shares once; pick then runs
 * through the candidates and hands their scores to consider, which holds the running best. A debug
 * callback, when set, is sent the figures along the way.
 */
#include "sim/bots/utility_ai.h"

#include "sim/data/match/technologies.h"
#include "sim/systems/damage/healing.h"

namespace detrix {
namespace {

// A plain weighted sum: a zero weight drops its term, and a negative one makes more health or
// armour count against the target.
FP score(const MoveTo::HealthFields& weights, const HealthArgs& args) {
    return args.currentHpAbsolute * weights.currentHpAbsolute + args.currentHpPercentage * weights.currentHpPercentage +
           args.currentHpPercentageOverhealth * weights.currentHpPercentageOverhealth +
           args.currentArmorAbsolute * weights.currentArmorAbsolute +
           args.currentArmorPercentage * weights.currentArmorPercentage;
}

class Scoring {
public:
    Scoring(const MoveTo& weights, const Frame& f, const Character& you, const UtilityAIDebug& debug)
        : w(weights), f(f), you(you), debug(debug) {}

    // Items go before characters, so an item beats a character of equal score. With no candidates
    // the result is a Left of EntityRef::None.
    MoveTarget pick() {
        report("{0}={1}", "currentAmmoPercentageFromStarting", ammoOfStarting);
        report("{0}={1}", "currentAmmoPercentageFromMax", ammoOfMax);
        for (const Item& item : f.GetAllItems())
            if (const Option<FP> value = scoreOf(item)) consider(item.entityRef(), value.get());
        for (const Character& character : f.GetAllCharacters()) consider(character.entityRef(), scoreOf(character));
        report("Picked ({0}): {1}", bestScore, best);
        return best;
    }

private:
    void report(std::string_view pattern, const auto& first, const auto& second) const {
        if (debug) debug(format(pattern, first, second));
    }

    void consider(EntityRef entity, FP value) {
        const MoveTarget candidate = MoveTarget::Left(entity);
        report("{0}: {1}", candidate, value);
        if (value <= bestScore) return;
        best = candidate;
        bestScore = value;
    }

    FP ammoShare(int32_t clipSize) const {
        return weapon.isStarterWeapon() ? FP(1) : shareOf(you.inventory.ranged.ammoInClip, clipSize);
    }

    // Grows with the distance, so it takes a negative weight to favour near targets.
    FP distanceScore(const MoveTo::DistanceToFields& weights, const auto& entity) const {
        return distance(you.transform2D.position, entity.transform2D.position) * weights.distanceToItem;
    }

    Option<FP> scoreOf(const Item& item) const {
        const ItemTypeData* type = item.type.asset();
        if (const auto* armor = assetCast<ItemTypeDataArmor>(type)) {
            // The total after the pickup, not the increase: 80 held plus 50 under a maximum of 100
            // gives 100.
            const FP gained = std::min<int32_t>(you.health.armor + armor->armor, you.data->armor.max(techs));
            report("{0}={1}", "wouldGetArmor", gained);
            return some(gained * w.armor.wouldGetArmor + distanceScore(w.armor.distanceTo, item) +
                        score(w.armor.healthFields, health));
        }
        if (const auto* pack = assetCast<ItemTypeDataHealth>(type)) {
            const int32_t healed =
                Healing::hpHealed(you, pack->restoredHP, pack->healsOverHealth, techs, HealType::HealthPack);
            report("{0}={1}", "wouldGetHp", healed);
            return some(healed * w.health.wouldHealHp + distanceScore(w.health.distanceTo, item) +
                        score(w.health.healthFields, health));
        }
        if (const auto* pickup = assetCast<ItemTypeDataRangedWeapon>(type))
            return some(scoreOf(item, *pickup->rangedWeapon));
        // Other kinds are left out of the choice; a score of zero could still beat negative ones.
        return None;
    }

    FP scoreOf(const Item& item, const RangedWeaponData& offered) const {
        const bool same = &offered == &weapon;
        report("{0}={1}", "isSameWeapon", same);
        const MoveTo::Weapon& weights = same ? w.sameWeapon : w.differentWeapon;
        // With a starter weapon in hand this weight is the whole score: ammo, weapon scores and
        // distance play no part.
        if (weapon.isStarterWeapon()) return weights.hasStartingWeapon;
        return ammoOfStarting * weights.currentAmmoPercentageFromStarting +
               ammoOfMax * weights.currentAmmoPercentageFromMax + weights.currentWeaponScores.get(weapon) +
               weights.targetWeaponScores.get(offered) + distanceScore(weights.distanceTo, item);
    }

    FP scoreOf(const Character& other) const {
        const MoveTo::Character& weights = you.isFriendWith(other) ? w.friendlyCharacter : w.hostileCharacter;
        // The other character's health is measured against maxima under its own technologies, not
        // the bot's.
        return weights.yourWeaponScores.get(weapon) + weights.targetWeaponScores.get(*other.inventory.ranged.weapon) +
               score(weights.yourHealthFields, health) +
               score(weights.targetHealthFields, HealthArgs::create(other, other.techs(f))) +
               distanceScore(weights.distanceTo, other);
    }

    const MoveTo& w;
    const Frame& f;
    const Character& you;
    const UtilityAIDebug& debug;
    // Members initialise in the order they are declared: health needs techs, and the ammo shares
    // need you, techs and weapon, so these lines must keep their order.
    const Technologies& techs = you.techs(f);
    const HealthArgs health = HealthArgs::create(you, techs);
    const RangedWeaponData& weapon = *you.inventory.ranged.weapon;
    const FP ammoOfStarting = ammoShare(weapon.startingClipSize(techs));
    const FP ammoOfMax = ammoShare(weapon.clipSize(techs));
    MoveTarget best = MoveTarget::Left(EntityRef::None);
    FP bestScore = FP::minValue;
};

} // namespace

HealthArgs HealthArgs::create(const Character& character, const Technologies& techs) {
    const int32_t hp = character.health.hp, armor = character.health.armor;
    // Filled by position: all five fields are FP, so reordering them in the struct would still
    // compile but pair values with the wrong weights.
    return {hp, shareOf(hp, character.maxHp(false, techs)), shareOf(hp, character.maxHp(true, techs)), armor,
            shareOf(armor, character.data->armor.max(techs))};
}

MoveTarget calculate(const MoveTo& weights, const Frame& f, const Character& you, const UtilityAIDebug& debug) {
    return Scoring(weights, f, you, debug).pick();
}

} // namespace detrix
