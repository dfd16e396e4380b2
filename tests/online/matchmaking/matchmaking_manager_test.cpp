/*
 * Tests a MatchmakingManager from the Play click to the launch of a match: friend service messages
 * are pushed in by hand, and the tests read back the state, the requests sent and the callbacks
 * fired. In the plain fixture nothing queued runs until the test says so, and the test calls relay
 * callbacks such as onJoinedRoom itself. The room refusal fixture rebuilds the room and the
 * manager over a live relay server and steps frames until real answers arrive. An online match
 * passes through its stages up to a noted launch, while an offline one goes straight to the local
 * match callback.
 */
#include "online/matchmaking/matchmaking_manager.h"

#include <thread>

#include "game/networking/corvex/corvex_catalogue.h"
#include "game/support/game_test.h"
#include "platform/relay/server/server_thread.h"
#include "progression/data/assets/weapon_data_asset.h"
#include "progression/support/parsed.h"
#include "reactive/streams/subject.h"

namespace online {
namespace {

using game::parsed;
using testing::ElementsAre;
using testing::HasSubstr;
using Stage = MatchedOnlineStage;

// Notes what the manager asks for and answers nothing by itself, so a search stays where it is
// until the test pushes a message into one of the subjects.
class FakeFriendService final : public IMatchmakingFriendService {
public:
    // Tests set this to false to lose the service, which the manager sees through
    // connectedAndLoggedIn().
    RxRef<bool> connected{true};
    bool party = false;
    std::vector<std::string> sent;
    std::vector<IFriendStatus> statuses;
    Subject<InMsg::MatchmakingStarted> started;
    Subject<InMsg::MatchmakingMatched> matched;
    Subject<Unit> cancelled;

    RxVal<bool> connectedAndLoggedIn() const override { return connected; }
    bool inParty() const override { return party; }
    // The request's content is dropped. Start and cancel share one list, so a test also checks
    // their order.
    void startSingleMatchmaking(const PreMatchStart::Request&) override { sent.push_back("start"); }
    void cancelSingleMatchmaking() override { sent.push_back("cancel"); }
    void setOwnStatus(const IFriendStatus& status) override { statuses.push_back(status); }
    Observable<InMsg::MatchmakingStarted> onMatchmakingStarted() const override { return started; }
    Observable<InMsg::MatchmakingMatched> onMatchmakingMatched() const override { return matched; }
    Observable<Unit> onMatchmakingCancelled() const override { return cancelled; }
};

/// A manager over fakes: pings that complete at once unless held, a relay that never connects, a room whose launches
/// are only noted, and queued actions that are done when the test says.
class MatchmakingManagerTest : public DatabaseTest {
protected:
    std::shared_ptr<FakeFriendService> friends = std::make_shared<FakeFriendService>();
    bool holdPings = false;
    // The promise of the latest held measurement, set once such a measurement has begun; get()
    // before that has nothing to return.
    Option<Promise<RegionPings>> heldPings;
    // holdPings is read when a measurement starts, so changing it later has no effect on one
    // already under way.
    RegionPingsManager pings{[this](ILog&) {
        if (!holdPings) return Future<RegionPings>::successful(RegionPings::Right({{corvex::CloudRegionCode::eu, 30}}));
        Promise<RegionPings> promise;
        const auto future = Future<RegionPings>::async(promise);
        // The copy completes the same future that is returned below, which lets a test end the
        // measurement whenever it likes.
        heldPings = some(promise);
        return future;
    }};
    // The server is a temporary, gone as soon as the client is built. Its endpoint is therefore
    // well formed but has nobody behind it: an attempt to connect can begin and never succeeds.
    corvex::RelayClient relay{{corvex::RelayServerThread().endpoint()}};
    std::vector<std::function<void()>> pending;
    // Both the room's callback and the manager's restartGame write to restarts, so an entry there
    // does not tell which of the two asked.
    std::vector<std::string> fatalErrors, networkErrors, popups, restarts;
    int launches = 0, localMatches = 0;
    // The settings of the last launch, kept so that a test can call onGameFinished and
    // onLoadFailed as the match would.
    MatchSettings launched;
    std::int32_t matchesStarted = 0;
    Handle<MapAsset> map = KestrumDB::findByPath("maps/test_range").as<MapAsset>();
    std::shared_ptr<CorvexRoom> room = CorvexRoom::create(
        relay, [this](const PendingActionPtr& action) { restarts.push_back(action->ToString()); },
        [this](const IDetrixSessionConfig::Ptr&, const MatchSettings& settings) {
            ++launches;
            launched = settings;
        });
    // Comes after the members it is built from, as members are initialised in the order of their
    // declaration; session() and callbacks() also capture the fixture.
    std::shared_ptr<MatchmakingManager> manager =
        MatchmakingManager::create(session(), friends, pings, relay, room, callbacks());

    // The body runs before the fixture's members are destroyed, so the relay disconnects while a
    // manager and a room that still use it exist.
    ~MatchmakingManagerTest() override { relay.disconnect(); }

    MatchmakingSession session() {
        MatchmakingSession s;
        // Queues the callback instead of running it, so a test can look at the state between a
        // click and the work it causes.
        s.executeAfterPendingActionsDone = [this](std::function<void()> callback) { pending.push_back(callback); };
        s.matchesStarted = [this] { return matchesStarted; };
        s.setMatchesStarted = [this](std::int32_t count) { matchesStarted = count; };
        s.matchmakingSettings = [] { return MatchmakingSettings{}; };
        s.playerNickname = [] { return std::string("Ada"); };
        s.userId = QGuid::fromName("ada");
        s.analytics = MatchSettings::empty().analytics;
        s.getStartingWeapon = [](const Handle<CharacterDataAsset>&) {
            return Either<std::string, Handle<RangedWeaponDataAsset>>::Right(
                KestrumDB::AllOf<RangedWeaponDataAsset>().front());
        };
        s.dailyQuestsProgress = [] { return nullptr; };
        s.createReplayRecorder = [](const ReplayId&, const std::string&, GameMode, ILog& log) {
            return control::ReplayRecorder::withSender(None, log);
        };
        s.gameVersion = "1.0";
        return s;
    }
    // Each kind of failure goes to its own list, so a test can tell a fatal error from a network
    // error, a popup or a restart.
    MatchmakingCallbacks callbacks() {
        MatchmakingCallbacks c;
        c.onFatalError = [this](const std::string& error) { fatalErrors.push_back(error); };
        c.onNetworkError = [this](const std::string& error) { networkErrors.push_back(error); };
        // The two texts are joined without a space, so expected popups read like "No connection to
        // server.Please try again."
        c.showPopup = [this](const std::string& message, const std::string& info) { popups.push_back(message + info); };
        c.restartGame = [this](const PendingActionPtr& action) { restarts.push_back(action->ToString()); };
        c.localMatchInit = [this](const LocalMatchArgs&) { ++localMatches; };
        // This future and the one in gameFinished are already complete, so no test has to wait for
        // the end of a match to be processed.
        c.runServerMatchFinished = [](const ServerMatchFinishedArgs&) -> RunServerMatchFinished {
            return [](const MatchResults&) { return Future<Unit>::successful(Unit()); };
        };
        c.gameFinished = [](const RunServerMatchFinished&) {
            return MatchSettings::gameFinished(
                [](const MatchResults&, const Future<Unit>&) { return Future<Unit>::successful(Unit()); });
        };
        c.getSelectedCharacter = [] { return KestrumDB::AllOf<CharacterDataAsset>().front(); };
        c.getSelectedGameModes = [] { return NonEmpty<>::hashSet(TeamGameMode::Payload); };
        return c;
    }

    // The list is emptied before the callbacks run. One that queues another therefore cannot
    // disturb the loop, and the new one waits for the next call.
    void runPending() {
        const auto callbacks = std::exchange(pending, {});
        for (const auto& callback : callbacks) callback();
    }
    const Option<MatchmakingState>& state() const { return manager->matchmakingState().value(); }
    // False when there is no state at all, so the search having ended never passes for a case.
    template <class Case>
    bool stateIs() const {
        return state() && std::holds_alternative<Case>(state().get().state.v);
    }
    // None both without a state and when matchedOnline() gives null, so comparing with some(...)
    // checks for an online match as well as for its stage.
    Option<Stage> stage() const {
        const auto* online = state() ? state().get().matchedOnline() : nullptr;
        return online ? some(online->stage) : None;
    }

    // Goes through the real parser, so the text must stay a valid reply. The teams are empty, and
    // the online room id equals RoomRefusalTest::roomName, which lets another client occupy that
    // very room.
    InMsg::MatchmakingMatched matched(bool online) const {
        const std::string mode =
            online ? R"("sessionMode": {"type": "online", "roomId": "6b000000-0000-4000-8000-000000000001",
                      "region": "eu"})"
                   : R"("sessionMode": {"type": "offline"})";
        // Doubled braces are literal ones to format, so the opening three give one brace and then
        // the session mode. The mode's own braces stay single because it is passed in as an
        // argument.
        return {parsed(PreMatchStart::Response::Matched::parser(),
                       format(R"({{{0}, "gameModeWithTeams": {{"type": "teamBased", "gameMode": "payload",
                              "teamA": {{"users": {{}}, "bots": {{}}}}, "teamB": {{"users": {{}}, "bots": {{}}}}}},
                              "nonce": "AwQ=", "map": "{1}", "rngSeed": 3, "pointsLimitOverride": null,
                              "timeLimitOverride": 600}})",
                              mode, map->guid.asString()))};
    }
    // The click alone only queues the search; running the queue is what starts the pings.
    void play() {
        manager->startGameClicked();
        runPending();
    }
    // Leaves the relay unconnected, since connecting is queued until runPending(). A failed ASSERT
    // here returns from this helper only, and the calling test goes on.
    void matchOnline() {
        friends->started.push({UnixTime(100), None});
        friends->matched.push(matched(true));
        ASSERT_EQ(stage(), some(Stage::JustMatched)) << toText(state());
    }
};

// The pings complete inside play(), so the request is already out although the state is still
// PingGathering. That is why the cancel must be sent too.
TEST_F(MatchmakingManagerTest, CancelAfterThePingsCompletedAtOnceAlsoCancelsTheSentRequest) {
    play();
    EXPECT_TRUE(stateIs<MatchmakingCase::PingGathering>());
    EXPECT_THAT(friends->sent, ElementsAre("start"));
    manager->cancelSinglePlayerMatchmakingClicked();
    EXPECT_THAT(friends->sent, ElementsAre("start", "cancel"));
    EXPECT_TRUE(stateIs<MatchmakingCase::Canceling>());
    // The service's started message overrides Canceling, and its cancelled answer then ends the search.
    friends->started.push({UnixTime(100), None});
    EXPECT_TRUE(stateIs<MatchmakingCase::Matchmaking>());
    friends->cancelled.push(Unit());
    EXPECT_EQ(state(), None);
}

// No request has been sent, so no cancelled message from the service can end Canceling; the
// completion of the pings has to.
TEST_F(MatchmakingManagerTest, CancelWhileThePingsRunSendsNothingAndEndsWhenTheyComplete) {
    holdPings = true;
    play();
    manager->cancelSinglePlayerMatchmakingClicked();
    EXPECT_TRUE(stateIs<MatchmakingCase::Canceling>());
    heldPings.get().complete(RegionPings::Right({{corvex::CloudRegionCode::eu, 30}}));
    EXPECT_EQ(state(), None);
    EXPECT_THAT(friends->sent, testing::IsEmpty());
}

TEST_F(MatchmakingManagerTest, PlayAndCancelInAPartyOrOutOfStateOnlyLog) {
    friends->party = true;
    manager->startGameClicked();
    manager->cancelSinglePlayerMatchmakingClicked();
    friends->party = false;
    manager->cancelSinglePlayerMatchmakingClicked();
    manager->onJoinedLobby();
    // Nothing queued shows that Play in a party stops before it schedules any work.
    EXPECT_THAT(pending, testing::IsEmpty());
    EXPECT_EQ(state(), None);
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("startGameClicked clicked while in party! ignoring."),
                                          HasSubstr("cancelSinglePlayerMatchmakingClicked clicked while in party!"),
                                          HasSubstr("Not in matchmaking, but got cancel matchmaking button click."),
                                          HasSubstr("onJoinedLobby while not matchmaking, WTF?")));
}

TEST_F(MatchmakingManagerTest, APingErrorIsFatalAndPingsWithoutAConnectionShowThePopup) {
    holdPings = true;
    play();
    heldPings.get().complete(RegionPings::Left({"The relay at 127.0.0.1:7340 refused the ping."}));
    EXPECT_THAT(fatalErrors, ElementsAre("Ping gathering failed with: The relay at 127.0.0.1:7340 refused the ping."));
    // A fatal error is reported without leaving the state, so it takes the lost connection below
    // to clear it.
    EXPECT_TRUE(stateIs<MatchmakingCase::PingGathering>());
    // Losing the friend service ends any state.
    friends->connected.setValue(false);
    EXPECT_EQ(state(), None);

    // The service is still disconnected here. The pings now succeed, but the request cannot go
    // out, so the search ends with a popup and nothing is sent.
    holdPings = false;
    play();
    EXPECT_THAT(popups, ElementsAre("No connection to server.Please try again."));
    EXPECT_EQ(state(), None);
    EXPECT_THAT(friends->sent, testing::IsEmpty());
}

// The same kind of ping failure is fatal while the friend service is connected and a network error
// while it is not, so the order of the loss and the failure matters here.
TEST_F(MatchmakingManagerTest, ALostConnectionIsToldAsTheConnectionNotAsTheMatchmakingsOwnFailure) {
    // The server gone with no search under way: nothing to tell until Play, whose pings fail as the relay is gone too.
    friends->connected.setValue(false);
    EXPECT_THAT(networkErrors, testing::IsEmpty());
    holdPings = true;
    play();
    heldPings.get().complete(RegionPings::Left({"No region answered"}));
    EXPECT_THAT(networkErrors, ElementsAre("Ping gathering failed with: No region answered"));
    EXPECT_THAT(fatalErrors, testing::IsEmpty());
    // The failed pings leave the state set; clearing it lets the next Play begin a new search.
    manager->setStateToNone();

    // Lost during the friend service's search, which would otherwise just stop.
    friends->connected.setValue(true);
    holdPings = false;
    play();
    friends->started.push({UnixTime(100), None});
    ASSERT_TRUE(stateIs<MatchmakingCase::Matchmaking>());
    friends->connected.setValue(false);
    EXPECT_EQ(state(), None);
    // One error comes from the failed pings and one from the lost search. The check also guards
    // the index below.
    ASSERT_EQ(networkErrors.size(), 2u);
    EXPECT_THAT(networkErrors[1], HasSubstr("friend service was lost during matchmaking"));
    EXPECT_THAT(fatalErrors, testing::IsEmpty());
}

TEST_F(MatchmakingManagerTest, PingsThatNobodyAnsweredAreTheConnectionBeforeTheFriendServiceKnows) {
    holdPings = true;
    play();
    // The flag marks pings that nobody answered. It makes this a network error although the friend
    // service still counts as connected; without the flag the same failure would be fatal.
    heldPings.get().complete(RegionPings::Left({"Connecting to name server timed out after 00:00:05", true}));
    EXPECT_THAT(networkErrors, ElementsAre("Ping gathering failed with: Connecting to name server timed out after "
                                           "00:00:05"));
    EXPECT_THAT(fatalErrors, testing::IsEmpty());
}

TEST_F(MatchmakingManagerTest, PingsThatEndAfterTheConnectionWasLostTellNothingMore) {
    holdPings = true;
    play();
    friends->connected.setValue(false);
    // The loss itself has been told by now, so the pings that fail afterwards must leave the count
    // at one.
    ASSERT_EQ(networkErrors.size(), 1u);
    heldPings.get().complete(RegionPings::Left({"No region answered"}));
    EXPECT_EQ(networkErrors.size(), 1u);
    EXPECT_THAT(fatalErrors, testing::IsEmpty());
    EXPECT_THAT(popups, testing::IsEmpty());
}

TEST_F(MatchmakingManagerTest, APlayAfterAnEndedOneTakesTheSamePingsOnceAndTwoClicksStartOneSearch) {
    holdPings = true;
    play();
    friends->connected.setValue(false);
    friends->connected.setValue(true);
    // The first measurement is still under way, so the second Play waits on the same future.
    play();
    ASSERT_TRUE(stateIs<MatchmakingCase::PingGathering>());
    // Both plays waited on this one future, but the first had ended with the connection, so its
    // completion must send one start and not two.
    heldPings.get().complete(RegionPings::Right({{corvex::CloudRegionCode::eu, 30}}));
    EXPECT_THAT(friends->sent, ElementsAre("start"));
    manager->setStateToNone();

    // Two clicks before the queued actions are done.
    friends->sent.clear();
    // holdPings is still true, so a new measurement would be held and nothing sent. The start
    // below thus also shows that the finished measurement's result is used again.
    manager->startGameClicked();
    manager->startGameClicked();
    runPending();
    EXPECT_THAT(friends->sent, ElementsAre("start"));
}

TEST_F(MatchmakingManagerTest, AnOfflineMatchIsCountedAtOnceAndStartsOnTheNextFrame) {
    // Without a pending promise the matched message is handled at once.
    friends->matched.push(matched(false));
    ASSERT_TRUE(stateIs<MatchmakingCase::IMatched>());
    EXPECT_EQ(matchesStarted, 1);
    ASSERT_EQ(friends->statuses.size(), 1u);
    EXPECT_EQ(friends->statuses[0].type(), FriendStatus::Type::OnlineInMatch);
    // Friends are told of two minutes of overtime after the regular time.
    EXPECT_EQ(std::get<FriendStatus::InMatch>(friends->statuses[0].asInMatch().get().v).overtimeDuration,
              qel::lib::Duration::fromSeconds(120));
    // Counting the match and telling friends happen within the push, while the local match itself
    // waits for the next frame.
    EXPECT_EQ(localMatches, 0);
    step();
    EXPECT_EQ(localMatches, 1);
    // A match already found can no longer be cancelled, so the state must stay as it is.
    manager->cancelSinglePlayerMatchmakingClicked();
    EXPECT_TRUE(stateIs<MatchmakingCase::IMatched>());
}

TEST_F(MatchmakingManagerTest, AFailedRelayConnectionIsTriedThreeTimesThenRestartsWithTheRoomError) {
    matchOnline();
    EXPECT_EQ(relay.state(), corvex::ClientState::Disconnected);
    runPending();
    EXPECT_NE(relay.state(), corvex::ClientState::Disconnected);
    // The first attempt was made above, so each failure in the loop must lead to another. With
    // three tries the loop covers failures 1 and 2, and the third, after it, restarts the game.
    for (int failure = 1; failure < MatchmakingManager::connectTries; ++failure) {
        // Disconnecting first puts the client back to Disconnected, so that a different state
        // after runPending() can only come from a new attempt.
        relay.disconnect();
        manager->onFailedToConnect(corvex::DisconnectCause::Timeout);
        runPending();
        EXPECT_NE(relay.state(), corvex::ClientState::Disconnected) << failure;
        EXPECT_EQ(stage(), some(Stage::JustMatched));
    }
    EXPECT_THAT(restarts, testing::IsEmpty());
    relay.disconnect();
    manager->onFailedToConnect(corvex::DisconnectCause::Timeout);
    // Runs whatever is queued, to show that no further attempt follows the last failure.
    runPending();
    EXPECT_EQ(relay.state(), corvex::ClientState::Disconnected);
    EXPECT_THAT(restarts, ElementsAre("FatalError(error: Could not join or create a room)"));
    takeErrors();
}

TEST_F(MatchmakingManagerTest, ARoomRefusedAtOnceRestartsAndTheRoomStartsTheMatchOnce) {
    matchOnline();
    // A mark left from an earlier match would tell the next room that this client holds a frame,
    // so it has to be gone by the time a room is joined.
    relay.setLocalProperties(CorvexLogic::setProperty(corvex::Properties(), CorvexLogic::PROP_HAS_FRAME, true));
    // The relay is in no lobby, so it refuses the join at once.
    manager->onJoinedLobby();
    EXPECT_EQ(relay.localPlayer().properties.find("HasFrame"), nullptr);
    EXPECT_THAT(restarts, ElementsAre("FatalError(error: Could not join or create a room)"));
    EXPECT_EQ(stage(), some(Stage::InLobby));

    // Called by hand although the relay is in no room, to go on to the launch.
    manager->onJoinedRoom();
    manager->update();
    EXPECT_EQ(stage(), some(Stage::StartingGame));
    EXPECT_EQ(launches, 1);
    // The stage is StartingGame by now, so a further update must not launch the match again.
    manager->update();
    EXPECT_EQ(launches, 1);
    // Friends see the match end once it is finished.
    ASSERT_TRUE(launched.onGameFinished);
    (void)(*launched.onGameFinished)(MatchResults{}, Future<Unit>::successful(Unit()));
    EXPECT_EQ(friends->statuses.back(), IFriendStatus(FriendStatus::MatchEnding{}));
    // The session's loading tracker finds no room on this relay.
    EXPECT_THAT(takeErrors(), testing::Contains(HasSubstr("Not connected to a corvex room!")));
}

TEST_F(MatchmakingManagerTest, AMatchWhoseViewCannotBeBuiltRestartsIntoTheErrorScreen) {
    matchOnline();
    manager->onJoinedRoom();
    manager->update();
    ASSERT_EQ(launches, 1);
    // Guards the call below, which dereferences the callback as a match with a failed view would.
    ASSERT_TRUE(launched.onLoadFailed);
    EXPECT_THAT(restarts, testing::IsEmpty());
    (*launched.onLoadFailed)("The match's vision template is missing.");
    EXPECT_THAT(restarts, ElementsAre("FatalError(error: The match could not be loaded: The match's vision template "
                                      "is missing.)"));
    takeErrors();
}

TEST_F(MatchmakingManagerTest, AMatchedReplyAfterCancelStillStartsAndTheProgressCounts) {
    friends->started.push({UnixTime(100), some(qel::lib::Duration::fromSeconds(7))});
    EXPECT_EQ(manager->matchmakingProgress().value(), some(MatchmakingManager::ProgressTime{0, some(7)}));
    // 30 frames of 0.1 s make the 3 elapsed seconds expected after the update; the estimate of 7
    // stays as the service gave it.
    step(30, 0.1f);
    manager->update();
    EXPECT_EQ(manager->matchmakingProgress().value(), some(MatchmakingManager::ProgressTime{3, some(7)}));
    manager->cancelSinglePlayerMatchmakingClicked();
    EXPECT_THAT(friends->sent, ElementsAre("cancel"));
    EXPECT_EQ(manager->matchmakingProgress().value(), None);
    // The reply crossed the cancel: the service had already made the match, so the manager follows
    // it instead of the cancel.
    friends->matched.push(matched(true));
    EXPECT_EQ(stage(), some(Stage::JustMatched));
}

TEST_F(MatchmakingManagerTest, CallbacksAfterTheManagerIsGoneDoNothing) {
    holdPings = true;
    play();
    // Drops the manager with its pings still running, so the completion and the message below
    // reach callbacks whose manager no longer exists. A living one would send a start.
    manager.reset();
    heldPings.get().complete(RegionPings::Right({{corvex::CloudRegionCode::eu, 30}}));
    friends->matched.push(matched(true));
    EXPECT_THAT(friends->sent, testing::IsEmpty());
}

/// Over a relay of its own, which refuses the match's room: every room is refused where none may be opened, and a
/// room that another client fills alone is refused until that client leaves. The clocks move 10 ms a frame.
class RoomRefusalTest : public MatchmakingManagerTest, public corvex::RelayListener {
protected:
    // The base class has already built a room and a manager over its own dead relay; both are
    // replaced here so that they use liveRelay. Port 0 lets the system pick a free port, which
    // server.endpoint() then reports.
    explicit RoomRefusalTest(std::size_t maxRooms = 500) : server({.bind = {"127.0.0.1", 0}, .maxRooms = maxRooms}) {
        room = CorvexRoom::create(
            liveRelay, [this](const PendingActionPtr& action) { restarts.push_back(action->ToString()); },
            [this](const IDetrixSessionConfig::Ptr&, const MatchSettings&) { ++launches; });
        manager = MatchmakingManager::create(session(), friends, pings, liveRelay, room, callbacks());
        liveRelay.addListener(*this);
    }
    // The manager and the room are held by the base class, whose members are destroyed after
    // liveRelay. They are released here first, or they would outlive the relay they were built
    // over.
    ~RoomRefusalTest() override {
        manager.reset();
        room.reset();
        liveRelay.removeListener(*this);
        liveRelay.disconnect();
        blocker.disconnect();
    }

    // A refusal may arrive as a failed creation or a failed join, so both go into one list.
    void onCreateRoomFailed(std::string_view) override { refusedAt.push_back(Time::realtimeSinceStartup()); }
    void onJoinRoomFailed(std::string_view) override { refusedAt.push_back(Time::realtimeSinceStartup()); }

    /// Steps the frames, the menu's update among them, until `done`; only a hang reaches the guard.
    void runUntil(const std::function<bool()>& done) {
        // 60,000 frames of 0.01 s are 600 seconds on the game's clock. The real sleep of 1 ms a
        // frame gives the server's thread time to answer.
        for (int frame = 0; frame < 60'000 && !done(); ++frame) {
            // The relays are serviced before the manager's update, so an answer that has arrived
            // counts in the same frame.
            liveRelay.service();
            blocker.service();
            manager->update();
            runPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            step(1, 0.01f);
        }
        ASSERT_TRUE(done());
    }
    /// A match online for one user, so that its room takes one player.
    void matchOnlineAlone() {
        // Adds the session's own user to team A of the empty reply, which makes this a match for
        // one.
        auto reply = matched(true);
        std::get<qel::replays::matched::GameModeWithTeams::GameModeTeamBased>(
            reply.response.matched.gameModeWithTeams.value)
            .teamA.users.add(QGuid::fromName("ada"), {});
        friends->started.push({UnixTime(100), None});
        friends->matched.push(reply);
        ASSERT_EQ(stage(), some(Stage::JustMatched)) << toText(state());
    }
    static constexpr const char* roomName = "6b000000-0000-4000-8000-000000000001";

    // Declared before the two clients because they take its endpoint, and so destroyed after them.
    corvex::RelayServerThread server;
    corvex::RelayClient liveRelay{{server.endpoint()}};
    corvex::RelayClient blocker{{server.endpoint()}};
    /// The clock's seconds at each refusal of the room.
    std::vector<float> refusedAt;
};

class NoRoomLeftTest : public RoomRefusalTest {
protected:
    // With room for no rooms at all, the server refuses each one asked for.
    NoRoomLeftTest() : RoomRefusalTest(0) {}
};

TEST_F(NoRoomLeftTest, ARefusedRoomIsAskedForAfterGrowingPausesUntilThePlayerIsToldInWords) {
    matchOnlineAlone();
    runUntil([&] { return !popups.empty(); });
    ASSERT_EQ(refusedAt.size(), std::size_t(MatchmakingManager::roomTries));
    // The expected pause doubles after each refusal up to the last pause: p, 2p, 4p and so on. Six
    // refusals leave five gaps to compare.
    float pause = MatchmakingManager::firstRoomPauseSeconds;
    for (std::size_t refusal = 1; refusal < refusedAt.size(); ++refusal) {
        // Each ask waits for its pause, and the answer takes a frame or more besides.
        EXPECT_GE(refusedAt[refusal] - refusedAt[refusal - 1], pause - 0.001f) << refusal;
        pause = std::min(2 * pause, MatchmakingManager::lastRoomPauseSeconds);
    }
    EXPECT_THAT(popups,
                ElementsAre(std::string(MatchmakingManager::roomRefusedMessage) + MatchmakingManager::roomRefusedInfo));
    EXPECT_EQ(state(), None);
    // Giving up also closes the connection, so the player is back in the menu with neither a
    // search nor a relay.
    EXPECT_EQ(liveRelay.state(), corvex::ClientState::Disconnected);
    EXPECT_THAT(restarts, testing::IsEmpty());
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("The relay refused the match's room 6 times, the last: The relay "
                                                    "has no room left.")));
}

TEST_F(RoomRefusalTest, AFullRoomIsAskedForAgainUntilItHasAPlace) {
    blocker.connectToRegion(corvex::CloudRegionCode::eu, "1.0", "blocker");
    runUntil([&] { return blocker.state() == corvex::ClientState::InLobby; });
    // The blocker counts as a player itself, so a limit of one makes the room full as soon as it
    // is in.
    ASSERT_TRUE(blocker.joinOrCreateRoom(roomName, {.maxPlayers = 1}));
    runUntil([&] { return blocker.inRoom(); });

    matchOnlineAlone();
    // A second refusal shows that the manager asked again by itself, and it is still in
    // JoiningRoom between the asks.
    runUntil([&] { return refusedAt.size() == 2; });
    EXPECT_EQ(stage(), some(Stage::JoiningRoom));
    // The relay has let the other client go, and closed its room, before the menu's next frame asks again.
    blocker.disconnect();
    // Services the blocker alone. Without liveRelay's service, the manager's update and a step of
    // the clock, no further ask can slip in while the room is closing.
    for (int wait = 0; wait < 60'000 && blocker.sayingGoodbye(); ++wait) {
        blocker.service();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(blocker.sayingGoodbye());
    runUntil([&] { return liveRelay.inRoom(); });
    // Still two, so the first ask after the blocker left was accepted.
    EXPECT_EQ(refusedAt.size(), 2u);
    EXPECT_THAT(popups, testing::IsEmpty());
    EXPECT_THAT(restarts, testing::IsEmpty());
    // The fixture's user has no character for the match that the room would start.
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("Error while converting server data")));
}

TEST(GameStartedChangeFriendStatusTest, FriendsSeeTheMatchEndAndOvertimeOrAMatchWithoutTime) {
    std::vector<IFriendStatus> statuses;
    const auto started = gameStartedChangeFriendStatus([&](const IFriendStatus& s) { statuses.push_back(s); });
    // 7,200 frames of overtime are two minutes.
    (*started)(some(MatchSettings::TimeLimits{UnixTime(600), detrix::Duration{7200}}));
    (*started)(None);
    ASSERT_EQ(statuses.size(), 2u);
    // 7200 frames become 120 seconds, at 60 frames a second.
    EXPECT_EQ(statuses[0], IFriendStatus(FriendStatus::InMatch{UnixTime(600), qel::lib::Duration::fromSeconds(120)}));
    // A match without time limits has the type OnlinePostMatch yet still gives a value from
    // asInMatch(), so the type alone does not tell whether a friend is playing.
    EXPECT_EQ(statuses[1].type(), FriendStatus::Type::OnlinePostMatch);
    EXPECT_TRUE(statuses[1].asInMatch().isSome());
    EXPECT_EQ(statuses[1], IFriendStatus(FriendStatus::InNotTimedMatch{}));
}

} // namespace
} // namespace online
