#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include <unistd.h>

#include "game/match/session/corvex_client.h"
#include "game/match/session/detrix_session.h"
#include "game/support/game_test.h"
#include "online/matchmaking/corvex_room.h"
#include "online/session/push_messaging.h"
#include "online/session/session.h"
#include "online/session/session_matchmaking.h"
#include "platform/relay/support/fault_proxy.h"
#include "platform/relay/support/relay_process.h"
#include "server/local_server.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/commands.h"
#include "sim/systems/detrix_game.h"
#include "support/child_process.h"

// Processes of this test program each log in to a local server of the parent, press Play and play one user of the
// online match that the server's matchmaker puts them into, through its relay, with the engine stepped in real time as
// the game steps it. In one match the third connects to the relay only once the match runs, and starts from the
// master's snapshot; in another four reach the relay over a harsh line each. Each drops its matchmaking once its match
// starts, as the menu scene goes then. All must end on the same frame and checksum.

namespace online {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* gamePortVariable = "STRAVELLE_MATCH_GAME_PORT";
constexpr const char* relayVariable = "STRAVELLE_MATCH_RELAY";
constexpr const char* caVariable = "STRAVELLE_MATCH_CA";
constexpr const char* lateVariable = "STRAVELLE_MATCH_LATE";
constexpr const char* outVariable = "STRAVELLE_MATCH_OUT";
constexpr const char* runningVariable = "STRAVELLE_MATCH_RUNNING";
constexpr const char* togetherVariable = "STRAVELLE_MATCH_TOGETHER";
constexpr const char* playersVariable = "STRAVELLE_MATCH_PLAYERS";
/// "1": the late player comes only once every other has ended its match and left the relay, which closes the room.
constexpr const char* afterAllLeftVariable = "STRAVELLE_MATCH_AFTER_ALL_LEFT";
/// Five seconds of the match.
constexpr std::int32_t matchFrames = 300;
/// The frame after which a player tells the late one to come; a negative one counts the game frames left in the match
/// instead, as when the match's game began depends on how soon every player's view ran smoothly.
constexpr const char* runningFrameVariable = "STRAVELLE_MATCH_RUNNING_FRAME";
/// As a finish screen stays, with the match's room, until a late player has come too, or for this long at most.
constexpr auto finishScreen = std::chrono::seconds(30);
/// Each wait of a player ends with what it waits for, with what the game tells the player, or once another player has
/// failed; how long that takes follows the line and the machine. Only a hang lasts this long.
constexpr auto hangGuard = std::chrono::seconds(240);

/// Notes the first verified frame in which the match has ended.
class EndWatcher final : public game::DetrixCallbacks {
public:
    Option<std::pair<std::int32_t, std::uint64_t>> end;
    std::int32_t lastVerified = 0;
    /// In the last verified frame.
    Option<std::int32_t> gameFramesLeft;

    void OnSimulateFinished(game::DetrixGame&, const game::Frame& frame) override {
        if (!frame.IsVerified()) return;
        lastVerified = frame.Number();
        gameFramesLeft = frame.framesLeftInGame();
        if (!end && game::FrameExts::matchEnded(frame))
            end = some(std::pair{frame.Number(), frame.CalculateChecksum()});
    }
};

/// Runs its action as it goes, however the test returns.
class OnExit {
public:
    explicit OnExit(std::function<void()> action) : action_(std::move(action)) {}
    ~OnExit() { action_(); }
    OnExit(const OnExit&) = delete;
    OnExit& operator=(const OnExit&) = delete;

private:
    std::function<void()> action_;
};

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

using RelayMatchPeer = game::DatabaseTest;

/// Run only as a child of the test below.
TEST_F(RelayMatchPeer, PlaysOneUserFromPlayToTheEnd) {
    if (variable(gamePortVariable).empty()) GTEST_SKIP() << "started by RelayMatch.ThreePlayersPressPlay...";
    const bool late = variable(lateVariable) == "1";
    const bool afterAllLeft = variable(afterAllLeftVariable) == "1";
    // What this player went through, each step as it happens and with its time, so that a failed run says where it
    // stopped.
    const auto started = Clock::now();
    const std::string peerName = std::filesystem::path(variable(outVariable)).filename().string();
    std::string lastNote;
    const auto note = [&](const std::string& what) {
        lastNote = what;
        std::cout << format("peer {0} at {1:F1} s: {2}", peerName,
                            std::chrono::duration<double>(Clock::now() - started).count(), what)
                  << std::endl;
    };
    // Every player ends with a line: its end, or why it failed, which the other players and the test read.
    const std::filesystem::path out = variable(outVariable);
    const OnExit endLine([&] {
        if (!std::filesystem::exists(out)) std::ofstream(out) << "failed: stopped after " << lastNote << '\n';
    });
    const auto players = std::stoi(variable(playersVariable));
    // Another's failure ends the waits for what the players do together: the match they were to play is lost.
    const auto anotherFailed = [&] {
        for (int index = 0; index < players; ++index) {
            const auto other = out.parent_path() / std::to_string(index);
            if (other != out && support::fileContents(other.string()).starts_with("failed: ")) return true;
        }
        return false;
    };
    // Each player who has played its match and left the relay marks it beside its end line.
    const auto leftMark = [&](const std::filesystem::path& end) { return end.string() + ".left"; };
    // Each player marks beside its end line that it has come to the match's room, so that those who stay for a late
    // one see it come even when another has left meanwhile.
    const auto cameMark = [&](const std::filesystem::path& end) { return end.string() + ".came"; };
    const auto allCame = [&] {
        for (int index = 0; index < players; ++index)
            if (!std::filesystem::exists(cameMark(out.parent_path() / std::to_string(index)))) return false;
        return true;
    };
    const auto othersLeft = [&] {
        for (int index = 0; index < players; ++index) {
            const auto other = out.parent_path() / std::to_string(index);
            if (other != out && !std::filesystem::exists(leftMark(other))) return false;
        }
        return true;
    };
    // The frame after which a player tells the late one to come.
    const std::int32_t runningFrame = std::stoi(variable(runningFrameVariable));
    FirebaseInit::resetForTests();
    FirebaseInit::service() = std::make_shared<OfflineCloudMessaging>();

    ServerAPI::Options trusting;
    trusting.caFile = variable(caVariable);
    const auto api = std::make_shared<ServerAPI>(
        ServerUrl{{{"localhost"}, {static_cast<std::uint16_t>(std::stoi(variable(gamePortVariable)))}}, false},
        trusting);
    const auto prefs = std::make_shared<InMemoryDevicePrefsBackend>();
    Session session(api, GameInit::instance(true, false), std::make_shared<LoginTokenStore>(None, prefs));
    const corvex::ClientSettings relaySettings{.nameServer = corvex::Endpoint::parse(variable(relayVariable)).get(),
                                               .appId = "stravelle"};
    corvex::RelayClient relay(relaySettings);
    game::CorvexClient::setCurrent(&relay);
    RegionPingsManager pings(relaySettings);

    std::unique_ptr<game::DetrixSession> match;
    bool fromSnapshot = false;
    std::vector<std::string> errors;
    MatchmakingCallbacks callbacks;
    const auto told = [&](const std::string& error) {
        note(format("told: {0}", error));
        errors.push_back(error);
    };
    callbacks.onFatalError = told;
    callbacks.onNetworkError = told;
    callbacks.showPopup = [=](const std::string& message, const std::string&) { told(message); };
    callbacks.restartGame = [=](const PendingActionPtr& action) { told(action->ToString()); };
    callbacks.localMatchInit = [=](const LocalMatchArgs&) { told("matched against bots"); };
    callbacks.runServerMatchFinished = [](const ServerMatchFinishedArgs&) -> RunServerMatchFinished {
        return [](const MatchResults&) { return Future<Unit>::successful(Unit()); };
    };
    callbacks.gameFinished = [](const RunServerMatchFinished&) {
        return MatchSettings::gameFinished(
            [](const MatchResults&, const Future<Unit>&) { return Future<Unit>::successful(Unit()); });
    };
    LoggedInSessionPtr logged;
    callbacks.getSelectedCharacter = [&] {
        for (const auto& character : KestrumDB::AllOf<CharacterDataAsset>())
            if (logged->gameState()->getStartingWeapon(UpgradableGuid(character->guid)).isRight()) return character;
        throw std::runtime_error("no character has a starting weapon");
    };
    callbacks.getSelectedGameModes = [] { return NonEmpty<>::hashSet(TeamGameMode::TeamDeathmatch); };

    // A frame of 1/60 s at most every 1/60 s, as the game's frame loop runs, so that the game's waits last as long as
    // they do for a player; a frame that comes late covers the time that passed, up to a quarter of a second. A wait
    // for what the players do together also ends once another player has failed.
    auto lastFrame = Clock::now();
    enum class Together { No, Yes };
    const auto frameUntil = [&](const std::function<bool()>& done, Clock::duration limit,
                                const std::function<void()>& update, Together together = Together::No) {
        const auto deadline = Clock::now() + limit;
        while (!done() && errors.empty() && !(together == Together::Yes && anotherFailed()) &&
               Clock::now() < deadline) {
            std::this_thread::sleep_until(lastFrame + std::chrono::microseconds(16'667));
            const auto now = Clock::now();
            const float seconds = std::chrono::duration<float>(now - lastFrame).count();
            lastFrame = now;
            if (seconds > 1) note(format("a frame came {0:F1} s after the last", seconds));
            step(1, std::min(seconds, 0.25f));
            update();
        }
        return done();
    };
    const auto login = session.signIn(GameConfigAsset::instance(), None, None);
    ASSERT_TRUE(frameUntil([&] { return login.isCompleted(); }, hangGuard, [] {}));
    ASSERT_TRUE(login.value().get().isC()) << toText(login.value().get());
    logged = login.value().get().unsafeGetC();

    letSessionsMeasureTime();
    // Four times the usual rate, so that the match takes a quarter of the time; the ticks are the same.
    DetrixSessionConfig::deterministicConfig()->simulationRate = lockstep::maxSimulationRate;
    const auto watcher = spawn("name: Watcher").get()->addComponent<EndWatcher>();
    // As the game's map loader waits for the others to load the map, a match starts once those who come at once are
    // all in the room: else one whose line held it up would find the master's match under way, and start from its
    // snapshot.
    const std::size_t together = std::stoul(variable(togetherVariable));
    IDetrixSessionConfig::Ptr launched;
    Option<Clock::time_point> inRoomSince;
    const auto secondsInRoom = [&] {
        return inRoomSince ? std::chrono::duration<double>(Clock::now() - inRoomSince.get()).count() : 0.0;
    };
    const auto startMatchmaking = [&] {
        return SessionMatchmaking::create(
            logged, callbacks, {&relay, &pings, [&](const IDetrixSessionConfig::Ptr& config, const MatchSettings&) {
                                    const auto* multiplayer = dynamic_cast<const game::Multiplayer*>(config.get());
                                    fromSnapshot = multiplayer && multiplayer->runningFrame().isSome();
                                    launched = config;
                                }});
    };
    auto mm = startMatchmaking();
    // What the player would see change: the search's stage, the relay's state and room, the match's progress.
    std::string seen;
    std::int32_t notedFrame = 0;
    const auto noteChanges = [&] {
        std::string now = "the menu has gone";
        if (mm) {
            const auto& state = mm->matchmakingState().value();
            if (!state) {
                now = "no search";
            } else if (const auto* online = state.get().matchedOnline()) {
                now = format("matched, {0}", online->stage);
            } else {
                now = state.get().isMatched()           ? "matched against bots"
                      : state.get().isMatchmakingBool() ? "searching"
                                                        : "cancelling";
            }
        }
        now += format("; relay {0}", relay.state());
        if (const auto* room = relay.room()) now += format(", {0} in the room", room->players.size());
        if (match) {
            const auto runner = match->runner();
            if (!runner || !runner->hasSession()) {
                now += "; match ended";
            } else {
                const auto& session = runner->Session();
                now += session.isRunning() ? "; match running" : "; match waiting for its start";
                if (session.isAbsent()) now += ", counted absent";
                if (session.isStalling()) now += ", stalling";
            }
        }
        if (now == seen) return;
        seen = now;
        note(now);
    };
    // Starting the match replaces the menu scene and with it the controller that owns matchmaking: the master must
    // still mark "HasFrame" and answer the late joiner.
    const auto update = [&] {
        if (mm) mm->update();
        noteChanges();
        if (!inRoomSince && relay.inRoom()) {
            inRoomSince = some(Clock::now());
            std::ofstream(cameMark(out)) << "came\n";
        }
        // A start from a snapshot joins a match whose players have loaded it long since, or have left it.
        if (launched && (fromSnapshot || (relay.room() && relay.room()->players.size() >= together)))
            match = std::make_unique<game::DetrixSession>(std::exchange(launched, nullptr), nullptr);
        if (match) mm.reset();
        if (watcher->lastVerified >= notedFrame + 600) {
            notedFrame = watcher->lastVerified;
            note(format("verified frame {0}", notedFrame));
        }
    };
    ASSERT_TRUE(
        frameUntil([&] { return logged->friendService()->connectedAndLoggedInBoolRx.value(); }, hangGuard, update));

    const auto matched = [&] {
        return match || (mm->matchmakingState().value() && mm->matchmakingState().value().get().isMatched());
    };
    // Region pings that all fail end the attempt with the game's error, after which the menu starts again; on a harsh
    // line a measurement fails within its five seconds about one time in three, and more often on a busy machine, and
    // a player presses Play again. One who was searching meanwhile waits for the others: the matchmaker gives it a
    // match against bots once they have not come for its whole wait.
    const auto searchEnds = Clock::now() + hangGuard;
    for (;;) {
        note("Play");
        mm->startGameClicked();
        if (frameUntil(matched, searchEnds - Clock::now(), update, Together::Yes) || errors.size() != 1 ||
            !errors[0].starts_with("Ping gathering failed"))
            break;
        errors.clear();
        mm = startMatchmaking();
    }
    ASSERT_TRUE(matched()) << testing::PrintToString(errors);
    auto comesAt = Clock::now();
    if (late) {
        // Nothing of this client runs until another player's match is under way, or until all have left it.
        const std::string running = variable(runningVariable);
        const auto due = [&] { return afterAllLeft ? othersLeft() : std::filesystem::exists(running); };
        const auto deadline = Clock::now() + hangGuard;
        while (!due() && !anotherFailed() && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(due());
        note(afterAllLeft ? "the others have left" : "the others' match runs");
        comesAt = Clock::now();
    }
    if (!frameUntil([&] { return match && match->detrix().isCompleted(); }, hangGuard, update, Together::Yes)) {
        if (errors == std::vector<std::string>{MatchmakingManager::matchEndedMessage}) {
            std::cout << format(
                "Told that the match had ended {0:F1} s after it came, {1:F1} s after entering its room\n",
                std::chrono::duration<double>(Clock::now() - comesAt).count(), secondsInRoom());
            // Back in the menu, where Play starts a new search.
            EXPECT_FALSE(mm->matchmakingState().value());
            EXPECT_EQ(relay.state(), corvex::ClientState::Disconnected);
        }
        std::ofstream(out) << "failed: " << testing::PrintToString(errors) << " after " << lastNote << '\n';
        FAIL() << "no match: " << testing::PrintToString(errors);
    }
    EXPECT_EQ(fromSnapshot, late);
    if (late) std::cout << format("Joined the match {0:F1} s after entering its room\n", secondsInRoom());
    const auto runner = match->runner();
    // As the map loader does once the view runs smoothly; else the match waits for a timeout.
    runner->Game().SendCommand(game::PerformanceStabilized());
    // A session that fails stops its runner, which goes at the end of that frame.
    ASSERT_TRUE(frameUntil(
        [&] {
            const bool due =
                runningFrame >= 0
                    ? watcher->lastVerified >= runningFrame
                    : watcher->gameFramesLeft.exists([&](std::int32_t left) { return left <= -runningFrame; });
            if (!late && due && !std::filesystem::exists(variable(runningVariable)))
                std::ofstream(variable(runningVariable)) << "running\n";
            return watcher->end.isSome() || !runner || !runner->Session().isRunning();
        },
        hangGuard, update))
        << "no end by frame " << watcher->lastVerified;
    if (!watcher->end) {
        // What the runner logged as it stopped gives the session's failure.
        std::string failure = runner ? runner->Session().failure() : "";
        for (const auto& error : takeErrors()) failure += (failure.empty() ? "" : "; ") + error;
        std::ofstream(out) << "failed: " << failure << '\n';
        FAIL() << "no end by frame " << watcher->lastVerified << ": " << failure;
    }
    note(format("the match ended at frame {0}", watcher->end.get().first));
    EXPECT_THAT(errors, testing::IsEmpty());

    std::ofstream(out) << watcher->end.get().first << ' ' << watcher->end.get().second << '\n';
    if (!afterAllLeft) frameUntil(allCame, finishScreen, update);
    match->Dispose();
    runner->Shutdown();
    step();
    EXPECT_FALSE(mm);
    relay.leaveRoom();
    relay.disconnect();
    // As the game goes on to its menu, where the client is serviced still: the relay hears the goodbye, however lossy
    // the line, and a late joiner waiting for this player's frame learns that it left.
    EXPECT_TRUE(frameUntil([&] { return !relay.sayingGoodbye(); }, hangGuard, [] {}));
    std::ofstream(leftMark(out)) << "left\n";
    game::CorvexClient::setCurrent(nullptr);
    session.signOut();
}

/// How the relay of a match ends: with the server, or killed once the match runs.
enum class RelayFate { Stays, KilledWhenRunning };

/// Plays one matched match of `players` processes, of which the one numbered `late` joins once the match runs, each
/// reaching the relay over a line of its own when `line` is given; returns the end of each, as frame and checksum, or
/// "failed: " and why.
/// When the late player comes: once the match runs, or once every other has played it and left.
enum class LateComes { WhileRunning, AfterAllLeft };

std::vector<std::string> playMatch(int players, int late, Option<lockstep::LinkConditions> line,
                                   RelayFate fate = RelayFate::Stays, std::int32_t runningFrame = 120,
                                   LateComes comes = LateComes::WhileRunning) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / format("relay-match-{0}", getpid());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    server::LocalServerOptions options;
    options.dataDir = folder / "server";
    options.logRequests = false;
    options.matchmaking.playersForOnlineMatch = players;
    // Long enough for those who press Play again on a harsh line.
    options.matchmaking.botMatchWait = 180s;
    // The rate at which its players play.
    options.simulationRate = lockstep::maxSimulationRate;
    options.matchmaking.timeLimitFrames = matchFrames;
    // A relay of its own, to be killed, else the server's.
    options.startRelay = fate == RelayFate::Stays;
    std::unique_ptr<corvex::test::RelayProcess> ownRelay;
    if (fate == RelayFate::KilledWhenRunning) ownRelay = std::make_unique<corvex::test::RelayProcess>();
    auto local = std::make_unique<server::LocalServer>(options);
    const corvex::Endpoint relay =
        ownRelay ? ownRelay->endpoint() : corvex::Endpoint{"127.0.0.1", static_cast<std::uint16_t>(local->relayPort())};
    std::unique_ptr<corvex::test::FaultProxy> proxy;
    if (line) proxy = std::make_unique<corvex::test::FaultProxy>(relay, players, line.get());

    std::vector<pid_t> peers;
    for (int index = 0; index < players; ++index) {
        peers.push_back(support::startProcess(
            {support::thisProgram(), "--gtest_filter=RelayMatchPeer.PlaysOneUserFromPlayToTheEnd"},
            {format("{0}={1}", gamePortVariable, local->gamePort()),
             format("{0}={1}", relayVariable, proxy ? proxy->endpoint(index) : relay),
             format("{0}={1}", caVariable, local->caFile().string()),
             format("{0}={1}", lateVariable, index == late ? 1 : 0),
             format("{0}={1}", runningFrameVariable, runningFrame),
             format("{0}={1}", togetherVariable, late >= 0 ? players - 1 : players),
             format("{0}={1}", playersVariable, players), format("{0}={1}/{2}", outVariable, folder.string(), index),
             format("{0}={1}", afterAllLeftVariable, comes == LateComes::AfterAllLeft ? 1 : 0),
             format("{0}={1}/running", runningVariable, folder.string())}));
    }
    if (ownRelay) {
        // Until the match runs, or a player has ended without it.
        const auto ended = [&] {
            for (int index = 0; index < players; ++index)
                if (std::filesystem::exists(folder / std::to_string(index))) return true;
            return false;
        };
        const auto deadline = Clock::now() + hangGuard;
        while (!std::filesystem::exists(folder / "running") && !ended() && Clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        EXPECT_TRUE(std::filesystem::exists(folder / "running")) << "the match never ran";
        ownRelay->kill();
    }
    std::vector<int> codes;
    for (const pid_t peer : peers) codes.push_back(support::waitForProcess(peer, 600));
    proxy.reset();
    local.reset();

    // A peer that failed says why in its end, which the caller judges.
    std::vector<std::string> ends;
    for (int index = 0; index < players; ++index) {
        ends.push_back(support::fileContents(format("{0}/{1}", folder.string(), index)));
        if (!ends.back().starts_with("failed: ")) {
            EXPECT_EQ(codes[index], 0) << "peer " << index;
        }
    }
    std::filesystem::remove_all(folder);
    return ends;
}

TEST(RelayMatch, ThreePlayersPressPlayAndFinishOneMatchAlikeTheThirdJoiningLateFromTheSnapshot) {
    const auto ends = playMatch(3, 2, None);
    EXPECT_NE(ends[0], "");
    EXPECT_THAT(ends, testing::Each(ends[0]));
    std::cout << "All three ended at frame and checksum " << ends[0];
}

constexpr lockstep::LinkConditions harshLine{
    .delaySeconds = 0.3, .jitterSeconds = 0.05, .loss = 0.25, .duplication = 0.01, .reordering = 0.05};

/// On the harsh line the third comes to a match whose last second has begun, and the others stay in the room, as on
/// their finish screens, until it is there. It starts from the master's frame and ends with the others, or, when the
/// frame is of a match already over, sees that end at once; or the menu tells it, in a popup, that the match ended
/// before a frame came. It never waits in vain for a frame, nor fails as a room that could not be joined.
TEST(RelayMatch, ALateJoinerAtAMatchsEndOnAHarshLineGetsTheFrameOrHearsThatTheMatchEnded) {
    // Called once the match's last second has begun: 120 ticks at this rate, two game frames each.
    const auto ends = playMatch(3, 2, some(harshLine), RelayFate::Stays, -240);
    std::cout << "Ends: " << testing::PrintToString(ends) << "\n";
    EXPECT_NE(ends[0], "");
    EXPECT_EQ(ends[1], ends[0]);
    const auto& late = ends[2];
    const bool failed = late.starts_with("failed: ");
    const bool withTheOthers = late == ends[0];
    const bool afterTheEnd = !failed && std::atoi(late.c_str()) > std::atoi(ends[0].c_str());
    const bool toldItEnded = failed && late.find(MatchmakingManager::matchEndedMessage) != std::string::npos;
    EXPECT_TRUE(withTheOthers || afterTheEnd || toldItEnded) << late;
}

/// The late player comes once the other two have ended their match and left, and the relay has closed its room. It is
/// told in a popup, as soon as the relay answers its join, that the match has ended; it plays no match of its own.
TEST(RelayMatch, ALateJoinerWhoComesAfterEveryPlayerHasLeftHearsThatTheMatchEnded) {
    const auto ends = playMatch(3, 2, None, RelayFate::Stays, 120, LateComes::AfterAllLeft);
    std::cout << "Ends: " << testing::PrintToString(ends) << "\n";
    EXPECT_NE(ends[0], "");
    EXPECT_EQ(ends[1], ends[0]);
    EXPECT_THAT(ends[2], testing::StartsWith("failed: "));
    EXPECT_THAT(ends[2], testing::HasSubstr(MatchmakingManager::matchEndedMessage));
}

/// The relay is killed once the match runs: each player's match ends with the session's failure, which names the
/// relay's loss and its cause, and nothing of the test's own making hides it.
TEST(RelayMatch, TwoPlayersWhoseRelayIsKilledMidMatchEndWithTheSessionsFailure) {
    const auto ends = playMatch(2, -1, None, RelayFate::KilledWhenRunning);
    for (const auto& end : ends) {
        EXPECT_THAT(end, testing::HasSubstr("The connection to the relay was lost: Refused"));
        EXPECT_THAT(end, testing::Not(testing::HasSubstr("destroyed")));
    }
}

/// A quarter of the datagrams lost, 300 ms each way: the game's own relay waits and retries are on trial.
TEST(RelayMatch, FourPlayersOnAHarshLinePressPlayAndFinishOneMatchAlike) {
    const auto ends = playMatch(4, -1, some(harshLine));
    EXPECT_NE(ends[0], "");
    EXPECT_THAT(ends, testing::Each(ends[0]));
    std::cout << "All four ended at frame and checksum " << ends[0];
}

} // namespace
} // namespace online
