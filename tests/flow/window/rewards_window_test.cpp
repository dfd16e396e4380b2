// The screens that reward play, worked in the game's main scene with real clicks over the local server: a finished
// match's reward sequence, the wheel spun for keys and for an ad with its prize doubled, a level reward, the shop's
// gold and daily offer for gems, a purchase without the gems for it, the daily missions and the inbox. What the menu
// credits is checked against what the server stored and what a new login reads.
//     xvfb-run -s "-screen 0 1280x720x24" build/dev/bin/flow_tests --gtest_filter='RewardsWindow*'
// With WINDOW_TEST_SHOTS set to a folder, the screens after each step and the tokens in flight are saved there.

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "flow/support/main_scene.h"
#include "flow/window/menu_window_fixture.h"
#include "game/screens/rewards/particle_token_controller.h"
#include "menus/bars/sidebar.h"
#include "menus/bars/top_bar.h"
#include "menus/framework/inbox_popup.h"
#include "menus/framework/message_popup.h"
#include "menus/levels/level_rewards_screen.h"
#include "menus/quests/daily_quests.h"
#include "menus/rewards/match_reward_screen.h"
#include "menus/shop/shop_screen.h"
#include "menus/skills/unlock_popup.h"
#include "menus/wheel/spin_wheel_screen.h"
#include "online/records/state/game_state.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/render/graphics.h"
#include "server/content/json_fields.h"
#include "server/local_server.h"
#include "server/support/recorded_match.h"

namespace flow::testing {
namespace {

using namespace std::chrono_literals;
using menus::testing::clickAt;

/// The server's content, as the fixture's server reads it.
std::shared_ptr<const server::GameContent> serverContent() {
    // Each call reads the default content from disk again, so the tests that need it keep the
    // returned pointer in a local for their whole run. It is the default folder also in the wheel
    // test, whose server runs on a changed copy: that copy differs in the ad switch alone, so the
    // wheel's rules read here still hold.
    return server::GameContent::load(server::defaultContentDir(), server::defaultContentDir().parent_path());
}

// Adds to the menu fixture an observer that runs every frame. What plays between two steps, such
// as reward cards and flying tokens, is gone by the time a step's checks run, so `watch` notes it
// in the fields below and the tests compare those notes with the stored account.
class RewardsWindowTest : public MenuWindowTest {
protected:
    void SetUp() override {
        MenuWindowTest::SetUp();
        // A skip in the base's SetUp returns from that function alone, so it has to be asked for
        // here before anything uses the account.
        if (IsSkipped()) return;
        // The test's name is part of the prefix, so the pictures of different tests don't
        // overwrite each other in one folder.
        shotPrefix = format("rewards-{0}-", ::testing::UnitTest::GetInstance()->current_test_info()->name());
        passMenuHighlights();
    }

    /// Runs the steps while watching every frame what the reward screen shows and the tokens in the air.
    void play(std::vector<WindowStep> steps, std::chrono::seconds limit = 120s) {
        // The hook holds `this`, so it is taken off again once the run is over and before the
        // fixture goes away.
        const auto hook = FrameLoop::hooks(Phase::Input).add([this] { watch(); });
        run(std::move(steps), limit);
        FrameLoop::hooks(Phase::Input).remove(hook);
        // `lastMenu` is the text of the last watched frame, which can still be printed when the
        // menu itself is gone after the run.
        if (HasFailure()) std::printf("the menu at the end: %s; most tokens in the air %d\n", lastMenu.c_str(), most);
    }

    /// What the menu was doing, for a run that got stuck.
    static std::string describeMenu() {
        // There is no controller before the login and while the main scene loads again, and both
        // are ordinary moments for a caller that runs each frame.
        const auto* c = menuControllerOrNull();
        if (!c) return "no menu";
        const auto active = c->activeScreen().value();
        return format("screen {0}, shade {1}, waiting {2}, popup {3}",
                      active.isSome() ? toText(active.get()->screenType()) : std::string("none"),
                      screenTransitionRunning(), c->waitingForServer.activated().value(),
                      c->maybeActivePopup().isSome());
    }

    void watch() {
        // Taken before the early returns below, so that a run stuck without a menu is described as
        // well.
        lastMenu = describeMenu();
        // The frame is counted when a folder is set, and each 120th picture goes over the one
        // before: frames 120, 240 and 360 all write the same "latest" file, which ends up showing
        // roughly where a stuck run stands.
        if (const char* shots = std::getenv("WINDOW_TEST_SHOTS"); shots && ++frames % 120 == 0)
            Graphics::captureScreenshot(format("{0}/{1}latest.png", shots, shotPrefix));
        // Without a menu or its screens the frame is left out whole: the counts of tokens and
        // flights keep their values, and a flight under way is not taken as ended.
        auto* c = menuControllerOrNull();
        if (!c || !c->screens) return;
        const Handle<MatchRewardScreen> rewards = c->screens->matchRewardScreen();
        if (rewards && rewards->node().activeInHierarchy()) {
            // These names are what the tests look for in `stepsSeen`, such as "score" before the
            // click that skips the sequence; renaming one here without the test would leave that
            // step waiting until the limit.
            const std::pair<const char*, Handle<game::RewardStep>> steps[] = {
                {"rank", rewards->rankStep},         {"character", rewards->fillCharacterBarStep},
                {"weapons", rewards->weaponsXpStep}, {"score", rewards->matchScoreStep_},
                {"chest", rewards->chestsStep},      {"currencies", rewards->currenciesStep},
                {"tokens", rewards->tokensStep},
            };
            // A step shows its container while it plays.
            for (const auto& [name, step] : steps)
                if (step && step->container && step->container->activeInHierarchy()) stepsSeen.insert(name);
            if (rewards->rankStep->container->activeInHierarchy()) {
                // The card shows its figure as plain digits, and `stoi` throws on a text that
                // doesn't start with a number. A figure is added when it differs from the last
                // one: frames showing 1000, 1000, 1004, 1010, 1010 leave 1000, 1004, 1010, so the
                // final element is the figure on which the card came to rest.
                const std::int32_t rating = std::stoi(rewards->rankStep->currentScore->text());
                if (ratings.empty() || ratings.back() != rating) ratings.push_back(rating);
            }
        }
        // Counted afresh each frame. Particles that exist but are inactive in the hierarchy don't
        // count as in the air.
        flying = 0;
        for (const auto& particle : findObjectsOfType<game::RewardParticle>())
            flying += particle->node().activeInHierarchy() ? 1 : 0;
        // `most` keeps the peak of the whole test for the failure messages, while `fullest` starts
        // again with every flight.
        most = std::max(most, flying);
        // The flight when it is fullest, once it has stopped growing for a frame.
        if (flying > 0 && flying >= fullest) {
            // An equal count stays in this branch, so the picture comes with the first frame that
            // has fewer tokens. With 3, 5, 5, 4, 0 in the air `fullest` becomes 5, the frame with
            // 4 takes the picture, and the frame with 0 ends the flight.
            fullest = flying;
        } else if (fullest > 0 && !shotOfFlight) {
            if (const char* shots = std::getenv("WINDOW_TEST_SHOTS"))
                Graphics::captureScreenshot(format("{0}/{1}flight{2}.png", shots, shotPrefix, flights));
            // Set also when no folder is given, and held until the flight ends: if the count
            // climbs again after the picture, the same flight gets no second one. The file's
            // number is the count of flights ended so far, so the first is 0.
            shotOfFlight = true;
        }
        // A flight ends when nothing is left in the air. Two bursts with an empty frame between
        // them therefore count as two, which is why the tests ask for at least so many flights and
        // not for an exact number.
        if (flying == 0 && fullest > 0) {
            ++flights;
            fullest = 0;
            shotOfFlight = false;
        }
    }

    // A reference into the running session's state, which changes as the menu credits things; a
    // test that wants to compare later has to copy the values first, as `balancesOf` does.
    static online::GameState::UserState& user() { return *session().gameState()->user(); }
    // Finds a node by its path below `root`. A null root and a path that leads nowhere both throw
    // with the path in the message, so a caller gets a node or an error that names what was looked
    // for.
    static Handle<SceneNode> under(Handle<SceneNode> root, std::string_view path) {
        const auto found = root ? root->find(path) : Handle<SceneNode>();
        if (!found) throw std::runtime_error(format("no {0}", path));
        return found;
    }
    template <class A>
    static Handle<SceneNode> nodeOfType() {
        // With no such object in the scene this gives a null node, which `under` then turns into
        // its error.
        return nodeOf(findObjectOfType<A>());
    }
    /// The message popup shows `text`.
    static bool messageShows(std::string_view text) {
        // Asked first, because `controller()` throws while there is no menu. A part of the message
        // is enough as `text`, so tests name a telling phrase and not the full wording.
        if (!menuSettled() || controller().maybeActivePopup().isNone()) return false;
        const auto popup = controller().screens->backing->messagePopup();
        return popup && popup->node().activeInHierarchy() && popup->messageText->text().find(text) != std::string::npos;
    }
    // The confirming button of the message popup. The steps that click it pair it with
    // `messageShows`, so that the click answers the question meant and not another message in the
    // same popup.
    static Handle<SceneNode> messageOk() {
        return under(nodeOf(controller().screens->backing->messagePopup()), "Panel/Foot/Buttons/Ok");
    }
    static std::shared_ptr<SpinWheelScreen::Init> wheel() { return controller().screens->spinWheelScreen(); }
    /// The wheel's prize shows on its overlay, whose buttons wait for a click.
    static bool prizeShown() {
        // The screen alone doesn't tell a wheel that waits for a spin from one that presents its
        // prize; the state that overrides its visuals does. With no override there is no prize on
        // show, and the option may not be read.
        if (!showing(GameScreenType::SpinWheel)) return false;
        const auto state = wheel()->visualsStateOverride().value();
        return state.isSome() && state.get().currentState == SpinWheelScreen::State::CantSpin;
    }
    /// The wheel shows and has stopped spinning.
    static bool spun() { return showing(GameScreenType::SpinWheel) && !wheel()->isSpinning().value(); }

    /// The control has stayed in one place for ten frames: what scrolls or glides in has come to rest.
    std::function<bool()> atRest(std::function<Handle<SceneNode>()> control) {
        // Shared, because a `std::function` copies its lambda: all copies must go on with one
        // count. It holds the last point and the number of calls in a row that found the control
        // there.
        auto last = std::make_shared<std::pair<std::pair<int, int>, int>>();
        return [control, last] {
            const auto node = control();
            // While the control is missing or hidden the answer is no and the count stays as it
            // was.
            if (!node || !node->activeInHierarchy()) return false;
            const auto point = menus::testing::screenPoint(node);
            // A control that stops at (640, 360) differs from the remembered point on the first
            // call, which sets the count to 0; the next ten calls raise it to 10, so the eleventh
            // is the first to say yes. One moved pixel starts the count again.
            last->second = point == last->first ? last->second + 1 : 0;
            last->first = point;
            return last->second >= 10;
        };
    }

    // The names from `watch`'s table whose containers were active in some frame. Nothing empties
    // it during a test, so a step can be asked for long after it has played.
    std::set<std::string> stepsSeen;
    /// The rating card's figures, as they changed frame by frame.
    std::vector<std::int32_t> ratings;
    /// Tokens in the air this frame; the most of the flight under way; the flights that have ended.
    int flying = 0, fullest = 0, flights = 0;
    bool shotOfFlight = false;
    std::string lastMenu;
    // `frames` moves on when screenshots are saved and serves to space them; `most` is the highest
    // count of tokens over the whole test.
    int frames = 0, most = 0;
};

/// The shop's daily offer of the given kind from the content's pool.
JsonNode offerOfType(const server::GameContent& content, std::string_view type) {
    // The first match in the pool's order is returned, as a copy that doesn't depend on the
    // content staying loaded.
    for (const JsonNode& offer : content.offerPool)
        if (server::JsonFields(offer, "offer").text("type") == type) return offer;
    throw std::runtime_error("no such offer in the pool");
}

/// The balances that prizes and purchases change: soft, hard, research tokens, skin tokens, doublers.
using Balances = std::array<std::int32_t, 5>;
// This and the overload below must list the balances in the same order, since the tests compare
// the menu's array with the server's element by element. The tests also index them by hand: 0 is
// gold and 1 is gems.
Balances balancesOf(const online::GameState::UserState& u) {
    return {u.softCurrency, u.hardCurrency, u.researchTokens, u.skinTokens, u.doublers};
}
Balances balancesOf(const server::PlayerState& s) {
    return {s.softCurrency, s.hardCurrency, s.researchTokens, s.skinTokens, s.doublers};
}

// The match is launched through the menu's session but played outside the window, until a seed
// gives a win; its result then enters the game by the same path as a real one. The reward screen
// is watched, clicked away, and what it credited is compared with the content's rules and with a
// second login.
TEST_F(RewardsWindowTest, AFinishedMatchPlaysItsRewardStepsAndANewLoginReadsWhatItCredited) {
    // With no research tokens at the start, the balance after the match is what the match gave,
    // and can be compared directly with the tokens for the levels reached.
    editAccount([](server::PlayerState& state) {
        state.researchTokens = 0;
        state.doublers = 0;
    });
    // Short matches, so that one is played in a moment.
    server->stop();
    // Changed while the server is stopped; it then starts again on the ports that it had, where
    // the game will look for it. The limit is 30 * 60 = 1800 frames.
    server->matchmaking.timeLimitFrames = 30 * 60;
    server->start(server->gamePort, server->replayPort);
    // These outlive the single steps: the lambdas below hold them by reference, and one step's
    // launch, match and recorder are read by later ones.
    Option<Future<Either<online::ServerAPI::RequestError, online::PreMatchStart::Response::Matched>>> launched;
    server::testing::RecordedMatch played;
    std::shared_ptr<game::control::ReplayRecorder> recorder;
    std::int64_t launchedAt = 0;
    int launches = 0;
    // Sends the request and returns at once; the reply is picked up by `wonLaunch`, which is asked
    // again until it is there. A second call replaces the earlier future.
    const auto launch = [&] {
        ++launches;
        launched = some(session().serverApi()->launchCampaign({CampaignStage{0}}));
    };
    // A won match with team points, as the reward steps show them all: the player's moves are the seed's. Each launch
    // draws the match's own random seed, and with some no seed of the player's wins: the stage is launched again.
    const auto wonLaunch = [&] {
        if (!launched || !launched.get().isCompleted()) return false;
        // A launch that the server refuses throws here, which ends the wait at once with the
        // error.
        const auto matched = launched.get().value().get().rightOrThrow();
        // Noted anew for each launch, so that the time of the match's end is reckoned from the
        // launch that was won.
        launchedAt = std::time(nullptr);
        const QGuid me = session().userId().id;
        for (std::uint32_t seed = 1; seed <= 12; ++seed) {
            // A recorder for each attempt, so that it holds one match alone. On a win the loop
            // returns with `recorder` and `played` from the same seed, and both are handed on
            // together.
            recorder = game::control::ReplayRecorder::withSender(None, Log::d());
            played = server::testing::recordMatch({{me.asString(), matched.matched}}, seed,
                                                  [&](const DetrixGame& game) { recorder->onMatchEnd(game); });
            const auto mine = played.matchResults.getPlayerStats(me);
            const bool won = played.matchResults.isWinner(me) && !played.matchResults.isDraw();
            // Leaves the loop at the first seed that fits. Team points are asked for besides the
            // win because the character's experience comes from them, and the checks after the new
            // login expect some.
            if (mine && mine.get().teamPoints > 0 && won) return true;
        }
        // The first launch counts too, so at most 8 launches with 12 seeds each, 96 matches, are
        // played before the test gives up. Otherwise a new launch goes out and the step stays not
        // ready until its reply has come.
        if (launches >= 8) throw std::runtime_error("no seed won any of 8 launches of the first campaign stage");
        launch();
        return false;
    };
    // The experience of the match's character before the match, for the tokens of the levels that it reaches.
    std::uint32_t xpBefore = 0;
    play({
        {"the main screen", [] { return showing(GameScreenType::Main); },
         [&] {
             menus::testing::focusGameWindow();
             launch();
         }},
        {"the first campaign stage, launched and won", wonLaunch,
         [&] {
             // Played as the game plays it, and reported as the match client reports it once it could have ended:
             // the server's reply becomes the pending rewards, and the main scene loads again.
             const auto matched = launched.get().value().get().rightOrThrow();
             const QGuid me = session().userId().id;
             // Read before the result is handed over: the rewards raise this figure, and the
             // levels gained follow from the difference.
             xpBefore = session()
                            .gameState()
                            ->upgradableState(
                                UpgradableGuid::fromString(played.matchResults.getPlayerStats(me).get().character.guid))
                            .xp.value;
             // The match was played in a moment, so the server's clock is moved to when it would
             // have ended: launched at second 1000 and lasting 40, it is reported at 1040.
             server->server->setNow(launchedAt + played.seconds());
             // The menu's way after a matched match: the server credits a campaign stage's match alike.
             const ServerMatchFinishedArgs args{
                 matched.matched.map.guid, matched.matched.gameMode(), false, nullptr, recorder, None};
             // Taken from the controller first, as the main scene that owns the controller is
             // about to be loaded again.
             const auto shared = controller().session;
             // The handler is built for this session and match, then called with the result. The
             // future passed along is already completed, so it holds nothing up.
             const auto finished = MainEntryPoint::gameFinished(MainEntryPoint::runServerMatchFinished(shared, args));
             (*finished)(played.matchResults, Future<Unit>::successful(Unit()));
         }},
        waitFor("the match's reward sequence", [] { return showing(GameScreenType::MatchRewards); }),
        // Its keys in the air, then a click anywhere skips the rest.
        click(
            "the screen, while the score's keys fly",
            [] { return controller().screens->matchRewardScreen()->screenClick; },
            [&] { return stepsSeen.contains("score") && flying > 0; }),
        {"back at the main screen", [] { return showing(GameScreenType::Main) && !screenTransitionRunning(); },
         [&] {
             // The click during the score skips what follows, so of the other steps just the two
             // that came before it can be counted on.
             EXPECT_TRUE(stepsSeen.contains("rank"));
             EXPECT_TRUE(stepsSeen.contains("character"));
             // `back()` of an empty vector is undefined, hence an assertion that leaves this
             // lambda before the next check.
             ASSERT_FALSE(ratings.empty());
             EXPECT_EQ(ratings.back(), user().mmr.mmr) << "the rating card's last figure, as credited";
             // The launch draws its map, and so how far the match's experience goes.
             const auto content = serverContent();
             const std::string character =
                 played.matchResults.getPlayerStats(session().userId().id).get().character.guid;
             const std::uint32_t xpAfter =
                 session().gameState()->upgradableState(UpgradableGuid::fromString(character)).xp.value;
             // The content's rule is applied to the experience on both sides of the match. If it
             // stayed within one level the expected number may be zero, so the test holds for
             // whichever map and seed was played.
             EXPECT_EQ(user().researchTokens, content->levelUpResearchTokens.forXp(
                                                  content->findUpgradable(character)->levelFormula, xpBefore, xpAfter))
                 << "the levels from " << xpBefore << " to " << xpAfter << " XP, and nothing for the win";
             // Last in the step, so that the second session logs in after the rewards have been
             // credited.
             startNewLogin();
         }},
        {"a new login", [&] { return newLogin && newLogin.get().isCompleted(); },
         [&] {
             const LoginOutcome outcome = newLogin.get().value().get();
             // The third alternative is the one that carries a session; `unsafeGetC` below may be
             // called on no other, so any other outcome is printed and ends the step.
             ASSERT_TRUE(outcome.isC()) << toText(outcome);
             // `shown` is the state that the menu changed as it credited the rewards, `read` the
             // one that the new session got from the server. A reward counted on one side alone
             // makes them differ.
             auto& shown = *session().gameState();
             auto& read = *outcome.unsafeGetC()->gameState();
             EXPECT_EQ(read.user()->researchTokens, shown.user()->researchTokens);
             EXPECT_EQ(read.user()->mmr, shown.user()->mmr);
             // Equality would hold as well if neither side had credited anything, so the rating
             // must also lie above 1000.
             EXPECT_GT(read.user()->mmr.mmr, 1000);
             EXPECT_EQ(read.user()->chestKeys, shown.user()->chestKeys);
             EXPECT_EQ(toText(read.user()->dailyQuests), toText(shown.user()->dailyQuests));
             // What the match gave: the character's experience from its team points, each weapon's its own.
             const auto mine = played.matchResults.getPlayerStats(session().userId().id).get();
             // Pairs each item with whether it should have gained. The character's flag follows
             // from its team points; a weapon that was carried but earned 0 must still be stored
             // with 0 experience.
             std::vector<std::pair<std::string, bool>> gained{{mine.character.guid, mine.teamPoints > 0}};
             for (const auto& [weapon, xp] : mine.weaponXPs.map) gained.emplace_back(weapon.guid, xp > 0);
             for (const auto& [guid, expected] : gained) {
                 const auto stored = read.upgradableState(UpgradableGuid::fromString(guid));
                 EXPECT_EQ(stored.xp, shown.upgradableState(UpgradableGuid::fromString(guid)).xp) << guid;
                 EXPECT_EQ(stored.xp.value > 0, expected) << guid;
             }
         }},
    });
    // The click cuts the sequence short while keys are in the air; their flight counts once none
    // of them is left.
    EXPECT_GE(flights, 1) << "the keys flew to their counter";
}

// Spins twice: once for keys, with the prize doubled, and once for an ad, with the prize taken as
// it is. After each spin the menu's balances are held against the stored ones, and the first gain
// also against the wheel's own table.
TEST_F(RewardsWindowTest, TheWheelSpinsForKeysAndForAnAdAndDoublesAPrize) {
    const auto content = serverContent();
    // The server as the phone build meets it, with rewarded videos; the phone stand-in shows them.
    const auto withAds = server->dataDir / "content";
    // The server gets a copy inside its data folder, so the setting changed below doesn't touch
    // the content that other tests read.
    std::filesystem::copy(server::defaultContentDir(), withAds, std::filesystem::copy_options::recursive);
    {
        // The file is read whole before it is opened for writing, which empties it. The writing
        // stream is a temporary that closes at the end of its statement, so the text is complete
        // on disk before the server starts.
        std::ifstream in(withAds / "config.yaml");
        std::stringstream text;
        text << in.rdbuf();
        std::string config = text.str();
        const auto at = config.find("adsEnabled: false");
        // If the setting is worded differently in the content, the test stops here instead of
        // running on without ads.
        ASSERT_NE(at, std::string::npos);
        config.replace(at, std::string_view("adsEnabled: false").size(), "adsEnabled: true");
        std::ofstream(withAds / "config.yaml") << config;
    }
    server->stop();
    server->contentDir = withAds;
    server->start(server->gamePort, server->replayPort);
    editAccount([&](server::PlayerState& state) {
        // Exactly one spin's worth of keys, so that none may be left after the first spin and the
        // second has to be paid with the ad.
        state.chestKeys.spinKeys = content->chestRules.keysToSpin;
        state.availableAdSpins = 1;
    });
    Balances before{}, doubled{};
    std::int32_t adSpins = 0;
    play({
        click(
            "the wheel's tab", [] { return under(nodeOfType<Sidebar>(), "Tabs/Chests"); },
            [] { return showing(GameScreenType::Main); }),
        click(
            "spin for the keys", [] { return wheel()->backing->spinButton; },
            [&] {
                // The condition is asked until the step is ready, and each time notes the balances
                // again; the values that remain are those from just before the click.
                before = balancesOf(user());
                return showing(GameScreenType::SpinWheel);
            }),
        click(
            "double the prize for an ad", [] { return wheel()->backing->confirmX2Button; }, prizeShown),
        {"the doubled prize credited", [&] { return spun() && balancesOf(user()) != before; },
         [&] {
             doubled = balancesOf(user());
             const server::PlayerState stored = storedAccount();
             EXPECT_EQ(doubled, balancesOf(stored)) << "what the server credited";
             // The stored spin names the field that the wheel stopped at, without which the
             // expected prize can't be worked out.
             ASSERT_TRUE(stored.lastSpin.isSome());
             EXPECT_TRUE(stored.lastSpin.get().doubled);
             const server::Rewards prize = content->chestRules.wheel.at(stored.lastSpin.get().index).toRewards();
             // The field's prize in the order of `Balances`, with 0 for gems. The loop then asks
             // for twice each entry: a prize of 100 gold must raise gold by 200 and leave the
             // other four unchanged.
             const Balances once{std::int32_t(prize.softCurrency), 0, std::int32_t(prize.researchTokens),
                                 std::int32_t(prize.skinTokens), std::int32_t(prize.doublers)};
             for (std::size_t i = 0; i < once.size(); ++i)
                 EXPECT_EQ(doubled[i] - before[i], 2 * once[i]) << "balance " << i;
             EXPECT_EQ(user().chestKeys.spinKeys.keys, 0u);
             // Read after the first spin and not assumed to be the number set above; the second
             // spin is measured from it and needs at least one.
             adSpins = user().availableAdSpins;
             EXPECT_GE(adSpins, 1);
         }},
        click(
            "spin for an ad", [] { return wheel()->backing->spinWithAdButton; }, spun),
        click(
            "take the prize", [] { return wheel()->backing->confirmButton; }, prizeShown),
        {"the prize credited once", [&] { return spun() && balancesOf(user()) != doubled; },
         [&] {
             const server::PlayerState stored = storedAccount();
             EXPECT_EQ(balancesOf(user()), balancesOf(stored));
             ASSERT_TRUE(stored.lastSpin.isSome());
             // Together with the balances this tells the second spin from the first, whose record
             // said doubled.
             EXPECT_FALSE(stored.lastSpin.get().doubled);
             EXPECT_EQ(user().availableAdSpins, adSpins - 1);
             EXPECT_EQ(stored.availableAdSpins, adSpins - 1);
         }},
    });
    EXPECT_GE(flights, 2) << "each prize flew to its counter; most in the air " << most;
}

TEST_F(RewardsWindowTest, ALevelRewardIsClaimed) {
    editAccount([](server::PlayerState& state) {
        // The first campaign stage cleared, for the first level reward.
        state.campaignStage = 1;
    });
    // Finds the card by its reward's id, so the order on the screen doesn't matter. It is used
    // both as the click's target and by `atRest`, which sees to it that the list has stopped
    // gliding before the click's point is taken.
    const std::function<Handle<SceneNode>()> firstCollect = [] {
        for (const auto& card : controller().screens->levelRewards()->cards())
            if (card->levelReward.id == 1) return card->rt->node().getComponent<LevelRewardsItem>()->collectButton;
        // Without the card the null node makes `atRest` answer no, and the step goes on waiting.
        return Handle<SceneNode>();
    };
    Balances before{};
    play({
        click(
            "the level rewards",
            [] { return under(nodeOf(controller().screens->backing->mainScreen), "PlayArea/Stages/Rewards"); },
            [&] {
                before = balancesOf(user());
                return showing(GameScreenType::Main);
            }),
        click("collect the first reward", firstCollect,
              [rest = atRest(firstCollect)] { return showing(GameScreenType::LevelRewards) && rest(); }),
        waitFor("the reward's sequence", [] { return showing(GameScreenType::Rewards); }),
        {"back at the level rewards, credited",
         [] { return showing(GameScreenType::LevelRewards) && !screenTransitionRunning(); },
         [&] {
             const server::PlayerState stored = storedAccount();
             EXPECT_EQ(balancesOf(user()), balancesOf(stored));
             EXPECT_EQ(user().softCurrency - before[0], 300) << "the first level's gold";
             // The whole list is compared, so a second reward claimed by the same click would
             // show.
             EXPECT_EQ(stored.claimedRewards, std::vector<std::int16_t>{1});
         }},
    });
    EXPECT_GE(flights, 1) << "the gold flew";
}

// The gems cover one gold pack and one offer exactly. With a pack at 50 and an offer at 30, say,
// the account starts with 80, has 30 after the pack and 0 after the offer, and the next try must
// end on the message about missing gems.
TEST_F(RewardsWindowTest, TheShopsGoldAndDailyOfferAreBoughtForGemsUntilTheyRunOut) {
    const auto content = serverContent();
    const server::JsonFields gold(content->gold.asList()->at(0), "gold");
    const JsonNode offer = offerOfType(*content, "soft-currency");
    const server::JsonFields offerFields(offer, "offer");
    editAccount([&](server::PlayerState& state) {
        // Gems for the gold and the offer, and no more.
        state.hardCurrency = std::int32_t(gold.u32("hardCurrency") + offerFields.u32("cost"));
        // Puts the chosen offer in the first slot, which is the one that the test clicks and later
        // finds replaced.
        state.shopOffers.at(0) = offer;
    });
    Balances before{};
    // Looked up at each use, since these lambdas are made before the game has started and there is
    // no controller yet.
    const auto shop = [] { return controller().screens->shopScreen(); };
    // The pack and the offer are both confirmed in this popup, so the two purchases share the
    // lookup.
    const auto unlockBuy = [] { return controller().screens->backing->unlockPopup()->buttonHard; };
    play({
        click(
            "the shop's tab", [] { return under(nodeOfType<Sidebar>(), "Tabs/Shop"); },
            [] { return showing(GameScreenType::Main); }),
        click(
            "the gold section", [shop] { return nodeOf(shop()->backing->tabGold); },
            [] { return showing(GameScreenType::Shop); }),
        click(
            "the first gold pack", [shop] { return nodeOf(shop()->entries(1).at(0)); },
            [&] {
                before = balancesOf(user());
                return showing(GameScreenType::Shop);
            }),
        click("buy it for gems", unlockBuy, [] { return controller().maybeActivePopup().isSome(); }),
        waitFor("the gold's sequence", [] { return showing(GameScreenType::Rewards); }),
        {"back at the shop, the gold credited",
         [] { return showing(GameScreenType::Shop) && !screenTransitionRunning(); },
         [&] {
             EXPECT_EQ(user().softCurrency - before[0], std::int32_t(gold.u32("amount")));
             EXPECT_EQ(before[1] - user().hardCurrency, std::int32_t(gold.u32("hardCurrency")));
             // Taken anew, so that the offer's gold is measured without the pack's.
             before = balancesOf(user());
         }},
        click(
            "the offers section", [shop] { return nodeOf(shop()->backing->tabOffers); },
            [] { return showing(GameScreenType::Shop); }),
        click(
            "the daily offer of gold", [shop] { return nodeOf(shop()->offersPanel().items().at(0)->backing); },
            [] { return showing(GameScreenType::Shop); }),
        click("buy it for gems", unlockBuy, [] { return controller().maybeActivePopup().isSome(); }),
        waitFor("the offer's sequence", [] { return showing(GameScreenType::Rewards); }),
        {"back at the shop, the offer credited",
         [] { return showing(GameScreenType::Shop) && !screenTransitionRunning(); },
         [&] {
             const server::PlayerState stored = storedAccount();
             EXPECT_EQ(balancesOf(user()), balancesOf(stored));
             EXPECT_EQ(user().softCurrency - before[0], std::int32_t(offerFields.u32("currency")));
             // Both prices together were the whole balance, so this also confirms what the offer
             // cost.
             EXPECT_EQ(user().hardCurrency, 0);
             EXPECT_NE(stored.shopOffers.at(0), offer) << "a new offer in its slot";
         }},
        click(
            "the gold section again", [shop] { return nodeOf(shop()->backing->tabGold); },
            [] { return showing(GameScreenType::Shop); }),
        click(
            "the first gold pack, without gems", [shop] { return nodeOf(shop()->entries(1).at(0)); },
            [] { return showing(GameScreenType::Shop); }),
        click("purchase gems", messageOk, [] { return messageShows("Not enough gems"); }),
        {"the shop at its gems",
         [] { return showing(GameScreenType::Shop) && controller().maybeActivePopup().isNone(); },
         [] { EXPECT_EQ(user().hardCurrency, 0); }},
    });
    EXPECT_GE(flights, 2) << "the pack's and the offer's gold flew";
}

// Two spins that the player doesn't pay for at the wheel, one from a finished mission and one from
// the inbox, followed by replacing the missions. Each part starts from the balances that the one
// before it left.
TEST_F(RewardsWindowTest, AClaimedMissionAndTheInboxSpinTheWheelAndTheMissionsAreReplaced) {
    const auto content = serverContent();
    editAccount([&](server::PlayerState& state) {
        // The easy mission done, and a claimed mission's keys waiting in the inbox.
        auto& easy = state.dailyQuests[0];
        // A mission counts as done when its progress has reached the number needed; once claimed
        // it has no progress at all, which the check after the spin relies on.
        easy.progress = some(easy.needed);
        // The entry carries the keys of one spin, stamped with the present time.
        state.inbox.push_back({"00000000-0000-0000-0000-00000000000a", std::uint32_t(std::time(nullptr)),
                               content->chestRules.keysToSpin});
        // The missions may be replaced now.
        state.dailyQuestRefresh = 0;
    });
    const auto missions = [] { return findObjectOfType<MissionsBar>(); };
    Balances before{};
    std::string questsBefore;
    play({
        click(
            "the daily missions", [missions] { return nodeOf(missions()->bar); },
            [] { return showing(GameScreenType::Main); }),
        click(
            "collect the easy mission", [missions] { return missions()->dailyQuests->itemEasy->collectButton; },
            [&] {
                before = balancesOf(user());
                return showing(GameScreenType::Main);
            }),
        click(
            "take the wheel's prize", [] { return wheel()->backing->confirmButton; }, prizeShown),
        {"the mission's spin credited", [&] { return spun() && balancesOf(user()) != before; },
         [&] {
             const server::PlayerState stored = storedAccount();
             EXPECT_EQ(balancesOf(user()), balancesOf(stored));
             EXPECT_TRUE(stored.dailyQuests[0].progress.isNone()) << "claimed";
             EXPECT_TRUE(user().dailyQuests.easy.progress.isNone());
             // The inbox's spin is recognised by a change from these balances; with the older ones
             // its step would be ready before the prize was credited.
             before = balancesOf(user());
         }},
        click(
            "back to the battle screen", [] { return under(nodeOfType<Sidebar>(), "Tabs/Battle"); }, spun),
        click(
            "the top bar's menu", [] { return under(nodeOfType<TopBar>(), "Bar/MenuButton/Hit"); },
            [] { return showing(GameScreenType::Main); }),
        click("the inbox", [] { return under(nodeOfType<TopBar>(), "Menu/Panel/Entries/Inbox/Visual"); }),
        click(
            "claim all", [] { return controller().screens->backing->inboxPopup()->buttonClaimAll; },
            [] { return controller().maybeActivePopup().isSome(); }),
        click(
            "take the inbox's prize", [] { return wheel()->backing->confirmButton; }, prizeShown),
        {"the inbox's spin credited", [&] { return spun() && balancesOf(user()) != before; },
         [&] {
             const server::PlayerState stored = storedAccount();
             EXPECT_EQ(balancesOf(user()), balancesOf(stored));
             EXPECT_TRUE(stored.inbox.empty());
             // The keys claimed from the inbox have been used by the spin on both sides alike.
             EXPECT_TRUE(user().chestKeys.spinKeys.keys == stored.chestKeys.spinKeys);
         }},
        click(
            "back to the battle screen", [] { return under(nodeOfType<Sidebar>(), "Tabs/Battle"); }, spun),
        click(
            "the daily missions", [missions] { return nodeOf(missions()->bar); },
            [&] {
                // Kept as text, a copy that stays the same when the session's missions are
                // replaced; the last step is ready once the two texts differ.
                questsBefore = toText(user().dailyQuests);
                return showing(GameScreenType::Main);
            }),
        click(
            "replace the missions", [missions] { return missions()->dailyQuests->buttonRefresh; },
            [] { return showing(GameScreenType::Main); }),
        click("agree", messageOk, [] { return messageShows("replace your current missions"); }),
        {"new missions", [&] { return showing(GameScreenType::Main) && toText(user().dailyQuests) != questsBefore; },
         [&] {
             const server::PlayerState stored = storedAccount();
             // The account began with 0 here, which let the missions be replaced; a time in the
             // future shows that the server has set the next one.
             EXPECT_GT(std::int64_t{stored.dailyQuestRefresh}, std::time(nullptr));
             EXPECT_EQ(user().dailyQuestRefresh.secondsSinceEpoch, std::int64_t{stored.dailyQuestRefresh});
         }},
    });
    EXPECT_GE(flights, 2) << "each prize flew to its counter; most in the air " << most;
}

} // namespace
} // namespace flow::testing
