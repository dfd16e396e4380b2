/*
 * Covers the tester's small decisions: how many bots to add, when to quit, what to do without a
 * map, how full the harvest bars are, and which match a set of names describes. The match choices
 * go through one fixture that fills gaps from fixed defaults and checks the names against the
 * game's content. Such a check gives either a complete match or a text that explains the mistake.
 * The quitting test changes static counters and restores them itself.
 */
#include "game/match/controller/game_controller.h"
#include "game/support/game_test.h"
#include "game/tester/map_loading_tester.h"
#include "game/tester/match_choice.h"
#include "platform/engine/scene/scene.h"
#include "sim/maps/game_content.h"

namespace game {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

TEST(MapLoadingTesterTest, AStoredCountBelowOnePlaysWithoutBots) {
    // The count includes the player, so 8 players mean 7 bots. Zero and negative counts end at 0
    // instead of giving a negative number of bots.
    EXPECT_EQ(MapLoadingTester::botsFor(8), 7);
    EXPECT_EQ(MapLoadingTester::botsFor(1), 0);
    EXPECT_EQ(MapLoadingTester::botsFor(0), 0);
    EXPECT_EQ(MapLoadingTester::botsFor(-3), 0);
}

TEST(MapLoadingTesterTest, QuitsAfterTheMatchesAskedForAndNeverWithoutACount) {
    // Both are static and outlive the test, so their values are kept here and written back at the
    // end.
    const std::int32_t matches = MapLoadingTester::matchesBeforeQuit(), finished = MapLoadingTester::finishedMatches();
    MapLoadingTester::finishedMatches() = 0;
    MapLoadingTester::matchesBeforeQuit() = 2;
    // Each call counts one match and then compares: 1 of 2 plays on, 2 of 2 quits.
    EXPECT_FALSE(MapLoadingTester::countFinishedMatch());
    EXPECT_TRUE(MapLoadingTester::countFinishedMatch());
    MapLoadingTester::matchesBeforeQuit() = 0;
    EXPECT_FALSE(MapLoadingTester::countFinishedMatch()) << "0 plays on for ever";
    MapLoadingTester::matchesBeforeQuit() = matches;
    MapLoadingTester::finishedMatches() = finished;
}

TEST_F(GameTest, AMapLoadingTesterWithoutAMapSaysSoAndLoadsNothing) {
    MapLoadingTester::mapOverride() = None;
    (void)spawn("{MapLoadingTester: {_testerScene: scenes/tester}}");
    const auto before = SceneManager::loadedScenes().size();
    step(2);
    EXPECT_THAT(takeErrors(), testing::ElementsAre(testing::EndsWith("]> Please set map to test!")));
    // The scene named in _testerScene must not have been loaded, as the missing map ends the
    // attempt first.
    EXPECT_EQ(SceneManager::loadedScenes().size(), before);
}

TEST(HarvestBarsTest, TargetsAreSharesOfTheSpawnedTokensAndZeroBeforeTheFirst) {
    // With no token spawned the shares would be 0 / 0. Otherwise each is a plain fraction: 1 of 4
    // gives 0.25 and 2 of 4 gives 0.5.
    EXPECT_EQ(harvestBarTargets(0, 0, 0), (std::pair{0.f, 0.f})) << "never NaN, which would stay in the bars";
    EXPECT_EQ(harvestBarTargets(4, 1, 2), (std::pair{0.25f, 0.5f}));
}

class MatchChoiceTest : public DatabaseTest {
protected:
    // The fields are map, mode, players, character and weapon, in that order, as in the choices
    // below.
    const MatchChoice defaults{some(std::string("foundry")), some(std::string("TeamDeathmatch")), some(8), {}, {}};

    Either<std::string, CheckedMatchChoice> check(MatchChoice choice) const {
        return checkMatchChoice(choice, defaults, KestrumDB::content());
    }
};

TEST_F(MatchChoiceTest, NamesAreThoseOfTheBotMatches) {
    const auto chosen = check({some(std::string("glacier")), some(std::string("Harvest")), some(4),
                               some(std::string("floe")), some(std::string("pistol"))});
    ASSERT_TRUE(chosen.isRight()) << chosen.leftOrThrow();
    const auto& match = chosen.unsafeGetRight();
    EXPECT_EQ(match.map, "glacier");
    EXPECT_EQ(match.mode, some(GameMode::Harvest));
    EXPECT_EQ(match.players, 4);
    EXPECT_TRUE(match.character.isSome() && match.weapon.isSome());
}

TEST_F(MatchChoiceTest, TheDefaultModeGivesWayWhereTheMapLacksIt) {
    const auto chosen = check({some(std::string("bastion")), {}, {}, {}, {}});
    ASSERT_TRUE(chosen.isRight());
    // Just a mode taken from the defaults gives way like this. One that was asked for and is
    // missing on the map is an error, as Payload on bastion shows below.
    EXPECT_EQ(chosen.unsafeGetRight().mode, None) << "the tester then takes the map's first mode";
    EXPECT_EQ(chosen.unsafeGetRight().players, 8);
}

TEST_F(MatchChoiceTest, TheTutorialIsForThePlayerAndAGuideUnlessTheCountIsGiven) {
    const auto guided = check({some(std::string("tutorial")), {}, {}, {}, {}});
    ASSERT_TRUE(guided.isRight()) << guided.leftOrThrow();
    // The default of 8 players is passed over for the tutorial, whether its mode is named or left
    // open. A count in the choice itself still wins, as the 3 below does.
    EXPECT_EQ(guided.unsafeGetRight().players, 2);
    const auto named = check({some(std::string("tutorial")), some(std::string("Tutorial")), {}, {}, {}});
    ASSERT_TRUE(named.isRight()) << named.leftOrThrow();
    EXPECT_EQ(named.unsafeGetRight().players, 2);
    const auto asked = check({some(std::string("tutorial")), {}, some(3), {}, {}});
    ASSERT_TRUE(asked.isRight()) << asked.leftOrThrow();
    EXPECT_EQ(asked.unsafeGetRight().players, 3);
}

TEST_F(MatchChoiceTest, AWrongNameListsTheChoices) {
    // Each row holds one mistake, with the start of the message and one of the choices it must
    // offer. Choices stand on lines of their own, indented by two spaces.
    const struct {
        MatchChoice choice;
        const char* start;
        const char* listed;
    } cases[] = {
        {{some(std::string("moon")), {}, {}, {}, {}}, "Unknown map 'moon'", "\n  foundry"},
        {{some(std::string("bastion")), some(std::string("Payload")), {}, {}, {}},
         "Unknown mode 'Payload' on bastion",
         "\n  Defender"},
        {{{}, {}, {}, some(std::string("nobody")), {}}, "Unknown character 'nobody'", "\n  floe"},
        {{{}, {}, {}, {}, some(std::string("spoon"))}, "Unknown weapon 'spoon'", "\n  pistol"},
        {{{}, {}, some(0), {}, {}}, "A match holds 1 to", ""},
    };
    for (const auto& [choice, start, listed] : cases) {
        const auto checked = check(choice);
        ASSERT_TRUE(checked.isLeft()) << start;
        EXPECT_THAT(checked.unsafeGetLeft(), StartsWith(start));
        EXPECT_THAT(checked.unsafeGetLeft(), HasSubstr(listed));
    }
}

} // namespace
} // namespace game
