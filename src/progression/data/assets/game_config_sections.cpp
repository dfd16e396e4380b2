/*
 * Holds the logic behind the configuration's sections: it picks templates, materials and results
 * by enum value, orders and filters weapons, and words the names of chests. The weapon lists are
 * handed out as copies, so sorting or filtering them leaves the configured order alone. Whether a
 * weapon is unlocked is asked of the caller's predicate, since the configuration holds no player
 * state.
 */
#include "progression/data/assets/game_config_sections.h"

#include <algorithm>

#include "reactive/log/log.h"
#include "sim/values/out_of_range.h"

namespace game {
namespace {

using Sections = GameConfigSections;
using Weapons = Sections::GameWeapons::Weapons;
using MatchFinished::WinStatus;

Weapons inUnlockOrder(Weapons weapons) {
    // The pair compares levels first and prices only within a level: level 2 at 500 comes before
    // level 3 at 100. The stable sort keeps the configured order for weapons equal in both.
    std::ranges::stable_sort(weapons, {}, [](const auto& weapon) {
        return std::pair(weapon->unlockLevel.level, weapon->unlockCost.softCurrency);
    });
    return weapons;
}

} // namespace

Option<Color> Sections::CharactersData::ColdEffectTintColors::calculateColor(FP meter,
                                                                             const EffectsData::ColdData& cold) const {
    if (meter <= 0) return None;
    // The share of the full meter is the position between the two colours: 25 of 100 lies a
    // quarter of the way from `meterStart` to `meterEnd`.
    return some(Color::lerp(meterStart, meterEnd, meter.asFloat() / cold.maxMeter.asFloat()));
}

const Deferred<Indicator>& Sections::Indicators::getIndicatorTemplate(IndicatorType type) const {
    switch (type) {
        case IndicatorType::HealthGained: return healthGained;
        case IndicatorType::HealthLost: return healthLost;
        case IndicatorType::ArmorGet: return armorGet;
        case IndicatorType::AmmoGet: return ammoGet;
        case IndicatorType::Headshot: return headshot;
        case IndicatorType::ConquestGainedScoreYourTeam: return conquestGainedScoreYourTeam;
        case IndicatorType::ConquestGainedScoreEnemyTeam: return conquestGainedScoreEnemyTeam;
    }
    // Reached only by a number that is none of the enumerators, as a cast can produce. A new
    // enumerator needs its own case above, or it ends here too.
    failUnknownValue("type", type);
}

Handle<Material> Sections::TeamsData::TeamData::getMaterial(TextBorder border) const {
    switch (border) {
        case TextBorder::Black: return fontMaterialBlackBorder;
        case TextBorder::White: return fontMaterialWhiteBorder;
    }
    failUnknownValue("border", border);
}

Weapons Sections::GameWeapons::allWeapons() const {
    // Joined without removing duplicates: a weapon configured in both lists appears twice.
    Weapons all = startingWeapons;
    all.insert(all.end(), normalWeapons.begin(), normalWeapons.end());
    return all;
}

Weapons Sections::GameWeapons::orderedStartingWeapons() const { return inUnlockOrder(startingWeapons); }
Weapons Sections::GameWeapons::orderedNormalWeapons() const { return inUnlockOrder(normalWeapons); }

Weapons Sections::GameWeapons::unlockedStartingWeapons(const IsUnlocked& isUnlocked) const {
    Weapons unlocked = startingWeapons;
    // Keeps the configured order, and may leave the list empty, where
    // `firstUnlockedStartingWeapon` fails instead.
    std::erase_if(unlocked, [&](const auto& weapon) { return !isUnlocked(weapon->guid); });
    return unlocked;
}

RangedWeaponDataLink Sections::GameWeapons::firstUnlockedStartingWeapon(const IsUnlocked& isUnlocked) const {
    // Goes by the configured order, not by level or price, so moving an entry in the configuration
    // can change the answer.
    for (const auto& weapon : startingWeapons) {
        if (isUnlocked(weapon->guid)) return weapon->link();
    }
    fail<InvalidOperationException>("No starting weapon is unlocked");
}

std::string Sections::Chest::singularName() const { return format("{0} {1}", name, isBox ? "Box" : "Chest"); }

std::string Sections::Chest::plural(std::int32_t count) const {
    // The count is part of the text, as in "3 Gold Boxes"; `displayName` comes here only for
    // counts above 1.
    return format("{0} {1} {2}", count, name, isBox ? "Boxes" : "Chests");
}

Option<Sections::Chest> Sections::ChestDictionary::chest(const std::string& id) const {
    auto found = byId.get(id);
    // The log entry does not replace the check: the caller still gets None and has to handle it.
    if (!found) vrk::Log::d().error(format("Chest {0} not found in Kestrum {1}!", id, "ChestDictionary"));
    return found;
}

WinStatus Sections::RewardScreenTest::MatchRewards::winStatus() const {
    switch (type) {
        case Type::Won: return WinStatus::Won;
        case Type::Draw: return WinStatus::Draw;
        case Type::Lost: return WinStatus::Lost;
    }
    failUnknownValue("type", type);
}

Option<float> Sections::RewardScreenTest::MatchRewards::multiplier(WinStatus status) const {
    if (status == WinStatus::Lost) return None;
    // Each call draws anew, so a caller that shows the multiplier and also reckons with it must
    // keep the value.
    return some((status == WinStatus::Won ? winScoreMultiplier : drawScoreMultiplier).random());
}

} // namespace game
