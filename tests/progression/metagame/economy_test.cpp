/*
 * Progression values are read from small JSON snippets or built by hand, and their arithmetic,
 * parsing and text forms are checked. The helpers of parsed.h drive the JSON cases: parsed for
 * input that must be read, tryParsed and parseError for input that must be refused. Where a
 * calculation falls back instead of failing, the test takes the logged error and checks its text.
 * The last test works on the shared GameSettings instance, so it reads each default before it
 * writes to that setting.
 */
#include "core/binary/serialized_rw.h"
#include "progression/metagame/at_least_one.h"
#include "progression/metagame/client_identity.h"
#include "progression/metagame/economy/chest_rewards.h"
#include "progression/metagame/economy/counters.h"
#include "progression/metagame/economy/depends_on_vip.h"
#include "progression/metagame/economy/level_rewards.h"
#include "progression/metagame/economy/same8.h"
#include "progression/metagame/economy/shop_offers.h"
#include "progression/metagame/economy/special_offer.h"
#include "progression/metagame/game_settings.h"
#include "progression/metagame/ids.h"
#include "progression/metagame/tutorials.h"
#include "progression/support/parsed.h"
#include "toolkit/prefs/pref_val_storage.h"
#include "toolkit/support/toolkit_test.h"

namespace game {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using Economy = ToolkitTest;

// The quotes are part of the text, so that it can be spliced into JSON as a finished string. A
// comparison with a plain guid has to add them.
const std::string guid = R"("0a000000-0000-0000-0000-000000000001")";

// Arguments stand in the order of the result: xp gathered inside the level, cost of the next
// level, level reached.
XpAndLevel at(std::uint32_t xp, std::uint32_t cost, std::uint32_t level) { return {{xp}, {cost}, Level(level)}; }

TEST_F(Economy, LevelsFollowTheCurveOfTheCredit) {
    // The first level costs 100, which leaves 199 of the 299. The second costs 200, one more than
    // is left, so the level stays 1.
    EXPECT_EQ(LevelFormula{}.apply({299}), at(199, 200, 1));
    // Listed costs are spent first: 50 + 80 uses up the 130 exactly and gives level 2. The step
    // after the list costs 100, as the very first step does without a list.
    EXPECT_EQ((LevelFormula{{50, 80}}.apply({130})), at(0, 100, 2));
    EXPECT_EQ(at(3, 4, 0).xpLeftToNextLevel(), XP{1});
    // The subtraction is unsigned: 4 - 10 is -6, which becomes 4294967296 - 6 = 4294967290.
    // Callers must keep xp at or below the cost.
    EXPECT_EQ(at(10, 4, 0).xpLeftToNextLevel(), XP{4294967290u}) << "past the next level it wraps";

    // With no listed costs and a zero there is no usable curve. The formula then logs an error and
    // leaves the whole xp at level 0 with a cost of 999.
    EXPECT_EQ((LevelFormula{{}, 0}.apply({7})), at(7, 999, 0));
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("Invalid level formula")));
}

// The stage selector steps forward only up to the stage that the player has reached, and back no further than the
// first.
TEST_F(Economy, ACampaignStageStepsWithinItsEnds) {
    // The fourth row starts beyond the reached stage: stepping forward pulls 5 back to 3, while
    // stepping back only subtracts one and gives 4. The last row shows that zero neither advances
    // past a reached stage of zero nor wraps below it.
    const struct {
        std::uint32_t stage, reached, next, previous;
    } cases[] = {{0, 3, 1, 0}, {2, 3, 3, 1}, {3, 3, 3, 2}, {5, 3, 3, 4}, {0, 0, 0, 0}};
    for (const auto& [stage, reached, next, previous] : cases) {
        EXPECT_EQ(CampaignStage{stage}.addOne(reached).s, next) << stage << " of " << reached;
        EXPECT_EQ(CampaignStage{stage}.subOne().s, previous) << stage;
    }
}

TEST_F(Economy, LevelRewardsAreReadByType) {
    // The reward is a nested object whose own type key picks the variant. The id is signed, as the
    // -2 shows.
    const auto reward =
        parsed(LevelReward::parser(), R"({"level": 3, "id": -2, "reward": {"type": "Doublers", "amount": 2}})");
    EXPECT_EQ(toText(reward), "LevelReward(level: Level(3), id: -2, reward: Doublers(amount: 2))");
    EXPECT_THAT(parseError(LevelRewardType::parser(), R"({"type": "Chest"})"), HasSubstr("unknown value"));
    // These five types carry an amount, and their printed name equals the JSON type. A renamed
    // variant would therefore fail here.
    for (const char* type : {"SoftCurrency", "ResearchTokens", "SkinTokens", "HardCurrency", "Doublers"}) {
        // Doubled braces are literal braces to format, so only {0} is replaced by the type.
        EXPECT_EQ(toText(parsed(LevelRewardType::parser(), format(R"({{"type": "{0}", "amount": 4}})", type))),
                  format("{0}(amount: 4)", type));
    }
    // These two name a thing by its guid instead of carrying an amount. Only the start of the text
    // is compared, which leaves the printed form of the guid open.
    for (const char* type : {"Character", "StarterWeapon"}) {
        EXPECT_THAT(toText(parsed(LevelRewardType::parser(),
                                  format(R"({{"type": "{0}", "id": "0a000000-0000-0000-0000-000000000001"}})", type))),
                    testing::StartsWith(format("{0}(", type)));
    }

    const auto& tokens = ResearchTokensPerLevelUp::parser();
    // 3 * 1.5 + 2 is 6.5, and the fraction is dropped to give 6.
    EXPECT_EQ(parsed(tokens, R"({"multiplier": "1.5", "addition": 2})").calculate(3), 6u);
    // 3 * -9 + 2 is -25. The result is unsigned, so it is held at 0 instead of wrapping to a huge
    // token count.
    EXPECT_EQ(parsed(tokens, R"({"multiplier": "-9", "addition": 2})").calculate(3), 0u);
    // The multiplier has to be written as a string; the same number without quotes is refused.
    EXPECT_TRUE(tryParsed(tokens, R"({"multiplier": 1.5, "addition": 2})").isLeft());
}

TEST_F(Economy, TheWheelHasExactlyEightRewards) {
    const auto wheel = Same8<WofReward>::parser(WofReward::parser());
    // The list is left open on purpose: closing it at once gives seven items, and one more item
    // before the bracket gives the valid eight.
    std::string seven = R"([{"type": "doubler", "amount": 3})";
    for (int i = 1; i < 7; ++i) seven += R"(, {"type": "skin-token", "amount": 1})";

    EXPECT_THAT(parseError(wheel, seven + "]"), HasSubstr("Expected a list of 8 items, had 7!"));
    const auto rewards = parsed(wheel, seven + R"(, {"type": "research-token", "amount": 9}])");
    // Positions are zero-based, so 7 is the eighth reward and 8 is already out of range. The index
    // is checked when it is parsed, before any lookup.
    const auto last = parsed(Same8<>::Index_::parser(), "7");
    // Merging the first slot with the last one proves both ends of the list: 3 doublers come from
    // position 0 and 9 research tokens from position 7.
    EXPECT_EQ(rewards._0.toRewards().merge(rewards[last].toRewards()), (Rewards{.doublers = 3, .researchTokens = 9}));
    EXPECT_TRUE(tryParsed(Same8<>::Index_::parser(), "8").isLeft());
}

// A slot of the wheel gives its amount of its own kind and nothing else, no gems above all.
TEST_F(Economy, AWheelPrizeGivesItsAmountOfItsOwnKind) {
    const std::pair<const char*, Rewards> cases[] = {
        {R"({"type": "soft-currency", "amount": 250})", {.softCurrency = 250}},
        {R"({"type": "research-token", "amount": 4})", {.researchTokens = 4}},
        {R"({"type": "doubler", "amount": 3})", {.doublers = 3}},
        {R"({"type": "skin-token", "amount": 2})", {.skinTokens = 2}},
    };
    // Whole Rewards are compared, so an amount that also landed in a second field would fail.
    for (const auto& [json, expected] : cases)
        EXPECT_EQ(parsed(WofReward::parser(), json).toRewards(), expected) << json;
}

TEST_F(Economy, ChestKeysDependOnVipAndStopAtZero) {
    const auto keys = parsed(ChestKeys::vipParser(), R"({"default": 5, "vip1": 7, "vip2": 9})");
    // VIP level 2 has 9 keys and level 0 falls under the default of 5, hence the difference of 4.
    EXPECT_EQ(keys[parsed(VipLevel_::parser(), "2")] - keys[VipLevel::_0], ChestKeys{4});
    EXPECT_TRUE(tryParsed(VipLevel_::parser(), "3").isLeft());

    // 5 - 7 would go below zero. The subtraction returns 0 and reports both operands in the log,
    // so a caller gets a usable count but the mistake stays visible.
    EXPECT_EQ(keys.noVip - keys.vip1, ChestKeys{0});
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("Tried ChestKeys(keys: 5) - ChestKeys(keys: 7), returning 0!")));
}

TEST_F(Economy, ShopOffersCarryTheirOwnCurrency) {
    // A null entry keeps its place in the array as an empty slot, so the positions of the later
    // offers don't shift.
    const auto slots = parsed(ConcreteShopOffer::arrayParser(),
                              R"([null, {"type": "weapon", "discount": 300, "cost": 50, "weapon": )" + guid + "}]");
    EXPECT_TRUE(slots[0].isNone());
    // The discount keeps only its low eight bits: 300 - 256 = 44.
    EXPECT_EQ(slots[1].get().discount().percentage, 44);
    // Every kind of price needs its own handler. The two other currencies answer 0, so the 50
    // expected below can only come from the soft one.
    const auto softCost = match(
        slots[1].get().price(), [](UnlockCostHard) { return 0u; }, [](UnlockCostSkinTokens) { return 0u; },
        [](UnlockCostSoft soft) { return soft.softCurrency; });
    EXPECT_EQ(softCost, 50u);
    // Type names are case-sensitive: "weapon" is read above, "Weapon" is not recognized.
    EXPECT_THAT(parseError(ConcreteShopOffer::parser(), R"({"type": "Weapon", "discount": 0})"),
                HasSubstr("Could not recognize ConcreteShopOffer type 'Weapon'"));

    // Each kind of offer is read as itself, with what it gives and its price.
    const std::pair<std::string, ConcreteShopOffer> kinds[] = {
        {R"("type": "skin-part", "character": )" + guid +
             R"(, "id": "00000000-0000-0000-0000-000000000002", "cost": 5)",
         {SkinPartOffer{UpgradableGuid(QGuid(0x0a00000000000000, 1)), QGuid(0, 2), {5}, {1}}}},
        {R"("type": "character", "character": )" + guid + R"(, "cost": 5)",
         {CharacterOffer{UpgradableGuid(QGuid(0x0a00000000000000, 1)), {5}, {1}}}},
        {R"("type": "research-tokens", "tokens": 7, "cost": 5)", {ResearchTokensOffer{7, {5}, {1}}}},
        {R"("type": "skin-tokens", "tokens": 7, "cost": 5)", {SkinTokensOffer{7, {5}, {1}}}},
        {R"("type": "soft-currency", "currency": 7, "cost": 5)", {SoftCurrencyOffer{7, {5}, {1}}}},
    };
    // The fields are written without braces, so that the loop can put the same discount of 1 in
    // front of each. It is the {1} that ends each expected offer, after the price {5}.
    for (const auto& [fields, expected] : kinds) {
        EXPECT_EQ(parsed(ConcreteShopOffer::parser(), R"({"discount": 1, )" + fields + "}"), expected) << fields;
    }
}

TEST_F(Economy, APriceOfNothingIsFree) {
    const std::pair<IUnlockCostShopOffer, bool> cases[] = {
        {UnlockCostSoft{0}, true},  {UnlockCostSoft{1}, false},      {UnlockCostHard{0}, true},
        {UnlockCostHard{1}, false}, {UnlockCostSkinTokens{0}, true}, {UnlockCostSkinTokens{1}, false},
    };
    // Zero is free in each of the three currencies, and 1 is the smallest price that isn't.
    for (const auto& [price, free] : cases) EXPECT_EQ(isFree(price), free) << toText(price);
    // Adding costs wraps like any unsigned sum: 4294967295 + 2 gives 1.
    EXPECT_EQ((UnlockCostResearchTokens{UINT32_MAX} + UnlockCostResearchTokens{2}).tokens, 1u);
}

TEST_F(Economy, ASpecialOfferNeedsItsOptionalKeys) {
    // This is the tail of a variant with its closing brace but no opening one, so the tests can
    // put a character in front or leave that key out.
    const std::string rest = R"("startingWeapon": null, "doubler": 1, "softCurrency": 2, "hardCurrency": 3})";
    // An optional part must still be written as null. A key that is absent is an error, not an
    // empty value.
    EXPECT_THAT(parseError(SpecialOfferVariant::parser(), "{" + rest), HasSubstr("KEY_NOT_FOUND"));

    // Watch the braces here: the variant is opened in the literal, closed by the end of the shared
    // tail, and the final "}" closes the offer itself.
    const auto offer = parsed(SpecialOffer::optParser(),
                              R"({"id": 1, "name": "n", "expiresAt": 0, "previousPriceMultiplier": 4, "variant": )"
                              R"({"character": {"id": )" +
                                  guid + R"(, "skinParts": [)" + guid + "]}, " + rest + "}");
    EXPECT_EQ(offer.get().variant.character.get().skinParts.size(), 1u);
    EXPECT_EQ(offer.get().variant.hardCurrency, 3u);

    // Each value in its place.
    const auto weaponOffer =
        parsed(SpecialOffer::parser(), R"({"id": 1, "name": "n", "expiresAt": 60,
        "previousPriceMultiplier": 4, "variant": {"character": null, "startingWeapon": {"id": )" +
                                           guid + R"(}, "doubler": 1, "softCurrency": 2, "hardCurrency": 3}})");
    // The fields are positional, and the three amounts are 1, 2 and 3 so that two swapped ones
    // would show up.
    const SpecialOfferVariant variant{
        None, some(SpecialOfferStartingWeapon{UpgradableGuid(QGuid(0x0a00000000000000, 1))}), 1, 2, 3};
    EXPECT_EQ(toText(weaponOffer), toText(SpecialOffer{1, "n", variant, UnixTime(60), 4}));
    // Only the optional parser is asked to read null, and it gives None instead of an error.
    EXPECT_TRUE(parsed(SpecialOffer::optParser(), "null").isNone());
}

TEST_F(Economy, ATutorialNamesItsMapInLowerCase) {
    // The map is written with a capital A. Reading and printing it gives the lower-case form that
    // the guid constant has.
    const auto tutorial = parsed(TutorialDefinition::parser(), R"({"map": "0A000000-0000-0000-0000-000000000001",
        "rewards": {"softCurrency": 1, "hardCurrency": 2, "skinTokens": 3, "doublers": 4, "researchTokens": 5},
        "enemyBots": []})");
    EXPECT_EQ('"' + tutorial.map.asString() + '"', guid);
    // A copy replaces just the fields that are given. The positional order is soft, hard, skin
    // tokens, doublers, research tokens, so the 9 stands fourth.
    EXPECT_EQ(tutorial.rewards.copy({.doublers = some(9u)}), (Rewards{1, 2, 3, 9, 5}));
    EXPECT_EQ(tutorial.rewards.copy({.softCurrency = some(7u), .researchTokens = some(8u)}), (Rewards{7, 2, 3, 4, 8}));

    // The passed set is a number of bits: 33 is 32 + 1, two flags at once. TeamDeathmatch is one
    // of them and Harvest is not.
    const auto passed = parsed(TutorialsPassed_::parser(), "33");
    EXPECT_TRUE(TutorialsPassed_::isModeTutorialPassed(passed, TeamGameMode::TeamDeathmatch));
    EXPECT_FALSE(TutorialsPassed_::isModeTutorialPassed(passed, TeamGameMode::Harvest));
    // A text exists for a single flag only. A combination such as 33 has none and throws.
    EXPECT_THROW(TutorialsPassed_::str(passed), ArgumentOutOfRangeException);
}

// The tutorial-passed request names a mode's tutorial by the mode's text; the passed set holds it by its own flag.
TEST_F(Economy, EachModesTutorialHasItsOwnFlagAndName) {
    const std::tuple<TeamGameMode, TutorialsPassed, const char*> cases[] = {
        {TeamGameMode::Harvest, TutorialsPassed::Harvest, "harvest"},
        {TeamGameMode::BombingRun, TutorialsPassed::BombingRun, "bombing-run"},
        {TeamGameMode::CaptureTheFlag, TutorialsPassed::CaptureTheFlag, "capture-the-flag"},
        {TeamGameMode::Payload, TutorialsPassed::Payload, "payload"},
        {TeamGameMode::TeamDeathmatch, TutorialsPassed::TeamDeathMatch, "team-deathmatch"},
        {TeamGameMode::Conquest, TutorialsPassed::Conquest, "conquest"},
    };
    for (const auto& [mode, flag, text] : cases) {
        EXPECT_EQ(TutorialsPassed_::toTutorialsPassed(mode), flag) << text;
        EXPECT_EQ(TutorialsPassed_::str(flag), text);
    }
    // Intro belongs to none of the modes in the table, yet it has a text of its own.
    EXPECT_EQ(TutorialsPassed_::str(TutorialsPassed::Intro), "intro");
}

TEST_F(Economy, IdentitiesHaveTheServersForms) {
    // The phones are the two mobile stores; the desktop builds stand alone.
    const std::tuple<ClientPlatform, const char*, bool> platforms[] = {{ClientPlatform::googlePlay, "googlePlay", true},
                                                                       {ClientPlatform::ios, "iOS", true},
                                                                       {ClientPlatform::steam, "steam", false},
                                                                       {ClientPlatform::devel, "devel", false}};
    for (const auto& [platform, text, mobile] : platforms) {
        EXPECT_EQ(platform.asString(), text);
        EXPECT_EQ(platform.isMobile(), mobile) << text;
        // The two questions are opposites on each of these platforms, so one expected value serves
        // both.
        EXPECT_EQ(platform.isStandalone(), !mobile) << text;
    }
    EXPECT_EQ(parsed(UserId::parser(), guid).discriminator(), "BIAA");
    // There is one byte for each UTF-16 unit, and a unit outside ASCII becomes a question mark.
    // The é is one unit and the emoji is two, which makes 1 + 1 + 2 = 4 bytes.
    EXPECT_THAT(ClientMeta("aé😀").bytes(), ElementsAre('a', '?', '?', '?'));
    // Longer text is cut to 1024 characters rather than refused.
    EXPECT_EQ(ClientMeta(std::string(1500, 'x')).meta().size(), 1024u);
}

TEST_F(Economy, AFlagCountsEachHolderOnce) {
    const AtLeastOne waiting;
    // Each call hands out a separate holder, while copies of one holder, as in the loop below,
    // stand for the same one.
    const auto first = waiting.takeRef(), second = waiting.takeRef();
    // The first holder is set twice. If that counted as two, releasing both holders once would
    // leave one over and the flag would stay active at the end.
    for (const auto& holder : {first, first, second}) holder.setValue(true);
    first.setValue(false);
    EXPECT_TRUE(waiting.activated().value());
    second.setValue(false);
    EXPECT_FALSE(waiting.activated().value());
}

} // namespace
} // namespace game

namespace game {
namespace {

// A first start: every setting at its default, each kept under its own key.
TEST_F(Economy, GameSettingsStartAtTheirDefaultsUnderTheirKeys) {
    // The instance is shared by the whole process, so the values written below outlive this test's
    // use of it.
    GameSettings& settings = GameSettings::instance();
    // A key is the name under which a player's choice is stored, and it need not match the member:
    // vibrateOnMovementStart is kept under vibrateOnTurn. Changing a key would leave stored
    // choices unread.
    const std::tuple<PrefVal<bool>*, const char*, bool> flags[] = {
        {&settings.vibrateOnMovementStart, "GameSettings:vibrateOnTurn", true},
        {&settings.vibrateOnLeftStickJump, "GameSettings:vibrateOnLeftStickJump", true},
        {&settings.vibrateOnRightStickReturn, "GameSettings:vibrateOnRightStickReturn", true},
        {&settings.joystickFollowsThumb, "GameSettings:joystickFollowsThumb", true},
        {&settings._60fps, "GameSettings:60fps", false},
        {&settings.limitMouseAim, "GameSettings:limitMouseAim", false},
        {&settings.useHdParticles, "GameSettings:useHdParticles", true},
        {&settings.sustainedPerformanceMode, "GameSettings:sustainedPerformanceMode", false},
    };
    for (const auto& [flag, key, byDefault] : flags) {
        EXPECT_EQ(flag->value(), byDefault) << key;
        // Writing the opposite of the default is what makes the next check meaningful. Reading
        // under a wrong key would fall back to the default and fail.
        flag->setValue(!byDefault);
        EXPECT_EQ(PrefValStorage::player().boolean(key, byDefault).value(), !byDefault) << key;
    }
    const std::tuple<PrefVal<float>*, const char*, float> levels[] = {
        {&settings.soundLevel, "GameSettings:soundLevel", 1.f},
        {&settings.musicLevel, "GameSettings:musicLevel", 1.f},
        {&settings.inGameInterfaceScale, "GameSettings:inGameInterfaceScale", 0.75f},
    };
    for (const auto& [level, key, byDefault] : levels) {
        EXPECT_EQ(level->value(), byDefault) << key;
        // 0.5 differs from each default in the table, so a level read under the wrong key can't
        // pass by chance.
        level->setValue(0.5f);
        EXPECT_EQ(PrefValStorage::player().flt(key, byDefault).value(), 0.5f) << key;
    }
    // Here too the names differ: the member ends in Override, the stored key does not.
    EXPECT_EQ(settings.resolutionFactorIndexOverride.value(), 0u);
    settings.resolutionFactorIndexOverride.setValue(2);
    EXPECT_EQ(PrefValStorage::player().uinteger("GameSettings:resolutionFactorIndex", 0).value(), 2u);
}

} // namespace
} // namespace game
