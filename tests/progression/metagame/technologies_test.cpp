/*
 * Technologies are read from short asset texts such as "Damage 25%" and turned into
 * TechnologyValues, the record of what they change. The tests go from one technology, its value,
 * text and refusals, to a skill tree, where values are summed, variants compete and missing guids
 * are derived. The remaining ones check the JSON ladders for cost and level, and the row weights
 * kept for the editor. Expected records start from TechnologyValues::empty and are compared whole,
 * so a change in the wrong field is noticed.
 */
#include "progression/metagame/technologies/technologies.h"

#include <gmock/gmock.h>

#include "core/fields/codecs.h"
#include "core/support/thrown.h"
#include "progression/metagame/technologies/description_template.h"
#include "progression/metagame/technologies/ladders.h"
#include "progression/support/parsed.h"

namespace game {
namespace {

using testing::HasSubstr;

// Reads one technology from its asset text, a kind followed by its value. Bad text throws an
// AssetException, which the refusal test relies on.
Technology tech(std::string_view text) { return readAsset<Technology>(AssetNode::parse(text)); }

TEST(Technology, EachKindSetsAValueOfItsOwn) {
    // The empty record counts as already seen, so a kind that changes nothing fails like one that
    // repeats another's field.
    std::vector<TechnologyValues> seen{TechnologyValues::empty};
    for (int number = 0; number <= 65; ++number) {
        // Each kind gets the same percentage, number and variant and picks what it needs. Since
        // the inputs are equal, two kinds can differ in their result only by the field they set.
        const Technology technology{TechnologyType(number), detrix::Percentage(1), 2, ThreeAType::B};
        // Number 20 is the unused kind. It has no values to give, so asking for them throws and it
        // must stay out of the list.
        if (number == 20) {
            EXPECT_THAT(THROWN(KeyNotFoundException, technology.values()), HasSubstr("Cannot find UNUSED in"));
            continue;
        }
        EXPECT_TRUE(std::ranges::count(seen, technology.values()) == 0) << toText(technology.type);
        seen.push_back(technology.values());
    }
    EXPECT_EQ(tech("MaxHealth 20").values().extraMaxHealth, 20);
}

// Kinds whose fields are easily taken for each other's.
TEST(Technology, SetsTheFieldItsKindNames) {
    using V = TechnologyValues;
    // Each of these three helpers takes a pointer to a field and returns a function that sets it
    // in its own copy of a record. The values set, 0.25, true and 3, match the ones written in the
    // table's texts.
    const auto percentage = [](detrix::Percentage V::*field) {
        return [field](V values) {
            values.*field = detrix::Percentage(0.25_fp);
            return values;
        };
    };
    const auto flag = [](bool V::*field) {
        return [field](V values) {
            values.*field = true;
            return values;
        };
    };
    const auto count = [](std::uint16_t V::*field) {
        return [field](V values) {
            values.*field = 3;
            return values;
        };
    };
    // Some kinds and fields have unlike names: HostHealing sets
    // ghostPassiveHealingMultiplierChange, and StartingAmmo sets extraAmmoOnPickUp. The kind's
    // name is what asset texts use.
    const std::pair<const char*, std::function<V(V)>> cases[] = {
        {"ReloadSpeed 25%", percentage(&V::reloadSpeedMultiplierChange)},
        {"ReloadSpeedOnCharacter 25%", percentage(&V::reloadSpeedMultiplierChangeOnCharacter)},
        {"Damage 25%", percentage(&V::damageMultiplierChange)},
        {"MeleeDamage 25%", percentage(&V::meleeDamageMultiplierChange)},
        {"RangedDamage 25%", percentage(&V::rangedDamageMultiplierChange)},
        {"Healing 25%", percentage(&V::healingMultiplierChange)},
        {"HostHealing 25%", percentage(&V::ghostPassiveHealingMultiplierChange)},
        {"Armoring 25%", percentage(&V::armoringMultiplierChange)},
        {"CharacterAbilityArmoring 25%", percentage(&V::armoringFromAbilityMultiplierChange)},
        {"LifeSteal 25%", percentage(&V::lifeSteal)},
        {"GhostMeleeLifeSteal 25%", percentage(&V::lifeStealGhostMeleeMultiplierChange)},
        {"HpOnKill 25%", percentage(&V::healPercentageOfYourHPOnKill)},
        {"GhostHealOnEnter 25%", percentage(&V::ghostHealPercentOfOwnHealthOnAbilityActivate)},
        {"ReceivedDamageReduction 25%", percentage(&V::receivedDamageMultiplierChange)},
        {"StartingAmmo 3", count(&V::extraAmmoOnPickUp)},
        {"MaxAmmo 3", count(&V::extraMaxAmmo)},
        {"MaxHealth 3", count(&V::extraMaxHealth)},
        {"OverHeal 3", count(&V::extraOverheal)},
        {"KnockbackOnSelf true", flag(&V::knockbackOnSelfEffect)},
        {"KnockbackOnTarget true", flag(&V::knockbackOnTargetEffect)},
        {"HomingEffect true", flag(&V::homingEffect)},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(tech(text).values(), expected(V::empty)) << text;
    // The variant field has a type of its own that no helper covers, so its expected record is
    // built by hand.
    auto impact = V::empty;
    impact.rangedWeaponImpact = ThreeAType::C;
    EXPECT_EQ(tech("RangedWeaponImpact C").values(), impact);
}

TEST(Technology, DescribesItsNumber) {
    // Percentages are shown whole, with halves going to the even neighbour: 12.5 becomes 12 and
    // 37.5 becomes 38. Only 1 takes the singular; 0 and -25 take the plural. A kind without a
    // number leaves the template as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"Damage 15%", "15% more shots"},   {"Damage 0.125", "12% more shots"},
        {"Damage 0.375", "38% more shots"}, {"Damage -25%", "-25% more shots"},
        {"Damage 1%", "1% more shot"},      {"MaxAmmo 1", "1 more shot"},
        {"MaxAmmo 0", "0 more shots"},      {"HomingEffect true", "%1 more %{shot|shots}"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(tech(text).description({"%1 more %{shot|shots}"}), expected);
    EXPECT_EQ(tech("HomingEffect true").editorNumberText(), "True");
    // 20 + 30 gives 50 for the same kind of technology.
    EXPECT_EQ(tech("MaxHealth 20").withAddedNumberValues(tech("MaxHealth 30")).editorNumberText(), "50");
    // A sum shows numbers only: its variant is the first.
    EXPECT_EQ(
        tech("RangedWeaponProjectile B").withAddedNumberValues(tech("RangedWeaponProjectile C")).editorNumberText(),
        "A");
}

TEST(Technology, RefusesAValueOfTheWrongKind) {
    // In turn: a percentage for a whole-number kind, a missing value, an unknown kind, the unused
    // kind, and a variant beyond C.
    for (const char* text : {"MaxHealth 5%", "MoveSpeed", "Speed 5%", "UNUSED 1", "RangedWeaponImpact D"}) {
        EXPECT_THROW(tech(text), AssetException) << text;
    }
}

TEST(SkillTree, SumsItsDefaultsAndKeepsWrittenGuids) {
    // A row lists three slots, and a final false turns off its additive flag. A slot is either a
    // plain text or a mapping with an effect and a guid of its own.
    auto tree = readAsset<data::Technologies>(AssetNode::parse(R"(
- [MoveSpeed 25%, Damage 1%, {effect: Damage 2%, guid: 00000000-0000-0000-0000-000000000007}]
- [RangedWeaponProjectile B, Damage 1%, Damage 1%, false]
- [MoveSpeed 50%, Damage 1%, Damage 1%]
- [RangedWeaponProjectile A, Damage 1%, Damage 1%]
)"));
    // Has to run before the guids are checked: only one slot has a written guid, and the others
    // are named from the owner given here.
    tree.deriveMissingGuids("owner");

    // The expected values come from the first slot of each row. Rows 0 and 2 add 0.25 + 0.5 =
    // 0.75, and B from row 1 holds against the A of row 3.
    const auto values = tree.defaultTechs().values();
    EXPECT_EQ(values.moveSpeedMultiplierChange.percentage, 0.75_fp);
    EXPECT_EQ(values.rangedWeaponProjectile, ThreeAType::B);
    EXPECT_TRUE(tree.levels[0].canBeAdditive) << "a row is additive unless it says otherwise";
    EXPECT_FALSE(tree.levels[1].canBeAdditive);
    EXPECT_EQ(tree.levels[0][TechRow::_2].guid, QGuid(0, 7));
    // Two of the row's three guids differ from the written one and pass the predicate, yet the
    // count is 1. It is therefore not simply the number of passing slots.
    EXPECT_EQ(tree.levels[0].unlockedCount([](QGuid guid) { return guid != QGuid(0, 7); }), 1u);
    // A derived guid follows the slot's place in the tree, the places of written guids counted too, so that a guid
    // written into one slot changes no other's.
    for (const auto& [level, row, place] : {std::tuple{0, TechRow::_0, 0},
                                            {0, TechRow::_1, 1},
                                            {1, TechRow::_0, 3},
                                            {1, TechRow::_2, 5},
                                            {3, TechRow::_2, 11}}) {
        // The place is level * 3 + row, so level 3, slot 2 gives 3 * 3 + 2 = 11. Row 1 starts at 3
        // because the written guid still takes up place 2.
        EXPECT_EQ(tree.levels[level][row].guid, QGuid::fromName(format("owner/technologies/{0}", place))) << place;
    }
}

// Amounts add up whatever the order; of two variants other than A, the one chosen later wins.
TEST(SkillTree, ALaterVariantWinsOverAnEarlierOne) {
    const struct {
        std::vector<const char*> chosen;
        ThreeAType projectile;
    } cases[] = {{{"RangedWeaponProjectile B", "RangedWeaponProjectile A"}, ThreeAType::B},
                 {{"RangedWeaponProjectile B", "RangedWeaponProjectile C"}, ThreeAType::C},
                 {{"RangedWeaponProjectile C", "RangedWeaponProjectile B"}, ThreeAType::B},
                 {{"RangedWeaponProjectile A", "RangedWeaponProjectile C"}, ThreeAType::C}};
    for (const auto& [chosen, projectile] : cases) {
        TechnologiesSelected selected;
        for (const char* text : chosen) selected.technologies.push_back(tech(text));
        // The two speeds are appended after the variants, so each case also checks that 0.25 + 0.5
        // is summed beside a contested variant.
        selected.technologies.push_back(tech("MoveSpeed 25%"));
        selected.technologies.push_back(tech("MoveSpeed 50%"));
        const auto values = selected.values();
        EXPECT_EQ(values.rangedWeaponProjectile, projectile) << chosen[0] << ", then " << chosen[1];
        EXPECT_EQ(values.moveSpeedMultiplierChange.percentage, 0.75_fp);
    }
    EXPECT_EQ(TechnologiesSelected{}.values(), TechnologyValues::empty);
}

TEST(TechnologyLadders, EndInTheirLastStep) {
    const auto costs = parsed(TechnologyCostLadder::parser(), "[10, 20, 40]");
    // Steps count from zero. A count past the end, even the largest one, gets the last step's 40
    // instead of running off the list.
    EXPECT_EQ(costs.costFor({0}).tokens, 10u);
    EXPECT_EQ(costs.costFor({UINT32_MAX}).tokens, 40u);
    // With a single step, that step answers for later counts as well.
    EXPECT_EQ(parsed(TechnologyLevelLadder::parser(), "[3]").levelFor({5}), Level(3));
    // An empty ladder has no last step to fall back on, so it is refused when it is read.
    EXPECT_TRUE(tryParsed(TechnologyLevelLadder::parser(), "[]").isLeft());
}

} // namespace
} // namespace game

namespace game {
namespace {

using Weights = data::Technologies::EditorTools::WeightMultipliers;

TEST(SkillTree, KeepsTheEditorsDistributionBesideItsRows) {
    // The longer way to write a tree: a mapping with the rows under levels, next to the editor's
    // data. A bare list of rows, as in the earlier test, is also accepted.
    auto tree = readAsset<data::Technologies>(AssetNode::parse(R"(
levels: [[MoveSpeed 25%, Damage 1%, Damage 2%]]
editor__distribution:
  Damage:
    _weightMultipliers: {_floorFormula: Pow, _floorParam: 2, _multiplier: 3}
    _distributions: [{floorIndexes: [1, 4], amountToDistribute: 0.5}]
)"));
    EXPECT_EQ(tree.levels.size(), 1u);
    const auto& damage = tree.editor__distribution.at(TechnologyType::Damage);
    EXPECT_EQ(damage.weightMultipliers().multiplier(), 3);
    // The row counts from one in the formula: (2 + 1) to the power 2 is 9. The multiplier of 3 is
    // not part of this weight, or it would be 27.
    EXPECT_EQ(damage.weightMultipliers().floorWeight(2), 9);
    EXPECT_EQ(damage.distributions().at(0).floorIndexes(), URange(1, 4));
    EXPECT_EQ(damage.distributions().at(0).amountToDistribute(), 0.5f);
    EXPECT_THROW(readAsset<data::Technologies>(AssetNode::parse("{rows: []}")), AssetException);
    // A tree without rows is valid and has no default technologies.
    EXPECT_TRUE(readAsset<data::Technologies>(AssetNode::parse("[]")).defaultTechs().technologies.empty());
}

TEST(SkillTree, WeighsItsRowsByTheChosenFormula) {
    // Sets one formula and its parameter, and gives the curve a straight line from (0, 0) to (10,
    // 20), which doubles its input.
    const auto weight = [](Weights::FloorFormula formula, float param, std::int32_t row) {
        Weights weights;
        weights._floorFormula = formula;
        weights._floorParam = param;
        weights._floorParamCurve = AnimationCurve::linear(0, 0, 10, 20);
        return weights.floorWeight(row);
    };
    using enum Weights::FloorFormula;
    // The formulas work on row + 1, so the first row counts as 1, and these three give 1 there
    // whatever the power.
    for (const auto formula : {Linear, Pow, InvPow}) EXPECT_EQ(weight(formula, 3, 0), 1);
    // A logarithm of 1 is 0, so the first row has no weight under Log.
    EXPECT_EQ(weight(Log, 3, 0), 0);
    // The parameter is the base: log2(3 + 1) = 2.
    EXPECT_EQ(weight(Log, 2, 3), 2);
    EXPECT_EQ(weight(Pow, 2, 2), 9);
    // The parameter is the root: the square root of 3 + 1 is 2.
    EXPECT_EQ(weight(InvPow, 2, 3), 2);
    // Base and argument change places here: the row gives the base 1 + 1 and the parameter is the
    // argument, so log2(4) = 2.
    EXPECT_EQ(weight(LogInv, 4, 1), 2);
    // The curve is read at 4 + 1 = 5 and doubles it to 10.
    EXPECT_EQ(weight(Curve, 1, 4), 10);
    EXPECT_THROW(weight(static_cast<Weights::FloorFormula>(6), 1, 0), ArgumentOutOfRangeException);
    // A floor too large for a signed number is held at the largest int instead of turning
    // negative.
    EXPECT_EQ(TechFloor{4294967295u}.asInt(), 2147483647);
}

} // namespace
} // namespace game
