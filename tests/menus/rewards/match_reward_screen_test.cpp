/*
 * Drives the match reward screen frame by frame, with sample data in place of a server, and checks
 * what a player would see. Most tests build a screen, call onEnter, step frames until onFinish
 * completes while reading the step containers, the card texts, the current step or the time scale,
 * and then leave. The later ones open it through show with a screen controller and a shade, to
 * check the order of opening, finishing and going back. The game's time scale is shared state that
 * the screen changes, so tests check it and the fixture restores it.
 */
#include "menus/rewards/match_reward_screen.h"

#include <filesystem>
#include <fstream>
#include <set>

#include "../support/menu_test.h"
#include "core/json/json.h"
#include "menus/framework/screen_transitions.h"
#include "menus/framework/simple_screens.h"
#include "menus/rewards/reward_screen_preview.h"
#include "platform/engine/loop/time.h"
#include "progression/data/database/kestrum_db.h"
#include "reactive/trackers/disposable_tracker.h"
#include "server/content/game_content.h"
#include "toolkit/components/pointer_forwarders.h"
#include "toolkit/diagnostics/test_channel.h"

namespace menus {
namespace {

using qel::lib::Duration;

using Screen = MatchRewardScreen;

// Holds what the tests share: a loading screen at the bottom, a shade for transitions and a
// controller over both. Tests that call onEnter themselves bypass the controller; only those that
// use show go through the shade.
class MatchRewardScreenTest : public testing::MenuTest {
protected:
    // The members with initialisers below are made before this body runs, so nothing in them can
    // count on this Init call. Screens are built inside the tests, after it.
    MatchRewardScreenTest() { game::KestrumDB::Init(); }

    void TearDown() override {
        // The time scale is static and outlives the test. A test that stops early at a failed
        // ASSERT never reaches onLeave, and without this reset the next test would run at 2, at
        // the skip speed or stopped at 0.
        Time::setTimeScale(1);
        MenuTest::TearDown();
    }

    /// With the top bar's counters as the currencies' targets.
    std::shared_ptr<Screen::Init> build(Screen::MatchRewardsDataOrRewardsData data, bool isDoubled = false,
                                        bool allowSkipping = true) {
        const auto root = instantiate(Resources::require<SceneNode>("templates/menus/rewards/match_reward_screen"));
        const auto screen = root->getComponent<MatchRewardScreen>();
        // The counters must exist before the particles are made, because the particles take them
        // as their targets. Building a second screen in one test replaces this member with the new
        // bar's counters.
        counters = RewardScreenSamples::counterTexts(
            instantiate(Resources::require<SceneNode>("templates/menus/bars/top_bar"), root));
        return std::make_shared<Screen::Init>(
            screen, std::move(data), counters, RewardScreenSamples::currencyParticles(*screen, counters), isDoubled,
            RewardScreenSamples::rankTable(), game::GameConfigAsset::instance(), allowSkipping);
    }

    Screen::CounterTexts counters;

    /// A match that gave nothing but the character's appearance.
    static Screen::MatchRewardsData bareMatch() {
        // The sample's match data is the left side of the either, plain rewards being the other
        // side; leftOrThrow makes a wrong sample fail here. The changes below go to a local copy.
        // characterXp keeps the sample's value, so the tests of the character's card set it
        // themselves to agree with characterXPtoGive.
        auto data = RewardScreenSamples::data("match").either.leftOrThrow();
        data.charStats.characterXPtoGive = 0;
        data.charStats.weaponsWithXps.clear();
        data.totalKeysGiven = ChestKeys{0};
        data.maybeMmrChange = None;
        return data;
    }

    /// Steps until the screen finishes, at most `seconds` of frames; false when it did not.
    bool runToEnd(const Screen::Init& screen, float seconds = 60) {
        // The check comes before the step, so a screen that has already finished is not stepped
        // again. With the default of 60 that is at most 3600 steps, and the check after the loop
        // still counts a finish on the last one.
        for (int frame = 0; frame < seconds * 60; ++frame) {
            if (screen.onFinish().isCompleted()) return true;
            step();
        }
        return screen.onFinish().isCompleted();
    }

    /// Steps the screen with frames of these lengths in turn until it finishes, calling `each` after every frame;
    /// false when it has not finished within a bound that only a hang reaches.
    bool runToEnd(const Screen::Init& screen, const std::vector<float>& frameSeconds,
                  const std::function<void()>& each) {
        // The bound counts frames, not seconds: 100,000 frames of 1/240 s are about 416 seconds,
        // and longer frames give more.
        for (std::size_t frame = 0; frame < 100'000 && !screen.onFinish().isCompleted(); ++frame) {
            // The lengths repeat from the start when they run out, so the list must not be empty:
            // the remainder would divide by zero.
            step(1, frameSeconds[frame % frameSeconds.size()]);
            each();
        }
        return screen.onFinish().isCompleted();
    }

    /// Steps until the shade has come and gone.
    void throughShade() {
        // Without the limit a shade that never ends would hang the run; with it, the expectation
        // below fails instead. Calling this when no transition runs steps nothing and passes.
        for (int frame = 0; frame < 120 && shade->inTransition(); ++frame) step();
        EXPECT_FALSE(shade->inTransition());
    }

    // The screen that the controller starts from. Tests that go back expect to land here, which
    // they recognise by the Loading type.
    Handle<LoadingScreen> home = spawn("LoadingScreen: {}")->getComponent<LoadingScreen>();
    // Initialised by a lambda because the component needs its image and duration set before the
    // controller receives it.
    Handle<ScreenTransitions> shade = [this] {
        const auto node = spawn("Image: {color: 000000}");
        const auto transitions = node->addComponent<ScreenTransitions>();
        transitions->transitionImage = node->getComponent<Image>();
        transitions->screensTransitionDuration = Duration(100);
        return transitions;
    }();
    // Must stay declared after home and shade: members are initialised in order of declaration,
    // and this one uses both.
    GameScreenController sc{std::make_shared<LoadingScreen::Init>(home), shade};
};

// With no keys given there is nothing to animate on the main screen afterwards, so that data is
// none even before the screen is entered.
TEST_F(MatchRewardScreenTest, AMatchThatGaveNothingShowsOnlyTheCharacterAndFinishes) {
    const auto screen = build({bareMatch()});
    EXPECT_TRUE(screen->afterRewardsAnimationData().isNone());
    screen->onEnter();
    EXPECT_EQ(Time::timeScale(), 2);
    step(3);
    // By the third frame the containers of the steps without data must be inactive, while the
    // character itself still has to appear by the end.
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
    // The process id keeps test processes that run at the same time from writing to each other's
    // file.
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
    // Closed before the file is read back, so that no line is still waiting to be written.
    TestChannel::close();
    std::vector<std::string> levels;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const JsonNode node = qel::lib::Json::Deserialize(line);
        const JsonObject& object = *node.asObject();
        const JsonNode* event = object.find("event");
        // Other events may share the channel, so lines without an event name or with another one
        // are passed over. The level and token fields are then read without a check, as this event
        // must carry both.
        if (!event || *event != JsonNode("characterLevel")) continue;
        levels.push_back(qel::lib::Json::Serialize(*object.find("level")) + " +" +
                         qel::lib::Json::Serialize(*object.find("researchTokens")));
    }
    // The stream is closed before the removal because some platforms refuse to delete an open
    // file. The assertions wait until after it, so a failure leaves no file behind.
    in.close();
    std::filesystem::remove(file);
    ASSERT_TRUE(finished);
    // Level 1 is missing on purpose: the match starts there, so it must not be reported. The
    // comparison is of ordered lists, so a repeated, missing or swapped level fails too.
    std::vector<std::string> expected;
    for (std::uint32_t level : {2u, 3u, 4u})
        expected.push_back(format("{0} +{1}", level, stats.researchTokensPerLevelUp.calculate(level)));
    EXPECT_EQ(levels, expected);
}

/// Frame times that the game may meet: a fast display's to a loaded machine's and the longest that the game's clocks
/// follow (a third of a second), each held, and an uneven run of them.
const std::vector<std::pair<std::string, std::vector<float>>>& frameTimes() {
    // Built once and returned by reference, which stays valid for the whole run. Entries with a
    // single length hold it on each frame; the uneven one cycles through its seven.
    static const std::vector<std::pair<std::string, std::vector<float>>> times = {
        {"1/240 s", {1 / 240.f}}, {"1/144 s", {1 / 144.f}},
        {"1/60 s", {1 / 60.f}},   {"1/30 s", {1 / 30.f}},
        {"1/10 s", {1 / 10.f}},   {"1/5 s", {1 / 5.f}},
        {"1/3 s", {1 / 3.f}},     {"uneven", {1 / 240.f, 1 / 5.f, 1 / 60.f, 1 / 8.f, 1 / 144.f, 1 / 3.f, 1 / 30.f}},
    };
    return times;
}

// The character's card shows the research tokens of each level that it reaches, one level after the other and each
// for a frame at least, beside that level's number, however fast or slowly frames come and whether or not the player
// asked to skip just before it: the tokens of the levels reached, summed, are what the server credits for that
// experience, and the last figure is the final level's. The level it starts at gives nothing.
TEST_F(MatchRewardScreenTest, TheCharacterCardShowsEachLevelsTokensAtEveryFrameRate) {
    const game::ResearchTokensPerLevelUp perLevel{1.5f, 2};
    const server::LevelUpResearchTokens credit{perLevel.multiplier, perLevel.addition};
    // The first two cases end at the same experience by different ways: 5 + 32 = 37, and 5 + 16
    // doubled = 37. The last ends at 1 + 5 = 6, short of the 10 that level 1 costs, so no level is
    // reached and the sum of tokens must be 0.
    const struct {
        std::string what;
        std::vector<std::uint16_t> costs;
        std::uint16_t step;
        std::uint32_t initial, toGive;
        bool doubled;
    } cases[] = {
        {"three levels", {10, 10, 10, 10}, 100, 5, 32, false},
        {"three levels, doubled", {10, 10, 10, 10}, 100, 5, 16, true},
        {"seven short levels", {}, 1, 0, 30, false},
        {"within a level", {10, 10, 10, 10}, 100, 1, 5, false},
    };
    for (const auto& c : cases) {
        for (const bool skipped : {false, true}) {
            for (const auto& [rate, seconds] : frameTimes()) {
                SCOPED_TRACE(format("{0}, {1}{2}", c.what, rate, skipped ? ", skipped before the card" : ""));
                auto data = bareMatch();
                auto& stats = data.charStats;
                stats.characterLevelFormula = {c.costs, c.step};
                stats.researchTokensPerLevelUp = perLevel;
                stats.initialCharacterXP = c.initial;
                stats.characterXPtoGive = c.toGive;
                data.characterXp = c.toGive;
                const auto screen = build({data}, c.doubled);
                const auto& card = *screen->backing->fillCharacterBarStep;
                // Each level as the card showed it, with its tokens; the frames where the two disagreed.
                std::vector<std::pair<std::uint32_t, std::string>> shown;
                int disagreeing = 0;
                screen->onEnter();
                // A press during the screen's entry speeds the rest up, the card included.
                if (skipped) click(screen->backing->screenClick);
                const bool finished = runToEnd(*screen, seconds, [&] {
                    // Frames before the card appears and after it goes say nothing about levels,
                    // so they are not recorded.
                    if (!card.container->activeInHierarchy()) return;
                    const std::string levelText = card.xpAndLevelBar->progressLevelText->text();
                    // An ASSERT leaves only this callback, not the test: the remaining frames
                    // still run, and the failure is picked up by HasFailure below.
                    ASSERT_EQ(levelText.rfind("LVL ", 0), 0u) << levelText;
                    const auto level = std::uint32_t(std::stoul(levelText.substr(4)));
                    const std::string tokens = card.researchTokensText->text();
                    if (tokens != format("+{0}", perLevel.calculate(level))) ++disagreeing;
                    // Adds an entry only when the level changes, so a level held for many frames
                    // counts once. A return to an earlier level would add it again and break the
                    // comparison with the expected list.
                    if (shown.empty() || shown.back().first != level) shown.emplace_back(level, tokens);
                });
                screen->onLeave();
                ASSERT_TRUE(finished);
                EXPECT_EQ(disagreeing, 0) << "frames whose tokens are not their level's";
                // The case holds the experience before doubling, while the card and the server's
                // credit both work with the doubled amount: 16 becomes 32.
                const std::uint32_t gained = c.toGive * (c.doubled ? 2 : 1);
                const server::LevelFormula formula{{c.costs.begin(), c.costs.end()}, c.step};
                // The server's formula counts levels from 0 and the card from 1, hence the added
                // one. In the first case 5 gives level 0, shown as 1, and 37 gives level 3, shown
                // as 4, so levels 1 to 4 are expected.
                const std::uint32_t first = formula.levelOf(c.initial) + 1,
                                    last = formula.levelOf(c.initial + gained) + 1;
                std::vector<std::uint32_t> levels, expected;
                std::uint64_t summed = 0;
                for (const auto& [level, tokens] : shown) levels.push_back(level);
                for (std::uint32_t level = first; level <= last; ++level) expected.push_back(level);
                EXPECT_EQ(levels, expected) << "each level once, in order";
                // Starts at the second entry because the first is the level the match began at,
                // which gives nothing. The substr drops the leading plus sign.
                for (std::size_t i = 1; i < shown.size(); ++i) summed += std::stoull(shown[i].second.substr(1));
                EXPECT_EQ(summed, credit.forXp(formula, c.initial, c.initial + gained)) << "what the server credits";
                ASSERT_FALSE(shown.empty());
                EXPECT_EQ(shown.back().second, format("+{0}", perLevel.calculate(last))) << "the last figure";
                // Stops at the first failing combination. There are 4 cases, 2 ways of skipping
                // and 8 frame times, and one fault would otherwise be reported up to 64 times.
                if (HasFailure()) return;
            }
        }
    }
}

// The rating card counts from the rating before the match to the one after and shows that last, however slowly
// frames come: it never shows a figure beyond either end, nor leaves before the credited figure has shown for the
// pause before its exit.
TEST_F(MatchRewardScreenTest, TheRatingCardEndsOnTheCreditedRatingAtEveryFrameRate) {
    const struct {
        std::string what;
        std::int32_t from, to;
    } cases[] = {
        {"a loss of 15", 985, 970},
        {"a gain into the next rank", 1190, 1210},
        {"a loss into the rank below", 1210, 1150},
        {"no change", 1100, 1100},
    };
    for (const auto& [what, from, to] : cases) {
        for (const auto& [rate, seconds] : frameTimes()) {
            SCOPED_TRACE(format("{0}, {1}", what, rate));
            auto data = bareMatch();
            data.maybeMmrChange = some(online::MatchFinished::MMRChange{MMR{from}, MMR{to}});
            const auto screen = build({data});
            const auto& card = *screen->backing->rankStep;
            std::vector<std::int32_t> shown;
            // Game seconds that the card stood at the credited figure before it left.
            float atTheEnd = 0;
            bool left = false;
            screen->onEnter();
            const bool finished = runToEnd(*screen, seconds, [&] {
                if (left) return;
                // A hidden card means two things: it has not come yet, while nothing has been
                // recorded, or it has left for good. After it has left, the callback ignores all
                // further frames.
                if (!card.container->activeInHierarchy()) {
                    left = !shown.empty();
                    return;
                }
                const std::int32_t figure = std::stoi(card.currentScore->text());
                // A changed figure restarts the clock, so the frame where it first shows is not
                // counted and only time spent standing at the credited figure adds up.
                if (shown.empty() || shown.back() != figure) {
                    shown.push_back(figure);
                    atTheEnd = 0;
                } else if (figure == to) {
                    atTheEnd += Time::deltaTime();
                }
            });
            screen->onLeave();
            ASSERT_TRUE(finished);
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(shown.front(), from);
            EXPECT_EQ(shown.back(), to) << "the last figure";
            // Neighbouring figures always differ, so one comparison tells the direction: from 985
            // to 970 each must be lower than the last. With no change the bounds are both 1100, so
            // any second figure would fail.
            for (std::size_t i = 1; i < shown.size(); ++i) {
                EXPECT_EQ(shown[i] < shown[i - 1], to < from) << "figure " << i << " counts the other way";
                EXPECT_GE(shown[i], std::min(from, to));
                EXPECT_LE(shown[i], std::max(from, to));
            }
            // The small allowance absorbs the rounding from adding up many float frame times.
            EXPECT_GE(atTheEnd + 1e-4f, card.delayBeforeAnimationOut.seconds()) << "the credited figure's stay";
            if (HasFailure()) return;
        }
    }
}

// The expected pair is the total after doubling and the keys the match itself gave: 3 doubled
// gives 6 and 3, and undoubled gives 3 and 3. No keys give none, even when doubled. The screen is
// never entered, as this data is ready once it is built.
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
    // The lambda hides the fixture's method of the same name, so the call inside it has to be
    // qualified.
    const auto click = [&] { testing::MenuTest::click(screen->backing->screenClick); };
    // Steps at most 3600 frames until the condition holds, then asks once more so that a state
    // reached on the last step counts.
    const auto stepUntil = [&](auto isIt) {
        for (int frame = 0; frame < 60 * 60 && !isIt(); ++frame) step();
        return isIt();
    };
    // The cast gives null both for another kind of step and for no step at all, so it is safe to
    // ask between steps.
    ASSERT_TRUE(stepUntil([&] { return std::dynamic_pointer_cast<RankStep::Init>(screen->currentStep()) != nullptr; }));
    click();
    EXPECT_EQ(Time::timeScale(), 2);
    ASSERT_TRUE(stepUntil(
        [&] { return std::dynamic_pointer_cast<FillBarStepCharacter::Init>(screen->currentStep()) != nullptr; }));
    // Back is reported as handled, so it goes no further, yet the speed stays at 2 as it did after
    // the click during the rank step.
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

// Each part of a match's data shows its own step, whatever else the match gave.
TEST_F(MatchRewardScreenTest, EachPartOfAMatchShowsItsOwnStepAlone) {
    const auto full = RewardScreenSamples::data("match").either.leftOrThrow();
    enum class Kind { Rank, Character, Weapons, Score };
    struct Case {
        const char* name;
        std::function<void(Screen::MatchRewardsData&)> give;
        Kind shown;
    };
    // The lambdas refer to the full sample rather than copy it, so it must outlive this list. Each
    // one fills a single field of a fresh bare match, so nothing carries over between cases.
    const std::vector<Case> cases{
        {"rating", [&](auto& data) { data.maybeMmrChange = full.maybeMmrChange; }, Kind::Rank},
        {"xp", [&](auto& data) { data.charStats.characterXPtoGive = 40; }, Kind::Character},
        {"weapons", [&](auto& data) { data.charStats.weaponsWithXps = full.charStats.weaponsWithXps; }, Kind::Weapons},
        {"keys", [&](auto& data) { data.totalKeysGiven = ChestKeys{2}; }, Kind::Score},
    };
    // If the sample lacked a rating change or weapons, those cases would give nothing and fail
    // further down for a reason that is hard to see.
    ASSERT_TRUE(full.maybeMmrChange.isSome());
    ASSERT_FALSE(full.charStats.weaponsWithXps.empty());
    for (const auto& [name, give, shown] : cases) {
        auto data = bareMatch();
        give(data);
        const auto screen = build({data});
        screen->onEnter();
        std::set<Kind> seen;
        // Looks at the current step after each frame, for up to 7200 frames. The set keeps one
        // entry per kind however long a step lasts, so a second kind shown even briefly makes it
        // differ from the expected one.
        for (int frame = 0; frame < 120 * 60 && !screen->onFinish().isCompleted(); ++frame) {
            step();
            const auto& current = screen->currentStep();
            if (std::dynamic_pointer_cast<RankStep::Init>(current)) seen.insert(Kind::Rank);
            if (std::dynamic_pointer_cast<FillBarStepCharacter::Init>(current)) seen.insert(Kind::Character);
            if (std::dynamic_pointer_cast<WeaponsXPStep::Init>(current)) seen.insert(Kind::Weapons);
            if (std::dynamic_pointer_cast<MatchScoreStep::Init>(current)) seen.insert(Kind::Score);
        }
        ASSERT_TRUE(screen->onFinish().isCompleted()) << name;
        EXPECT_EQ(seen, std::set<Kind>{shown}) << name;
        screen->onLeave();
    }
}

// Disposal has to do what onLeave does for the time scale, since a disposed screen is not left in
// the usual way. The click first raises the speed, so the return to 1 is from the skip speed.
TEST_F(MatchRewardScreenTest, AScreenDisposedMidSequenceSetsTheTimeScaleBackToOne) {
    const auto screen = build(RewardScreenSamples::data("match"));
    screen->onEnter();
    step(30);
    testing::MenuTest::click(screen->backing->screenClick);
    ASSERT_FALSE(screen->onFinish().isCompleted());
    ASSERT_NE(Time::timeScale(), 1);
    screen->Dispose();
    EXPECT_EQ(Time::timeScale(), 1);
    // Gives a sequence that is still running time to move on; the finish must not complete after
    // disposal.
    step(60);
    EXPECT_FALSE(screen->onFinish().isCompleted()) << "the sequence stopped with it";
}

// The character's and the weapons' counts end at normal speed, whether the screen ran at double speed or was skipped.
TEST_F(MatchRewardScreenTest, TheCharactersAndTheWeaponsCountsEndAtNormalSpeed) {
    const auto screen = build(RewardScreenSamples::data("match"));
    screen->onEnter();
    const auto stepUntil = [&](auto isIt) {
        for (int frame = 0; frame < 60 * 60 && !isIt(); ++frame) step();
        return isIt();
    };
    ASSERT_TRUE(stepUntil(
        [&] { return std::dynamic_pointer_cast<FillBarStepCharacter::Init>(screen->currentStep()) != nullptr; }));
    EXPECT_EQ(Time::timeScale(), 2);
    ASSERT_TRUE(
        stepUntil([&] { return std::dynamic_pointer_cast<WeaponsXPStep::Init>(screen->currentStep()) != nullptr; }));
    EXPECT_EQ(Time::timeScale(), 1) << "after the character's count";
    // The click comes after the speed has already dropped to 1, so the check below covers the
    // return from the skip speed and the one above covers the return from 2.
    testing::MenuTest::click(screen->backing->screenClick);
    EXPECT_EQ(Time::timeScale(), screen->backing->speedUp);
    ASSERT_TRUE(
        stepUntil([&] { return std::dynamic_pointer_cast<MatchScoreStep::Init>(screen->currentStep()) != nullptr; }));
    EXPECT_EQ(Time::timeScale(), 1) << "after the weapons' counts";
}

// Runs the same match with and without doubling. The mark and the doubler must be hidden on the
// card's first visible frame in both, and appear later only in the doubled one.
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
            // Judged on the first visible frame only; later frames must not overwrite it, since by
            // then the mark is expected.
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
    // Holding the previous step keeps it alive, so a later step cannot reuse its address and be
    // mistaken for it.
    std::shared_ptr<game::RewardStep::Init> last;
    for (int frame = 0; frame < 120 * 60 && !screen->onFinish().isCompleted(); ++frame) {
        step();
        const auto weapons = std::dynamic_pointer_cast<WeaponsXPStep::Init>(screen->currentStep());
        // Counts a step once, on the first frame where it has weapons, rather than on each frame
        // it lasts.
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
    // Counts only the tokens that are active in the scene, so one that has landed and been
    // switched off drops out of the number.
    const auto inFlight = [&] {
        std::size_t count = 0;
        for (const auto& particle : controller->node().getComponentsInChildren<game::RewardParticle>(false))
            count += particle->node().activeInHierarchy() ? 1 : 0;
        return count;
    };
    // Waits for the held flight to stop the time, for at most 1200 frames. TearDown later brings
    // the scale back from 0.
    for (int frame = 0; frame < 20 * 60 && Time::timeScale() != 0; ++frame) step();
    ASSERT_EQ(Time::timeScale(), 0);
    EXPECT_EQ(inFlight(), controller->particlesLimit);
    // Frames still run while the game time stands still, so a token moved by frames instead of
    // game time would land here and lower the count.
    for (int frame = 0; frame < 120; ++frame) step();
    EXPECT_EQ(inFlight(), controller->particlesLimit) << "none lands";
    EXPECT_FALSE(screen->onFinish().isCompleted());
    tracker.Dispose();
}

// The last argument of build turns skipping off. The speed must then stay at the 2 set on entry,
// and back still counts as handled so that it cannot close the screen.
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
    // Only the chest is filled in, so the screen has no other reward to show a step for and has to
    // finish within the 600 frames without its container turning on.
    Screen::RewardsData chestOnly;
    chestOnly.maybeChest =
        some(Screen::ChestAndCount{game::GameConfigAsset::instance()->chests.chest("gold").get(), 1});
    const auto alone = build({Screen::RewardsDatas{ImmutableList<Screen::RewardsData>({chestOnly})}});
    alone->onEnter();
    bool chestShown = false;
    // The step sits in the loop's increment, so each pass looks first and steps afterwards; the
    // state right after onEnter is included.
    for (int frame = 0; frame < 600 && !alone->onFinish().isCompleted(); ++frame, step())
        chestShown |= alone->backing->chestsStep->container->activeSelf();
    EXPECT_TRUE(alone->onFinish().isCompleted());
    EXPECT_FALSE(chestShown);

    const auto rewards = build(RewardScreenSamples::data("rewards"));
    rewards->onEnter();
    // Each flag needs the one before it, so the three prove the order as well as the presence:
    // currencies count only once the chest has been seen, and tokens only once the currencies
    // have.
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
    // After plain rewards no step remains current, whereas a match leaves its score step in place
    // at the end.
    EXPECT_EQ(rewards->currentStep(), nullptr);

    // An empty list of rewards is refused when the screen is built, not when it is entered.
    EXPECT_THROW(build({Screen::RewardsDatas{}}), ArgumentException);
}

TEST_F(MatchRewardScreenTest, ShowOpensBehindAShadeAndGoesBackBehindAnotherWithItsAction) {
    const auto screen = build(RewardScreenSamples::data("currencies"));
    std::vector<std::string> order;
    // Recording the active screen's type, rather than a fixed word, shows that this screen is
    // still on top when the action runs.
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

    // A screen can be shown once. The second call starts no transition, drops its action and
    // reports one error, which is taken below and compared by its parts.
    screen->show(sc, [&] { order.push_back("again"); });
    EXPECT_FALSE(shade->inTransition());
    EXPECT_EQ(order.size(), 1u);
    const auto errors = takeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], ::testing::HasSubstr("show on used MatchRewardScreen called from `"));
    EXPECT_THAT(errors[0], ::testing::HasSubstr("`! Ignoring."));
}

TEST_F(MatchRewardScreenTest, AScreenThatItsCallerLetGoStillOpensAndRunsItsAction) {
    // A weak pointer watches the screen without keeping it alive, so the lock below succeeds only
    // if show made something else hold it while the shade was coming.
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

// Showing a second plain rewards screen closes the first one, whose caller still gets its action,
// exactly once. The first must not step back as well, or the second would be taken off early.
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

// A match screen differs from plain rewards here: the next show covers it instead of closing it.
// Its action has not run by then, and it is active again when the rewards on top of it finish.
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
