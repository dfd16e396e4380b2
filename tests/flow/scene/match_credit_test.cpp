// A match's credit three ways, number by number: what the reward screen shows, what the client's state holds once the
// sequence has ended and what the server's database holds, for matches won, drawn and lost, doubled and not, with the
// character's level-ups, on every map and mode that the server starts (each stage of the campaign, which the
// matchmaker's maps come from too), each sequence at one of the frame rates that the game may meet.
#include <fstream>
#include <regex>
#include <set>

#include <gmock/gmock.h>

#include "flow/registration.h"
#include "flow/scene/menu_controller.h"
#include "flow/support/main_scene.h"
#include "flow/support/main_screen_test.h"
#include "menus/rewards/match_reward_screen.h"
#include "online/records/state/game_state.h"
#include "online/session/match_reports.h"
#include "online/session/session_fixture.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/scene/scene.h"
#include "server/content/game_content.h"
#include "server/store/accounts.h"
#include "server/store/database.h"
#include "server/store/player_state.h"
#include "server/support/recorded_match.h"
#include "sim/values/game_mode_names.h"
#include "toolkit/prefs/pref_backend.h"

namespace flow {
namespace {

namespace GlobalSession = online::GlobalSession;

constexpr std::int64_t startOfTest = 1'800'000'000;
constexpr std::size_t won = 0, drawn = 1, lost = 2;

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

/// `key: value` of a YAML file's own line, replaced.
void setLine(const std::filesystem::path& path, std::string_view key, std::string_view value) {
    std::string text = readFile(path);
    const std::string prefix = "\n" + std::string(key) + ": ";
    const auto at = text.find(prefix);
    if (at == std::string::npos) throw std::runtime_error(format("no {0} in {1}", key, path.string()));
    const auto from = at + prefix.size();
    text.replace(from, text.find('\n', from) - from, value);
    std::ofstream(path) << text;
}

/// The shipped content with the campaign's stage `first` moved to the front, so that a new account may launch it, and
/// made for matches of a few seconds: thresholds of keys and experience within reach of their team points, no passive
/// income of keys (so that the pool the client reckons on its clock is the server's on the test's clock), a pool that
/// a won match can empty, a stage that takes no keys to launch (so that the matches after it launch all the same),
/// and two doublers, so that of the three matches of each stage (each a new account, its server on a new port) the
/// first two are doubled and the last not.
std::filesystem::path contentWithStageFirst(const std::filesystem::path& folder, std::size_t first) {
    std::filesystem::remove_all(folder);
    std::filesystem::copy(server::defaultContentDir(), folder, std::filesystem::copy_options::recursive);
    setLine(folder / "player.yaml", "doublers", "2");
    setLine(folder / "player.yaml", "poolKeys", "12");
    setLine(folder / "config.yaml", "tokensNeededToLaunchCampaign", "0");
    setLine(folder / "match.yaml", "characterXpPerTeamPoint", "6");
    // A lost match multiplies by 1 whatever is configured.
    setLine(folder / "match.yaml", "teamPointsMultiplier", "{won: 1.5, draw: 1.2, lost: 0.5}");
    std::string chests = readFile(folder / "chests.yaml");
    chests = std::regex_replace(chests, std::regex("passiveIncomeRate: \\{[^}]*\\}"),
                                "passiveIncomeRate: {default: 0, vip1: 0, vip2: 0}");
    chests = std::regex_replace(chests, std::regex("maxChestKeys: \\{[^}]*\\}"),
                                "maxChestKeys: {default: 100, vip1: 100, vip2: 100}");
    std::ofstream(folder / "chests.yaml") << chests;
    std::string config = readFile(folder / "config.yaml");
    for (const auto& [from, to] : {std::pair{"[100, ", "[2, "},
                                   {"[200, ", "[4, "},
                                   {"[300, ", "[6, "},
                                   {"[450, ", "[8, "},
                                   {"[600, ", "[25, "},
                                   {"[800, ", "[35, "}}) {
        const auto at = config.find(from);
        if (at == std::string::npos) throw std::runtime_error(format("no {0} in config.yaml", from));
        config.replace(at, std::string_view(from).size(), to);
    }
    std::ofstream(folder / "config.yaml") << config;
    std::string progress = readFile(folder / "progress.yaml");
    const auto campaign = progress.find("\ncampaign:\n");
    if (campaign == std::string::npos) throw std::runtime_error("no campaign in progress.yaml");
    std::vector<std::string> stages;
    auto line = campaign + std::string_view("\ncampaign:\n").size();
    auto end = line;
    while (progress.compare(line, 4, "  - ") == 0) {
        end = progress.find('\n', line) + 1;
        stages.push_back(progress.substr(line, end - line));
        line = end;
    }
    if (first >= stages.size()) throw std::runtime_error("no such stage");
    std::rotate(stages.begin(), stages.begin() + std::ptrdiff_t(first), stages.begin() + std::ptrdiff_t(first) + 1);
    std::string joined;
    for (const auto& stage : stages) joined += stage;
    const auto begin = campaign + std::string_view("\ncampaign:\n").size();
    progress.replace(begin, end - begin, joined);
    std::ofstream(folder / "progress.yaml") << progress;
    return folder;
}

/// What the reward screen showed of one match, read every frame while it was up.
struct Shown {
    bool seen = false;
    /// Empty when the character's card did not show.
    std::string plusXp;
    bool doubled = false;
    /// The text of the research tokens of the level that the character's card shows, as it changes: first the level
    /// it starts at, then each level reached.
    std::vector<std::string> levelUpTokens;
    std::string keys;
    Option<PendingKeysToChestAnimation> keysToChest;
    /// The rating card's figures as they changed.
    std::vector<std::int32_t> ratings;
};

/// The numbers of an account that a match changes.
struct Account {
    /// Of each upgradable with any.
    std::map<std::string, std::uint32_t> xp;
    std::int64_t doublers = 0, researchTokens = 0, mmr = 0, poolKeys = 0, spinKeys = 0, campaignStage = 0;

    static Account of(const online::GameState& state) {
        Account account;
        // The client holds a state of every character and weapon, the server only of those a player has.
        for (const auto& [guid, upgradable] : state.upgradables())
            if (upgradable.xp.value > 0) account.xp[guid.asString()] = upgradable.xp.value;
        const auto& user = *state.user();
        account.doublers = user.doublers;
        account.researchTokens = user.researchTokens;
        account.mmr = user.mmr.mmr;
        account.poolKeys = user.chestKeys.poolKeys.keys;
        account.spinKeys = user.chestKeys.spinKeys.keys;
        account.campaignStage = user.campaignStage.s;
        return account;
    }
    bool operator==(const Account&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Account& a) {
    out << "{doublers " << a.doublers << ", research " << a.researchTokens << ", mmr " << a.mmr << ", pool "
        << a.poolKeys << ", spin " << a.spinKeys << ", stage " << a.campaignStage << ", xp";
    for (const auto& [guid, xp] : a.xp) out << " " << guid.substr(0, 8) << ":" << xp;
    return out << "}";
}

std::uint32_t xpOf(const Account& account, const std::string& guid) {
    const auto found = account.xp.find(guid);
    return found == account.xp.end() ? 0 : found->second;
}

std::int64_t number(const std::string& text) {
    if (text.empty()) throw std::runtime_error("no number shown");
    return std::stoll(text[0] == '+' ? text.substr(1) : text);
}

class MatchCreditTest : public testing::MainSceneFixture {
protected:
    MatchCreditTest() {
        registerFlowTypes();
        // Short matches, so that many are played in a moment.
        matchmaking.timeLimitFrames = 300;
        PendingActionSlot::maybePendingAction() = None;
        MainEntryPoint::shouldStartNewSession() = false;
    }
    ~MatchCreditTest() override {
        GlobalSession::maybeSession().reset();
        std::error_code ignored;
        if (!contentDir.empty()) std::filesystem::remove_all(contentDir, ignored);
        PendingActionSlot::maybePendingAction() = None;
    }

    /// The server on the content of `stage` first, over the same database, on new ports (the old ones may be taken by
    /// then); the login token is kept by port, so the next login makes a new account.
    void serveStageFirst(std::size_t stage) {
        // The game quits first, its scene and session gone.
        GlobalSession::maybeSession().reset();
        SceneManager::define("scenes/quit.yaml", [](Scene&) {});
        SceneManager::loadScene("scenes/quit");
        step(2);
        stopServer();
        contentDir = contentWithStageFirst(dataDir.parent_path() / (dataDir.filename().string() + "-content"), stage);
        startServer();
        server->setNow(now);
    }

    /// A new session's player past the intro with a nickname: the menu starts at the main screen.
    MainEntryPoint::Init& loadMainSceneAtTheMainScreen() {
        GlobalSession::maybeSession() = makeSession();
        return loadAsReturningPlayer();
    }

    struct Played {
        online::PreMatchStart::Response::Matched matched;
        std::shared_ptr<game::control::ReplayRecorder> recorder;
        MatchResults results;
        std::size_t outcome = lost;
    };
    /// The first campaign stage, launched and played as the game plays it with the first of the seeds whose match
    /// ends in `wanted` (a win with team points), else the last seed's; the server's clock moves on to when it could
    /// have ended.
    Played playMatch(MainEntryPoint::Init& controller, std::size_t wanted) {
        const auto& session = controller.session;
        server->setNow(now);
        auto matched = await(session->serverApi()->launchCampaign({CampaignStage{0}})).rightOrThrow();
        const std::string user = session->userId().asString();
        // A launch draws the match's own seed: one that no seed of the player's moves ends in `wanted` is launched
        // again. A draw is rare enough that four launches missed it now and then.
        constexpr std::uint32_t seedsALaunch = 12, seedsAtMost = 240;
        for (std::uint32_t seed = 1;; ++seed) {
            if (seed % seedsALaunch == 0 && seed < seedsAtMost)
                matched = await(session->serverApi()->launchCampaign({CampaignStage{0}})).rightOrThrow();
            Played played{matched, game::control::ReplayRecorder::withSender(None, Log::d()), {}};
            const auto recorded =
                server::testing::recordMatch({{user, played.matched.matched}}, seed,
                                             [&](const DetrixGame& game) { played.recorder->onMatchEnd(game); });
            played.results = recorded.matchResults;
            const QGuid id = session->userId().id;
            played.outcome = played.results.isDraw() ? drawn : played.results.isWinner(id) ? won : lost;
            const bool scored = played.results.getPlayerStats(id).get().teamPoints > 0;
            if ((played.outcome == wanted && (wanted != won || scored)) || seed == seedsAtMost) {
                now += recorded.seconds();
                server->setNow(now);
                return played;
            }
        }
    }

    /// The match ends as the match client reports it, its finish screen already closed.
    static void finishMatch(MainEntryPoint::Init& controller, const Played& played) {
        const ServerMatchFinishedArgs args{
            played.matched.matched.map.guid, played.matched.matched.gameMode(), false, nullptr, played.recorder,
            some(CampaignStage{0})};
        (*MainEntryPoint::gameFinished(MainEntryPoint::runServerMatchFinished(controller.session, args)))(
            played.results, Future<Unit>::successful(Unit()));
    }

    static GameScreenType activeType() {
        const auto* controller = testing::menuControllerOrNull();
        return controller ? testing::activeScreenType(*controller) : GameScreenType::Loading;
    }

    /// What the reward screen shows now, added to `shown`.
    static void watch(Shown& shown) {
        auto* c = testing::menuControllerOrNull();
        if (!c || !c->screens || !c->sc) return;
        if (const auto keys = c->sc->maybePendingKeysToChestAnimation().value()) shown.keysToChest = keys;
        const Handle<MatchRewardScreen> rewards = c->screens->matchRewardScreen();
        if (!rewards || !rewards->node().activeInHierarchy()) return;
        shown.seen = true;
        const auto& character = rewards->fillCharacterBarStep;
        if (character->container->activeInHierarchy()) {
            shown.plusXp = character->plusXPText_->text();
            shown.doubled = shown.doubled || character->x2Text->node().activeInHierarchy();
            const Handle<Text> tokens = character->researchTokensText;
            // "+0" until the first level-up; each level's tokens differ from the last's.
            const std::string& text = tokens->text();
            if (text != "+0" && (shown.levelUpTokens.empty() || shown.levelUpTokens.back() != text))
                shown.levelUpTokens.push_back(tokens->text());
        }
        const auto& rank = rewards->rankStep;
        if (rank->container->activeInHierarchy()) {
            const std::int32_t rating = std::stoi(rank->currentScore->text());
            if (shown.ratings.empty() || shown.ratings.back() != rating) shown.ratings.push_back(rating);
        }
        const auto& score = rewards->matchScoreStep_;
        if (score->container->activeInHierarchy()) {
            shown.keys = score->keysText->text();
            shown.doubled = shown.doubled || score->doublerDirector.timelinePlayer->node().activeInHierarchy();
        }
    }

    /// The account as the server's database holds it.
    Account stored(const std::string& userId) {
        server::Database database(server->databaseFile());
        const std::lock_guard lock(database.mutex());
        server::Accounts accounts(database);
        const server::PlayerState state = accounts.load(userId);
        Account account;
        for (const auto& [guid, upgradable] : state.upgradables)
            if (upgradable.xp > 0) account.xp[guid] = upgradable.xp;
        account.doublers = state.doublers;
        account.researchTokens = state.researchTokens;
        account.mmr = state.mmr;
        account.poolKeys = state.chestKeys.poolKeys;
        account.spinKeys = state.chestKeys.spinKeys;
        account.campaignStage = state.campaignStage;
        return account;
    }

    std::int64_t now = startOfTest;
    const online::SilentFriendService silent;
};

/// The campaign's stages, each a case of its own: three matches and their reward sequences take a few seconds on a
/// quiet machine, and the whole campaign's fifteen ran out of the test's time on a busy one.
constexpr std::size_t campaignStages = 5;

TEST(MatchCreditStages, TheTableHoldsEveryStageThatTheServerStarts) {
    const auto content =
        server::GameContent::load(server::defaultContentDir(), server::defaultContentDir().parent_path());
    EXPECT_EQ(content->campaign.size(), campaignStages);
}

class MatchCreditOfStage : public MatchCreditTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(MatchCreditOfStage, TheRewardScreenTheClientsStateAndTheServersDatabaseAgreeOnEveryOutcome) {
    const std::size_t stage = GetParam();
    const auto content =
        server::GameContent::load(server::defaultContentDir(), server::defaultContentDir().parent_path());
    ASSERT_LT(stage, content->campaign.size());
    std::set<std::size_t> outcomes;
    std::set<bool> doubledSeen;
    int levelUps = 0, doubledWithExperience = 0;
    serveStageFirst(stage);
    auto* controller = &loadMainSceneAtTheMainScreen();
    for (const std::size_t wanted : {won, drawn, lost}) {
        // From a fast display's frames to the longest that the game's clocks follow, and an uneven run of them: the
        // stages' fifteen sequences take each in turn, and their wins, with the level-ups, five of them.
        static const std::vector<std::vector<float>> frameTimes = {
            {1 / 240.f},
            {1 / 60.f},
            {1 / 5.f},
            {1 / 144.f},
            {1 / 30.f},
            {1 / 3.f},
            {1 / 240.f, 1 / 5.f, 1 / 60.f, 1 / 8.f, 1 / 144.f, 1 / 3.f, 1 / 30.f}};
        const auto& frameSeconds = frameTimes[(stage * 3 + wanted) % frameTimes.size()];
        SCOPED_TRACE(format("wanted outcome {0}, frames of {1} s first", wanted, frameSeconds.front()));
        const std::string userId = controller->session->userId().asString();
        const Account before = stored(userId);
        ASSERT_EQ(Account::of(*controller->session->gameState()), before) << "the client starts where the server is";
        const Handle<MainEntryPoint> menu = testing::mainSceneObject();
        const Played played = playMatch(*controller, wanted);
        EXPECT_EQ(played.matched.matched.map.guid, content->campaign[stage].map) << "the stage's map";
        EXPECT_EQ(detrix::gameModeNamed(content->campaign[stage].mode), some(played.matched.matched.gameMode()))
            << "the stage's mode";
        Shown shown;
        const auto hook = FrameLoop::hooks(Phase::Input).add([&shown] { watch(shown); });
        finishMatch(*controller, played);
        const bool ended = stepUntilWithin(120, frameSeconds, [&] {
            return !menu.get() && testing::menuStarted() && shown.seen && activeType() == GameScreenType::Main &&
                   !testing::screenTransitionRunning();
        });
        FrameLoop::hooks(Phase::Input).remove(hook);
        ASSERT_TRUE(ended) << "the reward sequence ends on the main screen";
        controller = testing::menuControllerOrNull();

        SCOPED_TRACE(format("shown: +XP '{0}'{1}, keys '{2}', level tokens {3}, to the chest {4}; outcome {5}",
                            shown.plusXp, shown.doubled ? " doubled" : "", shown.keys, shown.levelUpTokens,
                            shown.keysToChest, played.outcome));
        const Account client = Account::of(*controller->session->gameState());
        const Account server = stored(userId);
        EXPECT_EQ(client, server) << "the client's state is what the server stored";

        // The screen against what the server credited.
        const auto& user = *controller->session->gameState()->user();
        const std::string character = user.characterGuid.asString();
        const std::int64_t xpGained = std::int64_t(xpOf(server, character)) - xpOf(before, character);
        // No experience, no card.
        const std::int64_t plusXp = shown.plusXp.empty() ? 0 : number(shown.plusXp);
        EXPECT_EQ(plusXp * (shown.doubled ? 2 : 1), xpGained) << "the character's +XP";
        EXPECT_EQ(before.doublers - server.doublers, shown.doubled ? 1 : 0) << "a doubler used when shown";
        const std::int64_t keysGained = server.spinKeys - before.spinKeys;
        // No keys, no score step.
        EXPECT_EQ(shown.keys.empty() ? 0 : number(shown.keys), keysGained)
            << "the keys the score step counts at its end";
        EXPECT_EQ(before.poolKeys - server.poolKeys, shown.doubled ? keysGained / 2 : keysGained)
            << "the pool gives each key once";
        if (keysGained > 0) {
            ASSERT_TRUE(shown.keysToChest.isSome()) << "keys fly to the chest";
            EXPECT_EQ(std::int64_t(shown.keysToChest.get().spinKeysGiven.keys), keysGained);
        }
        std::int64_t levelTokens = 0;
        for (std::size_t i = 1; i < shown.levelUpTokens.size(); ++i) levelTokens += number(shown.levelUpTokens[i]);
        const std::int64_t tokensGained = server.researchTokens - before.researchTokens;
        // researchTokensAdded, which the server adds to its store and the client to its state.
        EXPECT_EQ(tokensGained, levelTokens) << "the tokens that the character card showed at each level-up";
        EXPECT_EQ(server.mmr - before.mmr, content->matchRules.mmrChange[played.outcome]);
        // Every match here is rated: the card counts from the rating before to the credited one, and ends there.
        ASSERT_FALSE(shown.ratings.empty()) << "the rating card";
        EXPECT_EQ(shown.ratings.front(), before.mmr);
        EXPECT_EQ(shown.ratings.back(), server.mmr) << "the rating card's last figure";

        outcomes.insert(played.outcome);
        doubledSeen.insert(shown.doubled);
        doubledWithExperience += shown.doubled && xpGained > 0;
        levelUps += int(std::max<std::size_t>(shown.levelUpTokens.size(), 1) - 1);
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(doubledSeen, (std::set<bool>{false, true})) << "doubled and not";
    // Against the first stage's rookies every outcome is within the seeds' reach, and a win levels the character up;
    // the later stages' stronger bots may leave the player no win at all.
    if (stage == 0) {
        EXPECT_EQ(outcomes, (std::set<std::size_t>{won, drawn, lost})) << "every outcome played";
        EXPECT_GT(levelUps, 0) << "a level-up among them";
        EXPECT_GT(doubledWithExperience, 0) << "a doubled match that gave experience";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryStage, MatchCreditOfStage, ::testing::Range(std::size_t(0), campaignStages),
                         [](const ::testing::TestParamInfo<std::size_t>& stage) {
                             return format("stage{0}", stage.param);
                         });

// Each rating card ends on the rating that its match was credited with, through the game's frame loop with its limit
// on a frame's length, at frames shorter than the limit, at it, beyond it and unevenly: after a match just played,
// when the reply to a report kept from before comes while that match's card counts, and when the replies to two
// kept reports come one after the other at the menu, the second while the first's card counts.
TEST_F(MatchCreditTest, EachRatingCardEndsOnTheCreditedRatingHoweverFramesComeAndRepliesArrive) {
    // As the game's loop: a longer frame moves the game's clocks by this much only.
    constexpr float longestFrame = 1 / 3.f;
    Time::setMaximumDeltaTime(longestFrame);
    enum class Replies { OfTheMatchPlayed, AndAKeptOnesWhileItsCardCounts, OfTwoKeptOnesAtTheMenu };
    const struct {
        std::string what;
        std::vector<float> frameSeconds;
        Replies replies;
    } runs[] = {
        {"a match, frames of 1/60 s", {1 / 60.f}, Replies::OfTheMatchPlayed},
        {"a match, frames just within the limit", {longestFrame - 0.01f}, Replies::OfTheMatchPlayed},
        {"a match, frames of 1 s", {1.f}, Replies::OfTheMatchPlayed},
        {"a match and a kept report, frames at the limit", {longestFrame}, Replies::AndAKeptOnesWhileItsCardCounts},
        {"two kept reports, frames of 1/60 s", {1 / 60.f}, Replies::OfTwoKeptOnesAtTheMenu},
        {"two kept reports, frames at the limit", {longestFrame}, Replies::OfTwoKeptOnesAtTheMenu},
        {"two kept reports, frames just past the limit", {longestFrame + 0.01f}, Replies::OfTwoKeptOnesAtTheMenu},
        {"two kept reports, uneven frames",
         {1 / 240.f, 1.f, 1 / 60.f, longestFrame, 0.3f, 0.5f},
         Replies::OfTwoKeptOnesAtTheMenu},
    };
    const auto content =
        server::GameContent::load(server::defaultContentDir(), server::defaultContentDir().parent_path());
    serveStageFirst(0);
    auto* controller = &loadMainSceneAtTheMainScreen();
    const std::string userId = controller->session->userId().asString();
    // The card's figures frame by frame, one list for each time it showed.
    std::vector<std::vector<std::int32_t>> showings;
    bool cardUp = false;
    const struct Hook {
        ~Hook() { FrameLoop::hooks(Phase::Input).remove(id); }
        ListenerId id;
    } hook{FrameLoop::hooks(Phase::Input).add([&] {
        const auto* c = testing::menuControllerOrNull();
        const Handle<MatchRewardScreen> rewards = c && c->screens ? c->screens->matchRewardScreen() : nullptr;
        const bool up = rewards && rewards->rankStep->container->activeInHierarchy();
        if (up && !cardUp) showings.emplace_back();
        cardUp = up;
        if (!up) return;
        const std::int32_t figure = std::stoi(rewards->rankStep->currentScore->text());
        if (showings.back().empty() || showings.back().back() != figure) showings.back().push_back(figure);
    })};
    // A report that an earlier run of the game kept on the device and went away while sending: this session sends it.
    const auto keep = [&](const LoggedInSessionPtr& session, const Played& played) {
        online::MatchFinished::Request request;
        request.results = played.results;
        request.questProgress = qel::replays::daily_quests::DailyQuestsProgress::createEmpty();
        request.map = MapGuid::fromString(played.matched.matched.map.guid);
        request.inputs = played.recorder->localRecorder().base64String();
        online::MatchReports earlier(
            DevicePrefsBackend::instance(),
            online::MatchReports::prefKey(session->serverApi()->api().serverUrl().tokenKey()), userId,
            [](const JsonObject&) {
                return online::ConnectedServerAPI::Result<online::MatchFinished::Response>::unfulfilled();
            },
            Log::d());
        (void)earlier.keepAndSend(online::KeptMatchReport::of(
            session->userId(), request, played.matched.matched.gameMode(), false, some(CampaignStage{0})));
    };
    for (const auto& [what, frameSeconds, replies] : runs) {
        SCOPED_TRACE(what);
        const Account before = stored(userId);
        // In the order that the server credits them; matches are played one at a time.
        std::vector<Played> credited;
        if (replies == Replies::OfTwoKeptOnesAtTheMenu) {
            credited.push_back(playMatch(*controller, lost));
            now += 1;
            credited.push_back(playMatch(*controller, won));
        } else {
            Option<Played> kept;
            if (replies == Replies::AndAKeptOnesWhileItsCardCounts) {
                kept = some(playMatch(*controller, lost));
                now += 1;
            }
            credited.push_back(playMatch(*controller, won));
            if (kept) credited.push_back(kept.get());
        }
        const bool played = replies != Replies::OfTwoKeptOnesAtTheMenu;
        const auto session = controller->session;
        const Handle<MainEntryPoint> menu = testing::mainSceneObject();
        showings.clear();
        if (played) {
            finishMatch(*controller, credited[0]);
        } else {
            keep(session, credited[0]);
        }
        ASSERT_TRUE(stepUntilWithin(120, frameSeconds, [&] { return !showings.empty(); })) << "the first card shows";
        if (credited.size() > 1) {
            keep(session, credited[1]);
            // The card stands still while the report goes and its reply comes.
            ASSERT_TRUE(stepUntilWithin(60, {0.f}, [&] { return !session->matchReports().anyWaiting(); }))
                << "the second report settles";
        }
        const bool ended = stepUntilWithin(120, frameSeconds, [&] {
            return (!played || !menu.get()) && testing::menuStarted() && showings.size() >= credited.size() &&
                   !cardUp && activeType() == GameScreenType::Main && !testing::screenTransitionRunning();
        });
        std::string figures;
        for (const auto& card : showings) {
            figures += " [";
            for (const std::int32_t figure : card) figures += format(" {0}", figure);
            figures += " ]";
        }
        SCOPED_TRACE("the cards showed" + figures);
        ASSERT_TRUE(ended) << "the reward sequences end on the main screen";
        controller = testing::menuControllerOrNull();

        const Account server = stored(userId);
        EXPECT_EQ(Account::of(*controller->session->gameState()), server) << "the client's state is the server's";
        ASSERT_EQ(showings.size(), credited.size()) << "a card for each match";
        std::int64_t rating = before.mmr;
        for (std::size_t i = 0; i < credited.size(); ++i) {
            const auto& card = showings[i];
            EXPECT_EQ(card.front(), rating) << "card " << i << " starts at the rating before its match";
            rating += content->matchRules.mmrChange[credited[i].outcome];
            EXPECT_EQ(card.back(), rating) << "card " << i << "'s last figure is its match's credited rating";
            for (const std::int32_t figure : card) {
                EXPECT_GE(figure, std::min(card.front(), card.back()));
                EXPECT_LE(figure, std::max(card.front(), card.back()));
            }
        }
        EXPECT_EQ(server.mmr, rating);
        if (HasFailure()) return;
    }
}

// The pool of keys that the reward screen counts against, as the client reckons it from the configuration its login
// read and as the server does from its content: alike at every second, halves included (a pool's gain at 8700 s of
// the shipped rate is 14.5).
TEST_F(MatchCreditTest, TheKeyPoolGrowsAlikeOnTheClientAndTheServer) {
    const auto content =
        server::GameContent::load(server::defaultContentDir(), server::defaultContentDir().parent_path());
    const auto session = makeSession();
    const auto chests = loggedIn(*session)->serverGameConfig().chests;
    constexpr std::uint32_t cap = 1000, start = 3;
    constexpr std::int64_t storedAt = startOfTest;
    for (const VipLevel level : {VipLevel::_0, VipLevel::_1, VipLevel::_2}) {
        const auto vip = static_cast<std::uint32_t>(level);
        const online::DBChestKeys client{ChestKeys{start}, ChestKeys{0}, UnixTime(storedAt)};
        const server::ChestKeys server{start, 0, std::uint32_t(storedAt)};
        const PassiveIncomeChestKeysPerSecond rate{chests.passiveIncomePerSecond(level)};
        for (std::int64_t elapsed = 0; elapsed <= 40'000; elapsed += 100) {
            const std::uint32_t shown =
                client.currentPoolKeys(MaxChestKeys{cap}, rate, UnixTime(storedAt + elapsed)).keys;
            const std::uint32_t stored =
                server.poolAt(storedAt + elapsed, cap, content->chestRules.incomePerSecond(vip));
            ASSERT_EQ(shown, stored) << "vip " << vip << ", " << elapsed << " s after";
        }
    }
}

} // namespace
} // namespace flow
