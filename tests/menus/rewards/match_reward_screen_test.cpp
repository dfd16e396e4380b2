#include "menus/rewards/match_reward_screen.h"

#include <filesystem>
#include <fstream>

#include "../support/menu_test.h"
#include "core/json/json.h"
#include "menus/framework/screen_transitions.h"
#include "menus/framework/simple_screens.h"
#include "menus/rewards/reward_screen_preview.h"
#include "platform/engine/loop/time.h"
#include "progression/data/database/kestrum_db.h"
#include "reactive/trackers/disposable_tracker.h"
#include "toolkit/components/pointer_forwarders.h"
#include "toolkit/diagnostics/test_channel.h"

namespace menus {
namespace {

using qel::lib::Duration;

using Screen = MatchRewardScreen;

class MatchRewardScreenTest : public testing::MenuTest {
protected:
    MatchRewardScreenTest() { game::KestrumDB::Init(); }

    void TearDown() override {
        Time::setTimeScale(1);
        MenuTest::TearDown();
    }

    /// With the top bar's counters as the currencies' targets.
    std::shared_ptr<Screen::Init> build(Screen::MatchRewardsDataOrRewardsData data, bool isDoubled = false,
                                        bool allowSkipping = true) {
        const auto root = instantiate(Resources::require<SceneNode>("templates/menus/rewards/match_reward_screen"));
        const auto screen = root->getComponent<MatchRewardScreen>();
        counters = RewardScreenSamples::counterTexts(
            instantiate(Resources::require<SceneNode>("templates/menus/bars/top_bar"), root));
        return std::make_shared<Screen::Init>(
            screen, std::move(data), counters, RewardScreenSamples::currencyParticles(*screen, counters), isDoubled,
            RewardScreenSamples::rankTable(), game::GameConfigAsset::instance(), allowSkipping);
    }

    Screen::CounterTexts counters;

    /// A match that gave nothing but the character's appearance.
    static Screen::MatchRewardsData bareMatch() {
        auto data = RewardScreenSamples::data("match").either.leftOrThrow();
        data.charStats.characterXPtoGive = 0;
        data.charStats.weaponsWithXps.clear();
        data.totalKeysGiven = ChestKeys{0};
        data.maybeMmrChange = None;
        return data;
    }

    /// Steps until the screen finishes, at most `seconds` of frames; false when it did not.
    bool runToEnd(const Screen::Init& screen, float seconds = 60) {
        for (int frame = 0; frame < seconds * 60; ++frame) {
            if (screen.onFinish().isCompleted()) return true;
            step();
        }
        return screen.onFinish().isCompleted();
    }

    /// Steps until the shade has come and gone.
    void throughShade() {
        for (int frame = 0; frame < 120 && shade->inTransition(); ++frame) step();
        EXPECT_FALSE(shade->inTransition());
    }

    Handle<LoadingScreen> home = spawn("LoadingScreen: {}")->getComponent<LoadingScreen>();
    Handle<ScreenTransitions> shade = [this] {
        const auto node = spawn("Image: {color: 000000}");
        const auto transitions = node->addComponent<ScreenTransitions>();
        transitions->transitionImage = node->getComponent<Image>();
        transitions->screensTransitionDuration = Duration(100);
        return transitions;
    }();
    GameScreenController sc{std::make_shared<LoadingScreen::Init>(home), shade};
};

TEST_F(MatchRewardScreenTest, AMatchThatGaveNothingShowsOnlyTheCharacterAndFinishes) {
    const auto screen = build({bareMatch()});
    EXPECT_TRUE(screen->afterRewardsAnimationData().isNone());
    screen->onEnter();
    EXPECT_EQ(Time::timeScale(), 2);
    step(3);
    const auto& backing = *screen->backing;
    for (const Handle<SceneNode> container : {backing.rankStep->container, backing.fillCharacterBarStep->container,
                                              backing.weaponsXpStep->container, backing.matchScoreStep_->container})
        EXPECT_FALSE(container->activeSelf());
    ASSERT_TRUE(runToEnd(*screen));
    EXPECT_TRUE(backing.character_->activeSelf());
    EXPECT_TRUE(backing.characterGlow_->activeSelf());
    EXPECT_TRUE(backing.characterDisplay_->currentChar().isSome());
    screen->onLeave();
    EXPECT_EQ(Time::timeScale(), 1);
}

// A script adds up the research tokens of the levels that the card reached from these events, whether each level
// showed for one frame or many, and never counts the level that the match started at.
TEST_F(MatchRewardScreenTest, TheCharacterCardWritesAnEventForEachLevelItReachesInOrder) {
    const std::string file = ::testing::TempDir() + format("reward-levels-{0}.jsonl", getpid());
    TestChannel::open(file);
    auto data = bareMatch();
    auto& stats = data.charStats;
    stats.characterLevelFormula = {{10, 10, 10, 10}, 100};
    stats.researchTokensPerLevelUp = {1.5f, 2};
    // From 5 of level 1's 10 to 7 into level 4: levels 2, 3 and 4 reached.
    stats.initialCharacterXP = 5;
    stats.characterXPtoGive = 32;
    data.characterXp = stats.characterXPtoGive;
    const auto screen = build({data});
    screen->onEnter();
    const bool finished = runToEnd(*screen);
    screen->onLeave();
    TestChannel::close();
    std::vector<std::string> levels;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const JsonNode node = qel::lib::Json::Deserialize(line);
        const JsonObject& object = *node.asObject();
        const JsonNode* event = object.find("event");
        if (!event || *event != JsonNode("characterLevel")) continue;
        levels.push_back(qel::lib::Json::Serialize(*object.find("level")) + " +" +
                         qel::lib::Json::Serialize(*object.find("researchTokens")));
    }
    in.close();
    std::filesystem::remove(file);
    ASSERT_TRUE(finished);
    std::vector<std::string> expected;
    for (std::uint32_t level : {2u, 3u, 4u})
        expected.push_back(format("{0} +{1}", level, stats.researchTokensPerLevelUp.calculate(level)));
    EXPECT_EQ(levels, expected);
}

TEST_F(MatchRewardScreenTest, TheKeysForTheMainScreenAreDoubledWithTheRewards) {
    struct Case {
        std::uint32_t keys;
        bool doubled;
        Option<PendingKeysToChestAnimation> expected;
    };
    for (const auto& [keys, doubled, expected] :
         {Case{3, true, some(PendingKeysToChestAnimation{{6}, {3}})},
          Case{3, false, some(PendingKeysToChestAnimation{{3}, {3}})}, Case{0, true, None}}) {
        auto data = bareMatch();
        data.totalKeysGiven = ChestKeys{keys};
        EXPECT_EQ(build({data}, doubled)->afterRewardsAnimationData(), expected) << keys << " " << doubled;
    }
}

TEST_F(MatchRewardScreenTest, SkippingIsRefusedDuringTheRankAndTheCharactersBarOnly) {
    const auto screen = build(RewardScreenSamples::data("match"));
    screen->onEnter();
    const auto click = [&] { testing::MenuTest::click(screen->backing->screenClick); };
    const auto stepUntil = [&](auto isIt) {
        for (int frame = 0; frame < 60 * 60 && !isIt(); ++frame) step();
        return isIt();
    };
    ASSERT_TRUE(stepUntil([&] { return std::dynamic_pointer_cast<RankStep::Init>(screen->currentStep()) != nullptr; }));
    click();
    EXPECT_EQ(Time::timeScale(), 2);
    ASSERT_TRUE(stepUntil(
        [&] { return std::dynamic_pointer_cast<FillBarStepCharacter::Init>(screen->currentStep()) != nullptr; }));
    EXPECT_TRUE(screen->handleBack());
    EXPECT_EQ(Time::timeScale(), 2);
    ASSERT_TRUE(
        stepUntil([&] { return std::dynamic_pointer_cast<WeaponsXPStep::Init>(screen->currentStep()) != nullptr; }));
    click();
    EXPECT_EQ(Time::timeScale(), screen->backing->speedUp);
    ASSERT_TRUE(runToEnd(*screen));
    // Seven weapons in five slots would be two steps; these three are one, and the score step came last.
    EXPECT_TRUE(std::dynamic_pointer_cast<MatchScoreStep::Init>(screen->currentStep()));
}

TEST_F(MatchRewardScreenTest, ADoubledCharactersCardShowsItsMarkAndTheDoublerOnceItCounts) {
    for (const bool doubled : {true, false}) {
        auto data = bareMatch();
        data.charStats.characterXPtoGive = 40;
        data.characterXp = 40;
        const auto screen = build({data}, doubled);
        const auto& card = *screen->backing->fillCharacterBarStep;
        screen->onEnter();
        bool entered = false, hiddenAtFirst = false, markShown = false, doublerShown = false;
        for (int frame = 0; frame < 60 * 60 && !screen->onFinish().isCompleted(); ++frame) {
            step();
            if (!card.container->activeInHierarchy()) continue;
            const bool mark = card.x2Text->node().activeInHierarchy();
            const bool doubler = card.doubler().node().activeInHierarchy();
            if (!entered) hiddenAtFirst = !mark && !doubler;
            entered = true;
            markShown = markShown || mark;
            doublerShown = doublerShown || doubler;
        }
        ASSERT_TRUE(screen->onFinish().isCompleted()) << doubled;
        EXPECT_TRUE(entered) << doubled;
        EXPECT_TRUE(hiddenAtFirst) << doubled;
        EXPECT_EQ(markShown, doubled) << "the x2 mark";
        EXPECT_EQ(doublerShown, doubled) << "the doubler";
        screen->onLeave();
    }
}

TEST_F(MatchRewardScreenTest, SevenWeaponsAreShownFiveThenTwo) {
    auto data = bareMatch();
    for (const auto name : {"pistol", "shotgun", "frost_gun", "smg", "sniper", "ricochet", "arc_gun"}) {
        const auto asset =
            game::KestrumDB::findByPath(format("db/weapons/{0}", name)).as<game::RangedWeaponDataAsset>();
        data.charStats.weaponsWithXps.push_back({asset->link(), 10, 20});
    }
    const auto screen = build({data});
    screen->onEnter();
    std::vector<std::size_t> steps;
    std::shared_ptr<game::RewardStep::Init> last;
    for (int frame = 0; frame < 120 * 60 && !screen->onFinish().isCompleted(); ++frame) {
        step();
        const auto weapons = std::dynamic_pointer_cast<WeaponsXPStep::Init>(screen->currentStep());
        if (!weapons || weapons == last || weapons->weapons().empty()) continue;
        last = weapons;
        steps.push_back(weapons->weapons().size());
    }
    ASSERT_TRUE(screen->onFinish().isCompleted());
    EXPECT_EQ(steps, (std::vector<std::size_t>{5, 2}));
}

// The preview's held flight stops the game time with the whole limit of tokens in the air, and keeps them there.
TEST_F(MatchRewardScreenTest, TheHeldFlightStopsWithEveryTokenInTheAir) {
    const auto screen = build(RewardScreenSamples::data("held"));
    DisposableTracker tracker;
    RewardScreenSamples::holdTheFlight(screen->backing, tracker);
    screen->onEnter();
    const auto controller = screen->backing->currenciesStep->particlesController;
    const auto inFlight = [&] {
        std::size_t count = 0;
        for (const auto& particle : controller->node().getComponentsInChildren<game::RewardParticle>(false))
            count += particle->node().activeInHierarchy() ? 1 : 0;
        return count;
    };
    for (int frame = 0; frame < 20 * 60 && Time::timeScale() != 0; ++frame) step();
    ASSERT_EQ(Time::timeScale(), 0);
    EXPECT_EQ(inFlight(), controller->particlesLimit);
    for (int frame = 0; frame < 120; ++frame) step();
    EXPECT_EQ(inFlight(), controller->particlesLimit) << "none lands";
    EXPECT_FALSE(screen->onFinish().isCompleted());
    tracker.Dispose();
}

TEST_F(MatchRewardScreenTest, WithoutSkippingClicksDoNothingAndBackIsStillSwallowed) {
    const auto screen = build(RewardScreenSamples::data("currencies"), false, false);
    screen->onEnter();
    step();
    // Nothing listens to the click area.
    EXPECT_TRUE(screen->backing->screenClick->getComponent<UIClickForwarder>().isNull());
    EXPECT_TRUE(screen->handleBack());
    EXPECT_EQ(Time::timeScale(), 2);
}

TEST_F(MatchRewardScreenTest, PlainRewardsPlayTheirStepsAndAChestAloneShowsNone) {
    Screen::RewardsData chestOnly;
    chestOnly.maybeChest =
        some(Screen::ChestAndCount{game::GameConfigAsset::instance()->chests.chest("gold").get(), 1});
    const auto alone = build({Screen::RewardsDatas{ImmutableList<Screen::RewardsData>({chestOnly})}});
    alone->onEnter();
    bool chestShown = false;
    for (int frame = 0; frame < 600 && !alone->onFinish().isCompleted(); ++frame, step())
        chestShown |= alone->backing->chestsStep->container->activeSelf();
    EXPECT_TRUE(alone->onFinish().isCompleted());
    EXPECT_FALSE(chestShown);

    const auto rewards = build(RewardScreenSamples::data("rewards"));
    rewards->onEnter();
    bool chest = false, currencies = false, tokens = false;
    for (int frame = 0; frame < 60 * 60 && !rewards->onFinish().isCompleted(); ++frame, step()) {
        chest |= rewards->backing->chestsStep->container->activeSelf();
        currencies |= rewards->backing->currenciesStep->container->activeSelf() && chest;
        // Shown, not merely active.
        tokens |= rewards->backing->tokensStep->container->activeSelf() &&
                  rewards->backing->tokensStep->container->getComponent<CanvasGroup>()->alpha() == 1 && currencies;
    }
    EXPECT_TRUE(rewards->onFinish().isCompleted());
    EXPECT_TRUE(chest && currencies && tokens);
    EXPECT_EQ(rewards->currentStep(), nullptr);

    EXPECT_THROW(build({Screen::RewardsDatas{}}), ArgumentException);
}

TEST_F(MatchRewardScreenTest, ShowOpensBehindAShadeAndGoesBackBehindAnotherWithItsAction) {
    const auto screen = build(RewardScreenSamples::data("currencies"));
    std::vector<std::string> order;
    screen->show(sc, [&] { order.push_back(toText(sc.active().value()->screenType())); });
    EXPECT_TRUE(shade->inTransition());
    EXPECT_NE(sc.active().value(), screen);
    throughShade();
    EXPECT_EQ(sc.active().value(), screen);
    ASSERT_TRUE(runToEnd(*screen));
    // The action runs at once, the step back once the shade covers all.
    EXPECT_EQ(order, std::vector<std::string>{"Rewards"});
    EXPECT_TRUE(shade->inTransition());
    throughShade();
    EXPECT_EQ(sc.active().value()->screenType(), GameScreenType::Loading);

    screen->show(sc, [&] { order.push_back("again"); });
    EXPECT_FALSE(shade->inTransition());
    EXPECT_EQ(order.size(), 1u);
    const auto errors = takeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], ::testing::HasSubstr("show on used MatchRewardScreen called from `"));
    EXPECT_THAT(errors[0], ::testing::HasSubstr("`! Ignoring."));
}

TEST_F(MatchRewardScreenTest, AScreenThatItsCallerLetGoStillOpensAndRunsItsAction) {
    std::weak_ptr<Screen::Init> left;
    int done = 0;
    {
        const auto screen = build(RewardScreenSamples::data("currencies"));
        screen->show(sc, [&] { ++done; });
        left = screen;
    }
    throughShade();
    const auto shown = left.lock();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(sc.active().value(), shown);
    ASSERT_TRUE(runToEnd(*shown));
    throughShade();
    EXPECT_EQ(done, 1);
}

TEST_F(MatchRewardScreenTest, APlainRewardsScreenClosedUnfinishedRunsItsActionOnceWithoutGoingBack) {
    const auto first = build(RewardScreenSamples::data("currencies"));
    int firstDone = 0, secondDone = 0;
    first->show(sc, [&] { ++firstDone; });
    throughShade();
    step(30);
    ASSERT_FALSE(first->onFinish().isCompleted());

    const auto second = build(RewardScreenSamples::data("currencies"));
    second->show(sc, [&] { ++secondDone; });
    throughShade();
    EXPECT_EQ(firstDone, 1);
    EXPECT_EQ(sc.active().value(), second);
    ASSERT_TRUE(runToEnd(*second));
    throughShade();
    EXPECT_EQ(firstDone, 1);
    EXPECT_EQ(secondDone, 1);
    // One step back, from the second to the screen below both.
    EXPECT_EQ(sc.active().value()->screenType(), GameScreenType::Loading);
}

TEST_F(MatchRewardScreenTest, AnAfterMatchScreenIsNotClosedByTheNextShow) {
    const auto match = build({bareMatch()});
    int matchDone = 0;
    match->show(sc, [&] { ++matchDone; });
    throughShade();
    const auto rewards = build(RewardScreenSamples::data("currencies"));
    rewards->show(sc, [] {});
    throughShade();
    EXPECT_EQ(matchDone, 0);
    EXPECT_EQ(sc.active().value(), rewards);
    ASSERT_TRUE(runToEnd(*rewards));
    throughShade();
    EXPECT_EQ(sc.active().value(), match);
}

} // namespace
} // namespace menus
