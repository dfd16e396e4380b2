/*
 * Checks what is shown while a match loads: the player cards, the share at which a player holds
 * the match up, the mini-map's layout and the timeout's fill. The card tests hand `update` a
 * composition and a progress function, then read the built cards back through `datum()`. Cards are
 * built when the players change, and later calls with the same players only refresh them. Problems
 * such as missing character data are logged rather than thrown, so the tests collect them with
 * `takeErrors`.
 */
#include "game/match/loading/loading_screen.h"

#include <cmath>

#include "game/match/loading/map_loading_controller.h"
#include "game/support/game_test.h"
#include "platform/engine/text/rich_text.h"
#include "progression/data/assets/game_config_asset.h"
#include "sim/data/assets/character_data.h"
#include "sim/maps/game_content.h"

namespace game {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::SizeIs;

class LoadingScreenTest : public DatabaseTest {
protected:
    Handle<GameConfigAsset> config = KestrumDB::AllOf<GameConfigAsset>().front();

    Handle<MapLoadingTeam> list = spawn(R"(
Canvas:
MapLoadingTeam: {template: Card}
VerticalLayout:
children:
  Card: {extends: templates/match/loading/player_card}
)")
                                      ->getComponent<MapLoadingTeam>();

    // Members are initialised in the order of their declaration, so this has to stay below
    // `config` and `list`, which it is given. The last flag turns on bot icons for the whole list.
    MapLoadingTeam::Init team{config, list, CharacterAnimationConfig::db(), nullptr, true, false};

    static ServerBotData bot(std::string name, CharacterDataLink character) {
        ServerBotData bot;
        bot.name = std::move(name);
        bot.skinnedCharacter.character = std::move(character);
        return bot;
    }

    // The tests ask for indexes 0 to 2, so the content must hold at least three characters.
    static CharacterDataLink someCharacter(int index) { return KestrumDB::content().characters().at(index)->guid; }
};

TEST_F(LoadingScreenTest, BuildsOneCardForEveryPlayerOnTheFirstRefresh) {
    const auto composition = ServerTeamComposition()
                                 .withBot(QGuid::fromName("a"), bot("Ada", someCharacter(0)))
                                 .withBot(QGuid::fromName("b"), bot("<i>Bo", someCharacter(1)));
    EXPECT_TRUE(team.allProgressesGTE(0.3f)) << "an empty list holds nobody up";
    // The 0.3 of `a` is exactly the share that still holds the match up, and the 0.31 of `b` is
    // past it. The `true` says that the match is ready, and 0.4 is the fill of the timeout
    // picture.
    team.update(
        composition, [](QGuid id) { return id == QGuid::fromName("a") ? 0.3f : 0.31f; }, true, 0.4f, false);
    ASSERT_THAT(team.datum(), SizeIs(2));
    EXPECT_EQ(team.datum()[0].id, QGuid::fromName("a"));
    EXPECT_EQ(team.datum()[0].binding->playerName->text(), "Ada");
    EXPECT_EQ(team.datum()[1].binding->playerName->text(), RichText::literal("<i>Bo")) << "a name is shown as typed";
    EXPECT_FALSE(list->template_->node().activeSelf()) << "the template itself is not a card";

    // A player who has just loaded the map holds the match up; one a little further does not.
    EXPECT_TRUE(team.datum()[0].binding->timeOutSpinner->activeSelf());
    EXPECT_FALSE(team.datum()[1].binding->timeOutSpinner->activeSelf());
    EXPECT_FLOAT_EQ(team.datum()[1].binding->timeOutFill->fillAmount(), 0.4f);
    // The lowest progress decides: `a` at 0.3 meets a bound of 0.3 but not one of 0.31.
    EXPECT_TRUE(team.allProgressesGTE(0.3f));
    EXPECT_FALSE(team.allProgressesGTE(0.31f));

    team.update(
        composition, [](QGuid) { return 0.3f; }, false, 0.f, false);
    EXPECT_FALSE(team.datum()[0].binding->timeOutSpinner->activeSelf()) << "the spinner shows only once ready";
}

TEST_F(LoadingScreenTest, APlayerWithoutAnimationsIsSkippedOnceAndNotRebuiltInEveryFrame) {
    const auto composition = ServerTeamComposition()
                                 .withBot(QGuid::fromName("a"), bot("Ada", someCharacter(0)))
                                 .withBot(QGuid::fromName("ghost"), bot("Ghost", CharacterDataLink()));
    // The composition has two players but the list gets one card, so comparing those two counts
    // would ask for a rebuild in every frame. A single error after five frames shows that this
    // does not happen.
    for (int frame = 0; frame < 5; ++frame)
        team.update(
            composition, [](QGuid) { return 0.f; }, false, 0, false);
    EXPECT_THAT(team.datum(), SizeIs(1));
    const auto errors = takeErrors();
    ASSERT_THAT(errors, SizeIs(1));
    EXPECT_THAT(errors[0], HasSubstr("data not found!"));

    // A new player does rebuild the list, with its one complaint about that.
    const auto grown = composition.withBot(QGuid::fromName("c"), bot("Cy", someCharacter(2)));
    team.update(
        grown, [](QGuid) { return 0.f; }, false, 0, false);
    EXPECT_THAT(team.datum(), SizeIs(2));
    const auto rebuilt = takeErrors();
    // `grown` still holds the ghost, so the rebuild reports its missing data again, after the
    // complaint about a second initialisation.
    EXPECT_THAT(rebuilt, SizeIs(2));
    EXPECT_THAT(rebuilt[0], HasSubstr("initialize should happen once!"));
}

TEST_F(LoadingScreenTest, ABotShowsItsDifficultyFromOneAndNoneWhenItHasNoneOfItsOwn) {
    // Builds into the same `list` as `team`, but each Init keeps its own `datum`, so the counts
    // below are those of one Init alone.
    MapLoadingTeam::Init withBotIcons{config, list, CharacterAnimationConfig::db(), nullptr, true, true};
    auto rated = bot("Ada", someCharacter(0));
    rated.botDifficulty = BotDifficulty(2);
    auto unrated = bot("Bo", someCharacter(1));
    // Treated as no difficulty at all: the label is hidden, while the bot icon stays.
    unrated.botDifficulty = BotDifficulty(0xFFFF);
    withBotIcons.update(
        ServerTeamComposition().withBot(QGuid::fromName("a"), rated).withBot(QGuid::fromName("b"), unrated),
        [](QGuid) { return 0.f; }, false, 0, false);
    ASSERT_THAT(withBotIcons.datum(), SizeIs(2));
    const auto& first = *withBotIcons.datum()[0].binding;
    const auto& second = *withBotIcons.datum()[1].binding;
    // The difficulty is stored from zero and shown from one, so 2 reads as 3.
    EXPECT_EQ(first.difficulty->text(), "Difficulty 3");
    EXPECT_TRUE(first.difficulty->node().activeSelf());
    EXPECT_TRUE(first.botImage->activeSelf());
    EXPECT_FALSE(second.difficulty->node().activeSelf());
    EXPECT_TRUE(second.botImage->activeSelf());

    // A list without bot icons of its own shows them where the map loader asks for them.
    const auto alone = ServerTeamComposition().withBot(QGuid::fromName("a"), rated);
    team.update(
        alone, [](QGuid) { return 0.f; }, false, 0, false);
    ASSERT_THAT(team.datum(), SizeIs(1));
    EXPECT_FALSE(team.datum()[0].binding->botImage->activeSelf());
    // Either flag is enough for the icon: the last one given to the constructor or, as here, the
    // last argument of `update`.
    MapLoadingTeam::Init asked{config, list, CharacterAnimationConfig::db(), nullptr, true, false};
    asked.update(
        alone, [](QGuid) { return 0.f; }, false, 0, true);
    ASSERT_THAT(asked.datum(), SizeIs(1));
    EXPECT_TRUE(asked.datum()[0].binding->botImage->activeSelf());
}

TEST_F(LoadingScreenTest, AUserShowsItsLevelCountedFromOneAndItsRating) {
    ServerPlayerData user;
    user.name = "Una";
    user.skinnedCharacter.character = someCharacter(0);
    user.level = Level(4);
    user.mmr = MMR{1500};
    team.update(
        ServerTeamComposition().withUser(QGuid::fromName("u"), user), [](QGuid) { return 0.f; }, false, 0, false);
    ASSERT_THAT(team.datum(), SizeIs(1));
    const auto& card = *team.datum()[0].binding;
    // The stored level 4 is shown as 5, while the rating is shown unchanged.
    EXPECT_EQ(card.level->text(), "LVL 5");
    EXPECT_TRUE(card.level->node().activeSelf());
    EXPECT_EQ(card.mmr->text(), "1500");
    EXPECT_TRUE(card.mmr->node().activeSelf());
    EXPECT_FALSE(card.botImage->activeSelf());
}

TEST(LoadingCardsTest, HalvesRoundUpAndTheSpinnerShowsAtTheMapsShare) {
    // The odd player goes to the first half: 5 splits into 3 and 2.
    EXPECT_EQ(MapLoadingTeam::Init::firstHalfCount(5), 3);
    EXPECT_EQ(MapLoadingTeam::Init::firstHalfCount(4), 2);
    EXPECT_TRUE(isHoldingUp(0.3f));
    // A plain comparison with 0.3f would miss this value, the very next float above it.
    EXPECT_TRUE(isHoldingUp(std::nextafter(0.3f, 1.f))) << "a total rounded just past the share";
    EXPECT_FALSE(isHoldingUp(0.31f));
}

TEST_F(LoadingScreenTest, TheMiniMapFillsTheWidthBetweenItsGradients) {
    const auto controller = spawn(R"(
Canvas:
MapLoadingController: {parent: Area, miniMapRect: Area/Picture, gradientTop: Area/Top, gradientBottom: Area/Bottom,
                       gradientFull: Area/Shade}
children:
  Area:
    size: [400, 600]
    children:
      Picture: {size: [10, 10], Image: {}}
      Top: {size: [10, 10]}
      Bottom: {size: [10, 10]}
      Shade: {active: false}
)")
                                ->getComponent<MapLoadingController>();
    const auto sprite = create<Sprite>(create<Texture>(1000, 500), Rect({0, 0}, {1000, 500}));
    controller->setMiniMapSpriteAndGradients(sprite);
    // The picture is scaled to the parent's width of 400, so 1000 by 500 becomes 400 by 200. That
    // leaves (600 - 200) / 2 = 200 above and below, which is how far each gradient moves inwards.
    EXPECT_EQ(controller->miniMapRect->sizeDelta(), (Vector2{400, 200}));
    EXPECT_EQ(controller->gradientTop->anchoredPosition(), (Vector2{0, -200}));
    EXPECT_EQ(controller->gradientBottom->anchoredPosition(), (Vector2{0, 200}));
    EXPECT_TRUE(controller->gradientFull->activeSelf());

    controller->parent->setSizeDelta({400, 100});
    controller->setMiniMapSpriteAndGradients(sprite);
    // Here (100 - 200) / 2 = -50 is held at 0, so the gradient never moves outwards.
    EXPECT_EQ(controller->gradientTop->anchoredPosition(), (Vector2{0, 0})) << "no gap where the picture is taller";

    controller->setMiniMapSpriteAndGradients(nullptr);
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("newSprite is null")));
}

} // namespace
} // namespace game

namespace game {
namespace {

TEST(TimeoutShareTest, FillsToAThirdWhileLoadingAndTheRestWhileTheSimulationWaits) {
    const FRange seconds{3, 10};
    using Init = MapLoadingController::Init;
    EXPECT_FLOAT_EQ(Init::timeoutShare(false, 1, seconds, 0), 0);
    // Before the match is ready, the time between the bounds fills the first 0.3: (6.5 - 3) / (10
    // - 3) = 0.5, and half of 0.3 is 0.15.
    EXPECT_FLOAT_EQ(Init::timeoutShare(false, 6.5f, seconds, 0), 0.15f);
    EXPECT_FLOAT_EQ(Init::timeoutShare(false, 60, seconds, 1), 0.3f) << "never past 0.3 before ready";
    EXPECT_FLOAT_EQ(Init::timeoutShare(true, 0, seconds, 0), 0.3f) << "0.3 at once when ready, runner or not";
    // Once ready, the last argument fills the remaining 0.7: 0.3 + 0.7 * 0.5 = 0.65. The 3 in the
    // next case is held at 1.
    EXPECT_FLOAT_EQ(Init::timeoutShare(true, 0, seconds, 0.5f), 0.65f);
    EXPECT_FLOAT_EQ(Init::timeoutShare(true, 0, seconds, 3), 1);
    // Equal bounds leave no width to divide by, so the share is 0 even though 5 seconds is past
    // both.
    EXPECT_FLOAT_EQ(Init::timeoutShare(false, 5, FRange{4, 4}, 0), 0) << "equal bounds";
}

} // namespace
} // namespace game
