#include "online/matchmaking/corvex_room.h"

#include <thread>

#include "core/values/rng.h"
#include "game/match/session/detrix_runner.h"
#include "game/networking/corvex/corvex_catalogue.h"
#include "game/support/game_test.h"
#include "platform/relay/server/server_thread.h"
#include "sim/maps/baked_map.h"
#include "sim/state/frame.h"
#include "sim/systems/detrix_game.h"

namespace online {
namespace {

using namespace CorvexLogic;
using corvex::CloudRegionCode;
using testing::ElementsAre;
using testing::HasSubstr;

/// Three players in one room of an in-process relay, Ann first and so the master; each with its room.
class CorvexRoomTest : public DatabaseTest {
protected:
    struct Peer {
        corvex::RelayClient client;
        std::vector<std::shared_ptr<const Multiplayer>> launched;
        std::vector<std::string> restarts;
        std::vector<CorvexRoom::MissedMatch> missed;
        std::shared_ptr<CorvexRoom> room;

        explicit Peer(const corvex::Endpoint& server) : client({server}) { room = makeRoom(); }

        /// As a menu makes one, its matchmaking told of a missed match unless `alone`.
        std::shared_ptr<CorvexRoom> makeRoom(bool alone = false) {
            auto made = CorvexRoom::create(
                client, [this](const PendingActionPtr& action) { restarts.push_back(action->ToString()); },
                [this](const IDetrixSessionConfig::Ptr& config, const MatchSettings&) {
                    launched.push_back(std::dynamic_pointer_cast<const Multiplayer>(config));
                });
            if (!alone) made->setOnMissedMatch([this](CorvexRoom::MissedMatch why) { missed.push_back(why); });
            return made;
        }
    };

    corvex::RelayServerThread server;
    Peer ann{server.endpoint()}, bob{server.endpoint()}, eve{server.endpoint()};
    Handle<MapAsset> map = KestrumDB::findByPath("maps/test_range").as<MapAsset>();
    StartDetrixData data{{QGuid::fromName("bob"), {}}, MatchSettings(), nullptr, map, RngSeed{5}, nullptr};

    CorvexRoomTest() {
        for (Peer* peer : {&ann, &bob, &eve}) {
            peer->client.connectToRegion(CloudRegionCode::eu, "1", "player");
            serviceUntil([&] { return peer->client.isConnected(); });
            peer->client.joinOrCreateRoom("room", {});
            serviceUntil([&] { return peer->client.inRoom(); });
        }
        serviceUntil([&] { return bob.client.room()->players.size() == 3; });
    }

    void serviceUntil(const std::function<bool()>& done, int frames = 20'000) {
        for (int frame = 0; frame < frames && !done(); ++frame) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            for (Peer* peer : {&ann, &bob, &eve}) peer->client.service();
            step(1, 0.01f);
        }
        ASSERT_TRUE(done());
    }
    /// Services every client for a while, so that anything sent has arrived.
    void settle() {
        for (int frame = 0; frame < 100; ++frame) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            for (Peer* peer : {&ann, &bob, &eve}) peer->client.service();
            step(1, 0.01f);
        }
    }

    void markAnnHasFrame(bool value) {
        ann.client.setLocalProperties(setProperty(corvex::Properties(), PROP_HAS_FRAME, value));
        serviceUntil(
            [&] { return getProperty(bob.client.room()->masterClient().properties, PROP_HAS_FRAME).isRight(); });
    }
    SerializableFrame snapshot() const { return {42, {1, 2, 3}, map->guid.asString()}; }
};

TEST_F(CorvexRoomTest, TheMasterAndAPlayerWhoseMasterHasNoFrameStartFromScratch) {
    ASSERT_TRUE(ann.client.isMasterClient());
    bob.client.setLocalProperties(setProperty(corvex::Properties(), PROP_HAS_FRAME, true));
    settle();
    ann.room->startRoom(data);
    ASSERT_EQ(ann.launched.size(), 1u);
    EXPECT_EQ(ann.launched[0]->runningFrame(), None);
    EXPECT_EQ(ann.launched[0]->map(), map);

    EXPECT_FALSE(bob.room->masterHasFrame());
    bob.room->startRoom(data);
    markAnnHasFrame(false);
    eve.room->startRoom(data);
    EXPECT_EQ(bob.launched.size(), 1u);
    EXPECT_EQ(eve.launched.size(), 1u);
    EXPECT_EQ(bob.room->waitForSnapshot(), None);
    // The session's loading tracker is given no relay here.
    EXPECT_THAT(takeErrors(), testing::Each(HasSubstr("Not connected to a corvex room!")));
}

TEST_F(CorvexRoomTest, ALateJoinerStartsFromTheMastersFrameWhichOnlyItHears) {
    markAnnHasFrame(true);
    // Ann's simulation has no verified frame: she only says so.
    bob.room->startRoom(data);
    EXPECT_TRUE(bob.room->waitForSnapshot());
    std::vector<std::string> errors;
    serviceUntil([&] {
        for (auto& error : takeErrors()) errors.push_back(error);
        return !errors.empty();
    });
    EXPECT_THAT(errors, ElementsAre(HasSubstr("Frame was requested, but I don't have one.")));

    std::vector<std::int32_t> eveHeard;
    eve.client.addEventHandler(
        [&](std::uint8_t code, const Option<Bytes>&, std::int32_t) { eveHeard.push_back(code); });
    EVENT_STATE_RESPONSE().raise(ann.client, snapshot(),
                                 corvex::SendOptions::toActors({bob.client.localPlayer().actor}));
    serviceUntil([&] { return !bob.launched.empty(); });
    const auto& running = bob.launched[0]->runningFrame();
    ASSERT_TRUE(running);
    EXPECT_EQ(running.get().frameNumber, 42);
    EXPECT_EQ(*running.get().frameData, Bytes({1, 2, 3}));
    EXPECT_EQ(bob.launched[0]->map(), map);
    EXPECT_EQ(bob.room->waitForSnapshot(), None);
    EXPECT_THAT(eveHeard, testing::IsEmpty());

    // A second frame, asked for or not, starts nothing more.
    EVENT_STATE_RESPONSE().raise(ann.client, snapshot());
    settle();
    EXPECT_EQ(bob.launched.size(), 1u);
    EXPECT_THAT(takeWarnings(), testing::Contains(HasSubstr("none was asked for")));
    takeErrors();
}

TEST_F(CorvexRoomTest, TheMasterMarksItsFrameAndAnswersALateJoinerOnceAfterTheMenuThatOwnedItsRoomIsGone) {
    ann.room->startRoom(data);
    // Eve leaves before her simulation has a frame: a mark made later would follow her into her next room.
    eve.room->startDetrix(None, data);
    eve.client.leaveRoom();
    // Starting the match replaced the menu scene that owned the rooms.
    ann.room.reset();
    eve.room.reset();
    const auto match =
        Local::createRandomLocal(QGuid::fromName("ann"), map, map->baked().extras->gameModes().supported().front(), 1,
                                 None, None, None, Rng(Rng::Seed(7)), false, false);
    const auto runner = DetrixRunner::StartGame("ann", 1, match->detrixStartParameters());
    serviceUntil(
        [&] { return getProperty(bob.client.room()->masterClient().properties, PROP_HAS_FRAME).getOrElse(false); });
    // The mark comes with the first verified frame; the answer below is to be a later one, however slow the machine.
    serviceUntil([&] {
        const Frame* verified = runner->Game().Frames().Verified;
        return verified && verified->Number() > 0;
    });

    // Back in the menu, a new room on Ann's client adds no second answer.
    ann.room = ann.makeRoom();
    bob.room->startRoom(data);
    ASSERT_TRUE(bob.room->waitForSnapshot());
    serviceUntil([&] { return !bob.launched.empty(); });
    settle();
    ASSERT_EQ(bob.launched.size(), 1u);
    const auto& running = bob.launched[0]->runningFrame();
    ASSERT_TRUE(running);
    EXPECT_GT(running.get().frameNumber, 0);
    EXPECT_EQ(bob.launched[0]->map(), map);
    EXPECT_THAT(takeWarnings(), testing::Not(testing::Contains(HasSubstr("none was asked for"))));
    EXPECT_EQ(eve.client.localPlayer().properties.find(PROP_HAS_FRAME.key), nullptr);

    runner->Shutdown();
    step();
    takeErrors();
}

TEST_F(CorvexRoomTest, AFrameIsTakenOnlyFromTheMasterAndOnlyWhenAskedFor) {
    // Nobody asked: Eve's frame, even with its data stored elsewhere, is ignored with a warning.
    EVENT_STATE_RESPONSE().raise(eve.client, snapshot());
    settle();
    EXPECT_THAT(takeWarnings(), testing::Contains(HasSubstr("none was asked for")));

    markAnnHasFrame(true);
    bob.room->startRoom(data);
    EVENT_STATE_RESPONSE().raise(eve.client, snapshot(),
                                 corvex::SendOptions::toActors({bob.client.localPlayer().actor}));
    settle();
    EXPECT_THAT(bob.launched, testing::IsEmpty());
    EXPECT_TRUE(bob.room->waitForSnapshot());
    EXPECT_THAT(takeWarnings(), ElementsAre(HasSubstr("who is not the master client")));

    // Unreadable bytes from the master are not a frame either.
    ann.client.raiseEvent(EVENT_STATE_RESPONSE().eventId, some(Bytes{1, 2}), true,
                          corvex::SendOptions::toActors({bob.client.localPlayer().actor}));
    settle();
    EXPECT_THAT(bob.launched, testing::IsEmpty());
    EXPECT_THAT(takeWarnings(), ElementsAre(HasSubstr("Deserializing corvex event 2 failed.")));
    takeErrors();
}

TEST_F(CorvexRoomTest, AFrameOfAMapThisClientLacksRestartsWithTheRoomError) {
    markAnnHasFrame(true);
    bob.room->startRoom(data);
    EVENT_STATE_RESPONSE().raise(ann.client, {1, {}, "no-such-map"},
                                 corvex::SendOptions::toActors({bob.client.localPlayer().actor}));
    serviceUntil([&] { return !bob.restarts.empty(); });
    EXPECT_THAT(bob.restarts, ElementsAre("FatalError(error: Could not join or create a room)"));
    EXPECT_THAT(bob.launched, testing::IsEmpty());
    EXPECT_THAT(takeErrors(), testing::Contains(HasSubstr("Can't find MapAsset with guid 'no-such-map'!")));
}

TEST_F(CorvexRoomTest, AWaitOfThirtySecondsWithoutAFrameTellsTheMenuAndLeavingTheRoomEndsTheWait) {
    markAnnHasFrame(true);
    bob.room->startRoom(data);
    step(295, 0.1f);
    EXPECT_THAT(bob.missed, testing::IsEmpty());
    EXPECT_TRUE(bob.room->waitForSnapshot());
    step(6, 0.1f);
    EXPECT_THAT(bob.missed, ElementsAre(CorvexRoom::MissedMatch::NoFrame));
    EXPECT_THAT(bob.restarts, testing::IsEmpty());
    EXPECT_EQ(bob.room->waitForSnapshot(), None);

    // A room that no matchmaking owns restarts with the failure instead.
    bob.room = bob.makeRoom(true);
    bob.room->startRoom(data);
    step(301, 0.1f);
    EXPECT_THAT(bob.restarts, ElementsAre("FatalError(error: No frame came from the match's master in time)"));

    eve.room->startRoom(data);
    ASSERT_TRUE(eve.room->waitForSnapshot());
    eve.client.leaveRoom();
    step();
    EXPECT_EQ(eve.room->waitForSnapshot(), None);
    step(320, 0.1f);
    EXPECT_THAT(eve.restarts, testing::IsEmpty());
    takeErrors();
}

/// The master asked for its frame leaves the room, as it does once its match is over: a new master that holds a
/// frame is asked in turn, and with none the wait ends at once with the match's end, which the menu tells.
TEST_F(CorvexRoomTest, AMasterThatLeavesBeforeItsFrameCameHandsTheRequestOnOrEndsTheWait) {
    for (const bool bobHasFrame : {true, false}) {
        SCOPED_TRACE(bobHasFrame ? "Bob has a frame" : "nobody else has one");
        if (!ann.client.inRoom()) {
            ann.client.joinOrCreateRoom("room", {});
            serviceUntil([&] { return ann.client.inRoom(); });
        }
        // Ann, the master, holds a frame; Bob and Eve came before her and left for her to be first.
        for (Peer* peer : {&bob, &eve}) {
            peer->client.leaveRoom();
            peer->client.joinOrCreateRoom("room", {});
            serviceUntil([&] { return peer->client.inRoom(); });
        }
        serviceUntil([&] { return eve.client.room()->players.size() == 3; });
        bob.client.setLocalProperties(setProperty(corvex::Properties(), PROP_HAS_FRAME, bobHasFrame));
        markAnnHasFrame(true);
        settle();
        eve.missed.clear();
        eve.launched.clear();
        eve.room->startRoom(data);
        ASSERT_TRUE(eve.room->waitForSnapshot());
        // Ann has no runner to answer from; she says so.
        settle();
        takeErrors();

        ann.client.leaveRoom();
        const auto bobActor = bob.client.localPlayer().actor;
        serviceUntil([&] { return eve.client.room()->masterClient().actor == bobActor; });
        settle();
        EXPECT_THAT(eve.restarts, testing::IsEmpty());
        if (bobHasFrame) {
            EXPECT_THAT(eve.missed, testing::IsEmpty());
            EXPECT_TRUE(eve.room->waitForSnapshot());
            // Bob was asked, and has no runner either.
            EXPECT_THAT(takeErrors(), testing::Contains(HasSubstr("Frame was requested, but I don't have one")));
            EVENT_STATE_RESPONSE().raise(bob.client, snapshot(),
                                         corvex::SendOptions::toActors({eve.client.localPlayer().actor}));
            serviceUntil([&] { return !eve.launched.empty(); });
        } else {
            EXPECT_THAT(eve.missed, ElementsAre(CorvexRoom::MissedMatch::Ended));
            EXPECT_EQ(eve.room->waitForSnapshot(), None);
        }
    }
    takeErrors();
    takeWarnings();
}

TEST_F(CorvexRoomTest, AFailedConnectionReachesTheCallbacksStream) {
    corvex::RelayClient lost({.nameServer = corvex::RelayServerThread().endpoint(), .timeoutMs = 200});
    const CorvexCallbacks callbacks(lost);
    std::vector<corvex::DisconnectCause> causes;
    callbacks.onConnectionFail().subscribe(tracker, [&](corvex::DisconnectCause cause) { causes.push_back(cause); });
    lost.connectToRegion(CloudRegionCode::eu, "1", "player");
    serviceUntil([&] {
        lost.service();
        return !causes.empty();
    });
    takeErrors();
}

TEST_F(CorvexRoomTest, AConnectionLostInARegionReachesTheCallbacksStreamToo) {
    auto relay = std::make_unique<corvex::RelayServerThread>();
    corvex::RelayClient client({.nameServer = relay->endpoint(), .timeoutMs = 200});
    const CorvexCallbacks callbacks(client);
    std::vector<corvex::DisconnectCause> causes;
    callbacks.onConnectionFail().subscribe(tracker, [&](corvex::DisconnectCause cause) { causes.push_back(cause); });
    client.connectToRegion(CloudRegionCode::eu, "1", "player");
    serviceUntil([&] {
        client.service();
        return client.isConnected();
    });
    EXPECT_TRUE(causes.empty());
    relay.reset();
    serviceUntil([&] {
        client.service();
        return !causes.empty();
    });
    EXPECT_EQ(causes.size(), 1u);
    EXPECT_FALSE(client.isConnected());
    takeErrors();
}

using CorvexRoomMaps = DatabaseTest;

TEST_F(CorvexRoomMaps, AMissingGuidNamesTheAssetKind) {
    EXPECT_EQ(CorvexRoom::findMapAsset("nothing").leftOrThrow(), "Can't find MapAsset with guid 'nothing'!");
}

} // namespace
} // namespace online
