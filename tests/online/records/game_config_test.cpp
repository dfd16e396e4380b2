/*
 * Reads the server's game configuration and pins what the client looks up in it or derives from
 * it. Whole configurations go from the shared login reply through Config::parseJson to
 * ServerGameConfig::read, while single tables are parsed from short JSON texts. Malformed input is
 * refused by the parser, an enum value out of range mostly throws, and some lookups log an error
 * and give a fallback, which takeErrors then collects. Many expected numbers, such as prices and
 * caps, come from the login reply, so a change there has to be followed here.
 */
#include "online/records/config/server_game_config.h"
#include "online/records/login_reply.h"
#include "online/support/online_test.h"
#include "progression/support/parsed.h"

namespace online {
namespace {

using game::parsed;
using game::parseError;
using game::tryParsed;
using testing::ElementsAre;
using testing::HasSubstr;

using GameConfigTest = OnlineTest;

// Unwraps the thresholds to plain numbers, in their order, so that ElementsAre can compare them.
std::vector<std::uint32_t> scores(const ImmutableArray<MatchScore>& levels) {
    std::vector<std::uint32_t> out;
    for (const auto& level : levels) out.push_back(level.score);
    return out;
}

// Bounds are inclusive and the first row that holds the value wins: 450 lies in both 0 to 500 and
// 400 to 900 and gets rank 0. Above the last row the last rank is given, and below the first row
// or in a gap rank 0; the range is then the value alone, as 2500 to 2500. A negative value gets
// the first row, as 0 would.
TEST_F(GameConfigTest, TheRankTableGivesTheFirstHolderOrAnEnd) {
    struct Case {
        const char* table;
        std::int32_t mmr;
        std::uint32_t rank;
        URange range;
    };
    const char* three = "[[0, 999], [1000, 1499], [1500, 1999]]";
    const Case cases[] = {
        {three, 1000, 1, {1000, 1499}},
        {three, 999, 0, {0, 999}},
        {three, 1999, 2, {1500, 1999}},
        {three, 2500, 2, {2500, 2500}},
        {three, -5, 0, {0, 999}},
        {"[[100, 199], [300, 399]]", 250, 0, {250, 250}},
        {"[[100, 199], [300, 399]]", 50, 0, {50, 50}},
        {"[[0, 500], [400, 900]]", 450, 0, {0, 500}},
    };
    for (const Case& c : cases) {
        const auto [rank, range] = parsed(MMRRankTable::parser(), c.table).getIndexAndRange(MMR{c.mmr});
        EXPECT_EQ(rank, c.rank) << c.table << " " << c.mmr;
        EXPECT_EQ(range, c.range) << c.table << " " << c.mmr;
    }
    // With no rows there is no rank to find, so the answer is 0 and an error is logged.
    EXPECT_EQ(MMRRankTable{}.getIndex(MMR{1234}), 0u);
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("invalid MMR: 1234")));
    // A row is exactly a lower and an upper bound, so a third number is refused.
    EXPECT_THAT(parseError(MMRRankTable::parser(), "[[0, 1, 2]]"), HasSubstr("expected list of 2"));
}

// emitOn is a set of bits: 1 allows sending when shouldEmit is asked with true, 2 when it is asked
// with false. So 3, being 1 and 2 together, allows both and 0 neither.
TEST_F(GameConfigTest, AnalyticsEventsAreSentByTheirFlags) {
    const auto eventWith = [](int emitOn) {
        return parsed(ServerGameConfig::AnalyticsEvent::parser(),
                      format(R"({{"int": {{"a": 1}}, "double": {{"d": 2}}, "string": {{}}, "bool": {{"b": false}},
                                 "name": "n", "emitOn": {0}}})",
                             emitOn));
    };
    const std::pair<int, std::pair<bool, bool>> cases[] = {
        {1, {true, false}}, {2, {false, true}}, {3, {true, true}}, {0, {false, false}}};
    for (const auto& [emitOn, sends] : cases) {
        EXPECT_EQ(eventWith(emitOn).shouldEmit(true), sends.first) << emitOn;
        EXPECT_EQ(eventWith(emitOn).shouldEmit(false), sends.second) << emitOn;
    }
    const auto event = eventWith(3).evt;
    EXPECT_EQ(event.name, "n");
    EXPECT_EQ(*event.doubleParams.map->find("d"), 2.0);
    EXPECT_EQ(*event.intParams.map->find("a"), 1);
}

TEST_F(GameConfigTest, VipAndTokenExchangeLookUpByLevelAndKind) {
    const auto config = Config::parseJson(fixtures::loginReply()).rightOrThrow();
    const ServerGameConfig game = ServerGameConfig::read(config);
    // Having no VIP is a valid level without a definition, hence None; a value outside the enum
    // throws instead.
    EXPECT_TRUE(game.vip(VipLevel::_0).isNone());
    EXPECT_EQ(game.vip(VipLevel::_1).get().description, "Gold");
    EXPECT_EQ(game.vip(VipLevel::_2).get().description, "Platinum");
    EXPECT_THROW((void)game.vip(static_cast<VipLevel>(3)), ArgumentOutOfRangeException);

    EXPECT_EQ(game.tokenExchange.ratio(UpgradableType::Character, UpgradableType::StartingWeapon, VipLevel::_2), 11u);
    EXPECT_EQ(game.tokenExchange.ratio(UpgradableType::Weapon, UpgradableType::Character, VipLevel::_0), 3u);
    EXPECT_EQ(game.tokenExchange.ratio(UpgradableType::StartingWeapon, UpgradableType::Weapon, VipLevel::_1), 4u);
    // The lookup has two stages, first by a kind and VIP level and then by the other kind, and an
    // unknown kind throws in either.
    EXPECT_THROW((void)game.tokenExchange.get(static_cast<UpgradableType>(7), VipLevel::_0),
                 ArgumentOutOfRangeException);
    EXPECT_THROW((void)game.tokenExchange.fromWeapon.noVip.get(static_cast<UpgradableType>(7)),
                 ArgumentOutOfRangeException);

    EXPECT_EQ(game.vipState.expiresAt, some(UnixTime(1800000000)));
    // The plain parser needs a state, and only the optional one reads null as None.
    EXPECT_TRUE(tryParsed(VipState::parser(), "null").isLeft());
    EXPECT_TRUE(parsed(VipState::parserOpt(), "null").isNone());
}

// Pairs each key with the field it must fill. Flipping one key at a time and checking all the
// fields shows two keys that were swapped, which a single read could miss when both flags have the
// same value.
TEST_F(GameConfigTest, EachFlagIsReadFromItsOwnKey) {
    const std::pair<const char*, bool ServerGameConfig::*> flags[] = {
        {"isGoogleConnected", &ServerGameConfig::isGoogleConnected},
        {"showAutoRunButton", &ServerGameConfig::showAutoRunButton},
        {"showClaimPromoCode", &ServerGameConfig::showClaimPromoCode},
        {"showUnlockTalentTutorial", &ServerGameConfig::showUnlockTalentTutorial},
        {"showPlayerLevels", &ServerGameConfig::showPlayerLevels},
        {"showBotIcons", &ServerGameConfig::showBotIcons},
        {"rankedSelectionEnabled", &ServerGameConfig::rankedSelectionEnabled},
        {"adsEnabled", &ServerGameConfig::adsEnabled},
    };
    const auto read = [](const std::string& reply) {
        return ServerGameConfig::read(Config::parseJson(reply).rightOrThrow());
    };
    const std::string whole = fixtures::loginReply();
    const ServerGameConfig before = read(whole);
    for (const auto& [key, flipped] : flags) {
        // Flip one flag in the reply; only its own field follows.
        std::string reply = whole;
        const std::string member = format(R"("{0}": {1})", key, before.*flipped ? "true" : "false");
        // The text must stand in the reply exactly so, spaces included. The assertion stops the
        // test before a position that was not found is used.
        const auto at = reply.find(member);
        ASSERT_NE(at, std::string::npos) << member;
        reply.replace(at, member.size(), format(R"("{0}": {1})", key, before.*flipped ? "false" : "true"));
        const ServerGameConfig after = read(reply);
        for (const auto& [other, field] : flags)
            EXPECT_EQ(after.*field, field == flipped ? !(before.*field) : before.*field) << key << " -> " << other;
    }
}

TEST_F(GameConfigTest, ChestKeysCapAndIncome) {
    const auto chests = ServerGameConfig::read(Config::parseJson(fixtures::loginReply()).rightOrThrow()).chests;
    // Levels 0, 2 and 3 give 10, 20 and 30. Beyond the last defined level the cap stays at 30,
    // even for the largest number, where adding one would overflow.
    const std::pair<std::uint32_t, std::uint32_t> caps[] = {{0, 10}, {2, 20}, {3, 30}, {7, 30}, {UINT32_MAX, 30}};
    for (const auto& [level, cap] : caps) EXPECT_EQ(chests.getMaxChestKeys(VipLevel::_0, {level}).v, cap) << level;
    EXPECT_EQ(chests.getMaxChestKeys(VipLevel::_2, {1}).v, 25u);

    // Level 0 is the state before any expansion, so it has no definition; definitions run from 1
    // to 3, and past the end the answer is None.
    EXPECT_TRUE(chests.getStorageExpansionLevelDefinition({0}).isNone());
    EXPECT_EQ(chests.getStorageExpansionLevelDefinition({1}).get().cost, 10u);
    EXPECT_EQ(chests.getStorageExpansionLevelDefinition({3}).get().cost, 40u);
    EXPECT_TRUE(chests.getStorageExpansionLevelDefinition({4}).isNone());

    // The rate is divided by its period in seconds: 6 keys in 3600 seconds.
    EXPECT_DOUBLE_EQ(chests.passiveIncomePerSecond(VipLevel::_0), 6.0 / 3600);
    EXPECT_DOUBLE_EQ(chests.passiveIncomePerSecond(VipLevel::_2), 10.0 / 3600);
    ServerChestsConfig still = chests;
    still.passiveIncomePeriod = qel::lib::Duration(0);
    // A period of zero does not throw. In floating point 6 / 0 is infinite and 0 / 0 is not a
    // number, so users of this value must expect both.
    EXPECT_TRUE(std::isinf(still.passiveIncomePerSecond(VipLevel::_0)));
    still.passiveIncomeRate.noVip = {0};
    EXPECT_TRUE(std::isnan(still.passiveIncomePerSecond(VipLevel::_0)));
}

// The rows come unsorted and one is repeated. In order the thresholds are 100, 200, 300 major,
// 400, 500 major and 600. The minor ones before the first major form the default levels, and each
// major opens a group with the minor ones after it.
TEST_F(GameConfigTest, MatchRewardsDeriveTheScoreBar) {
    const auto rewards = parsed(MatchRewards::parser(), R"({"table": [
        [100, {"keysGiven": 1, "isMajor": false}], [600, {"keysGiven": 1, "isMajor": false}],
        [300, {"keysGiven": 2, "isMajor": true}], [200, {"keysGiven": 1, "isMajor": false}],
        [400, {"keysGiven": 1, "isMajor": false}], [500, {"keysGiven": 3, "isMajor": true}],
        [100, {"keysGiven": 1, "isMajor": false}]], "defaultKeys": 1})");
    EXPECT_EQ(rewards.maxScore(), MatchScore{600});
    EXPECT_THAT(scores(rewards.defaultLootBoxLevels()), ElementsAre(100, 200));
    ASSERT_EQ(rewards.others().size(), 2u);
    EXPECT_EQ(rewards.others()[0].minScore, MatchScore{300});
    EXPECT_THAT(scores(rewards.others()[0].levels), ElementsAre(400));
    // The group of 500 is empty because 600 is the highest threshold, which is given by maxScore
    // and not listed as a level.
    EXPECT_THAT(scores(rewards.others()[1].levels), ElementsAre());

    // The default key and each threshold reached add up: 1, then 1 at 100, 1 at 200 and 2 at 300
    // make 5, the repeated 100 counting once. The second argument caps the sum, so 3 leaves 3.
    EXPECT_EQ(rewards.keysFor({350}, 10), ChestKeys{5});
    EXPECT_EQ(rewards.keysFor({350}, 3), ChestKeys{3});
    // All thresholds together: 1 + 1 + 1 + 2 + 1 + 3 + 1 = 10, well below the cap of 100.
    EXPECT_EQ(rewards.keysFor({600}, 100), ChestKeys{10});
    EXPECT_EQ(rewards.keysFor({600}, 0), ChestKeys{0});

    struct Mapping {
        std::uint32_t score;
        bool more;
        std::uint32_t output, next;
    };
    // The output is the highest threshold reached, or 0 before the first, and next is the one
    // after it: 250 gives 200 and 300. A threshold counts as reached at its exact score, so 300
    // gives 300 and 400. At the top the result is false and both outputs become 0.
    for (const Mapping m : {Mapping{250, true, 200, 300}, Mapping{50, true, 0, 100}, Mapping{600, false, 0, 0},
                            Mapping{300, true, 300, 400}, Mapping{550, true, 500, 600}}) {
        // Starting from 99 shows that both outputs are written in every case, also when the result
        // is false.
        MatchScore output{99}, next{99};
        EXPECT_EQ(rewards.getDirectMapping({m.score}, output, next), m.more) << m.score;
        EXPECT_EQ(output.score, m.output) << m.score;
        EXPECT_EQ(next.score, m.next) << m.score;
    }

    const MatchRewards empty;
    MatchScore output, next;
    EXPECT_FALSE(empty.getDirectMapping({0}, output, next));
    // The default keys need no threshold, but the cap holds for them too: 4 becomes 3.
    EXPECT_EQ(parsed(MatchRewards::parser(), R"({"table": [], "defaultKeys": 4})").keysFor({0}, 3), ChestKeys{3});

    // A minor threshold at 0 is in no view but counts; the highest, major or not, only counts.
    const auto edge = parsed(MatchRewards::parser(), R"({"table": [[0, {"keysGiven": 2, "isMajor": false}],
        [50, {"keysGiven": 1, "isMajor": true}]], "defaultKeys": 0})");
    EXPECT_TRUE(edge.defaultLootBoxLevels().empty());
    EXPECT_TRUE(edge.others().empty());
    // A score of 0 reaches the threshold at 0 and earns its 2 keys; 50 adds 1 more.
    EXPECT_EQ(edge.keysFor({0}, 10), ChestKeys{2});
    EXPECT_EQ(edge.keysFor({50}, 10), ChestKeys{3});

    EXPECT_THAT(parseError(MatchRewards::tableParser(), "[[100]]"), HasSubstr("expected list of 2"));
    EXPECT_THAT(parseError(MatchRewards::tableParser(), R"([[100, {"keysGiven": 1, "isMajor": false}, 1]])"),
                HasSubstr("expected list of 2"));
    // One score with two different rewards is ambiguous and refused, whereas the exact repeat of
    // 100 above is accepted.
    EXPECT_TRUE(tryParsed(MatchRewards::tableParser(), R"([[1, {"keysGiven": 1, "isMajor": false}],
        [1, {"keysGiven": 2, "isMajor": false}]])")
                    .isLeft());
}

// A tie goes to the even neighbour: 4.5 becomes 4 and 7.5 becomes 8. Negative products and NaN
// give 0 and too large ones the maximum. This has to be settled before the conversion, since
// converting a float outside the integer's range is undefined in C++.
TEST_F(GameConfigTest, ScoresMultiplyInFloatRoundingHalvesToEven) {
    EXPECT_EQ((MatchScore{3} * 1.5f).score, 4u);
    EXPECT_EQ((MatchScore{5} * 1.5f).score, 8u);
    EXPECT_EQ((MatchScore{5} * -1.f).score, 0u);
    EXPECT_EQ((MatchScore{UINT32_MAX} * 2.f).score, UINT32_MAX);
    EXPECT_EQ((MatchScore{5} * std::nanf("")).score, 0u);
}

TEST_F(GameConfigTest, GameModesOpenWithTheirTutorials) {
    const auto config = ServerGameConfig::read(Config::parseJson(fixtures::loginReply()).rightOrThrow());
    const auto& progress = config.gameProgress;
    // Team deathmatch needs no tutorial. The comparison is between sets, so the order of the modes
    // does not matter.
    EXPECT_TRUE(progress.unlockedGameModes({}).a().setEquals(std::vector{TeamGameMode::TeamDeathmatch}));
    // The fixture's flags 5 are the intro and bombing run.
    EXPECT_TRUE(progress.unlockedGameModes(TutorialsPassed::Intro | TutorialsPassed::BombingRun)
                    .a()
                    .setEquals(std::vector{TeamGameMode::TeamDeathmatch, TeamGameMode::BombingRun}));
    EXPECT_EQ(progress.gameModeTutorials.find(TeamGameMode::Payload)->unlocksAt, Level(3));
    EXPECT_EQ(progress.intro.map.asString(), "5f000000-0000-4000-8000-000000000001");
    EXPECT_EQ(progress.startingGameModeTutorial.map.asString(), "5f000000-0000-4000-8000-000000000002");
}

TEST_F(GameConfigTest, ShopSlotsAndItems) {
    const auto config = ServerGameConfig::read(Config::parseJson(fixtures::loginReply()).rightOrThrow());
    const ConcreteShopOffers& shop = config.shopOffers;
    // Replacing an offer returns a new value and leaves the shop as it was, so slot 1 is empty in
    // the copy only.
    const auto replaced = shop.replaceOffer(1, None);
    EXPECT_TRUE(replaced.offers[1].isNone());
    EXPECT_TRUE(shop.offers[1].isSome());
    EXPECT_NE(replaced, shop);
    EXPECT_EQ(shop, shop);
    // Only slots 2 and 1 are emptied here, so the first of the three was empty from the start.
    EXPECT_EQ(toText(shop.replaceOffer(2, None).replaceOffer(1, None)),
              "ConcreteShopOffers(offers: [None, None, None])");

    int weapons = 0, others = 0;
    const auto count = [&](const auto&) { ++others; };
    const auto match = [&](const Option<ConcreteShopOffer>& offer) {
        // The branches go by position: skin part, character, weapon, skin tokens, research tokens,
        // soft currency. The weapon has its own counter and the other five share one.
        ConcreteShopOfferMatcher::voidMatch(
            offer, count, count, [&](const WeaponOffer&) { ++weapons; }, count, count, count);
    };
    for (const auto& offer : shop.offers) {
        if (offer) match(offer);
    }
    EXPECT_EQ(weapons, 1);
    EXPECT_EQ(others, 1);
    // An empty slot runs no branch, so the sum stays at 2.
    match(None);
    EXPECT_EQ(weapons + others, 2);
    const auto kind = [](const Option<ConcreteShopOffer>& offer) {
        const auto named = [](const char* name) { return [name](const auto&) { return std::string(name); }; };
        return ConcreteShopOfferMatcher::match(offer, named("skin part"), named("character"), named("weapon"),
                                               named("skin tokens"), named("research tokens"), named("soft currency"));
    };
    EXPECT_EQ(kind(shop.offers[1]), "soft currency");
    EXPECT_EQ(kind(shop.offers[2]), "weapon");
    // Unlike voidMatch, match must return something and throws on an empty slot. The exception is
    // caught by hand because its message and its parameter name are both checked.
    try {
        (void)kind(None);
        ADD_FAILURE() << "an empty slot has no kind";
    } catch (const ArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.message(), "Should never reach this");
        EXPECT_EQ(e.paramName(), "obj");
    }

    const auto& gold = config.hardCurrencyShopItems.gold;
    EXPECT_EQ(gold.size(), 1u);
    EXPECT_EQ(gold[0].badge.get().backgroundColor, (Color{1, 0, 0, 1}));
    EXPECT_TRUE(config.hardCurrencyShopItems.doublers[0].badge.isNone());
    // The badge is left out when writing, although reading insists on its key, so this JSON cannot
    // be parsed back into an item.
    EXPECT_EQ(JsonNode(gold[0].toJsonObj()).ToString(), R"({"amount":1000,"hardCurrency":10})");
    EXPECT_THAT(parseError(ItemForHardCurrency::parser(), R"({"amount": 1, "hardCurrency": 2})"), HasSubstr("badge"));
    EXPECT_EQ(PurchaseForHardCurrencyKind_::str(PurchaseForHardCurrencyKind::ResearchTokens), "research-tokens");
    EXPECT_THROW((void)PurchaseForHardCurrencyKind_::str(static_cast<PurchaseForHardCurrencyKind>(4)),
                 ArgumentOutOfRangeException);
    // For a kind outside the enum, text logs an error and shows a question mark, where str throws.
    EXPECT_EQ(gold[0].text(static_cast<PurchaseForHardCurrencyKind>(9)), "?");
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("Unknown kind: 9")));
}

// For these keys null and absent are different things: the reply may hold null for a special
// offer, but dropping the key fails the whole read.
TEST_F(GameConfigTest, TheNullableKeysMustStillBeThere) {
    const std::string whole = fixtures::loginReply();
    const auto withOut = [&](std::string_view member, std::string_view instead = "") {
        std::string reply = whole;
        // The member is cut out with its trailing comma so that the rest remains valid JSON. If
        // the text is not in the reply, replace throws std::out_of_range, which is not the
        // expected exception, so the test cannot pass by accident.
        reply.replace(reply.find(member), member.size(), instead);
        return Config::parseJson(reply).rightOrThrow();
    };
    EXPECT_THROW(ServerGameConfig::read(withOut(R"("specialOffer": null,)")), ConfigFetchException);
    EXPECT_THROW(ServerGameConfig::read(withOut(R"("replaySenderConfig": {"port": 8082},)")), ConfigFetchException);
    // The key is renamed instead of removed, which spares cutting out its whole value: the old
    // value now follows the key wheel.
    EXPECT_THROW(ServerGameConfig::read(withOut(R"("wheelOfFortune")", R"("rewards": [], "wheel")")),
                 ConfigFetchException);
}

} // namespace
} // namespace online
