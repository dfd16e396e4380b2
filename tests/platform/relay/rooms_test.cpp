#include <gmock/gmock.h>
#include <sys/socket.h>

#include "platform/relay/client/udp_pinger.h"
#include "platform/relay/server/relay_server.h"
#include "platform/relay/server/server_thread.h"
#include "platform/relay/support/lossy_proxy.h"
#include "platform/relay/support/test_player.h"
#include "support/log_capture.h"
#include "support/own_network.h"

namespace corvex::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using Event = TestPlayer::Event;

const Endpoint freePort{"127.0.0.1", 0};
/// A client's silence limit that no wait of a test reaches, so that only an answer can end its connection.
constexpr int unreachedLimitMs = 3'600'000;

struct Rooms : testing::Test {
    RelayServerThread server;
    Crowd crowd;

    TestPlayer& join(std::string room, RoomOptions options = {}, std::string version = "1.0") {
        return crowd.enter(crowd.connect({server.endpoint()}, "nick", std::move(version)), std::move(room), options);
    }

    /// Returns when everything reliable that `from` sent so far has reached `to`.
    void sync(TestPlayer& from, TestPlayer& to) {
        from.client.raiseEvent(99, None, true, SendOptions::toActors({to.actor()}));
        crowd.runUntil([&] { return std::erase(to.events, Event{99, None, from.actor()}) > 0; });
    }
};

TEST(Endpoint, ParsesAHostWithOrWithoutAPort) {
    EXPECT_EQ(Endpoint::parse("example.org:80").get(), (Endpoint{"example.org", 80}));
    EXPECT_EQ(Endpoint::parse("10.0.0.1").get(), (Endpoint{"10.0.0.1", defaultRelayPort}));
    for (const auto* text : {"", ":80", "a:", "a:0", "a:65536", "a:8x"}) EXPECT_TRUE(Endpoint::parse(text).isNone());
}

/// Whether a ping of `dialled` comes back from the address dialled.
bool pingAnswered(Crowd& crowd, const Endpoint& dialled) {
    UdpPinger pinger;
    pinger.startPing(dialled);
    crowd.runUntil([&] { return pinger.done(); });
    return pinger.successful();
}

TEST(Regions, AreListedPingedAndEntered) {
    const RelayServerThread asia;
    const UdpSocket silent;
    const std::vector<Region> others{{CloudRegionCode::asia, "east", asia.endpoint().ToString()},
                                     {CloudRegionCode::us, "west", format("127.0.0.1:{0}", silent.port())}};
    const RelayServerThread eu(
        {.bind = freePort, .regions = {{CloudRegionCode::eu, "home", ""}, others[0], others[1]}});

    Crowd crowd;
    auto& lister = crowd.players.emplace_back(ClientSettings{eu.endpoint()}).client;
    EXPECT_FALSE(lister.requestRegions());
    ASSERT_TRUE(lister.connectToNameServer());
    crowd.runUntil([&] { return lister.state() == ClientState::ConnectedToNameServer; });
    ASSERT_TRUE(lister.requestRegions());
    crowd.runUntil([&] { return lister.availableRegions().isSome(); });
    const auto regions = lister.availableRegions().get();
    ASSERT_THAT(regions,
                ElementsAre(Region{CloudRegionCode::eu, "home", eu.endpoint().ToString()}, others[0], others[1]));

    UdpPinger pingers[3];
    for (int index = 0; index < 3; ++index) pingers[index].startPing(Endpoint::parse(regions[index].hostAndPort).get());
    crowd.runUntil([&] { return pingers[0].done() && pingers[1].done(); });
    EXPECT_TRUE(pingers[0].successful() && pingers[1].successful());
    EXPECT_FALSE(pingers[2].done() || pingers[2].successful());

    auto& redirected = crowd.enter(crowd.connect({eu.endpoint()}, "", "1.0", CloudRegionCode::asia), "room");
    EXPECT_EQ(crowd.enter(crowd.connect({asia.endpoint()}), "room").client.room()->players.size(), 2u);
    EXPECT_THAT(redirected.news, ElementsAre("lobby", "room"));
    EXPECT_THAT(crowd.connect({eu.endpoint()}, "", "1.0", CloudRegionCode::jp).news,
                ElementsAre("failed: InvalidRegion"));
}

TEST(Regions, AreAtEachAddressOfARelayOnSeveralWhosePlayersMeetInOneRoom) {
    // As a relay opened to the network on an address answers on the loopback beside it; a client takes only the
    // answers of the address that it dialled.
    const RelayServerThread relay({.bind = {"127.0.0.2", 0}, .alsoHosts = {"127.0.0.1"}, .logEvents = false});
    Crowd crowd;
    std::vector<TestPlayer*> players;
    for (const char* address : {"127.0.0.2", "127.0.0.1"}) {
        SCOPED_TRACE(address);
        const Endpoint dialled{address, relay.endpoint().port};
        EXPECT_TRUE(pingAnswered(crowd, dialled));

        auto& player = crowd.connect({dialled}, address);
        ASSERT_EQ(player.lastNews(), "lobby");
        // Its own region, which it lists without an address, is where the player reached it.
        ASSERT_TRUE(player.client.availableRegions().isSome());
        EXPECT_THAT(player.client.availableRegions().get(),
                    ElementsAre(Region{CloudRegionCode::eu, "default", dialled.ToString()}));
        crowd.enter(player, "meet");
        ASSERT_TRUE(player.client.inRoom());
        players.push_back(&player);
    }
    EXPECT_EQ(players[1]->client.room()->players.size(), 2u);
    for (int sender = 0; sender < 2; ++sender) {
        TestPlayer& from = *players[std::size_t(sender)];
        TestPlayer& to = *players[std::size_t(1 - sender)];
        from.client.raiseEvent(7, some(Bytes{std::uint8_t(sender)}), true);
        crowd.runUntil([&] { return !to.events.empty(); });
        EXPECT_THAT(to.events, ElementsAre(Event{7, some(Bytes{std::uint8_t(sender)}), from.actor()}));
        to.events.clear();
    }
    // The same address twice is listened on once.
    EXPECT_NO_THROW(RelayServerThread({.bind = {"127.0.0.1", 0}, .alsoHosts = {"127.0.0.1"}, .logEvents = false}));
}

// The port that the system picks at the named address may be another program's on the loopback: then the relay takes
// another. Here the system has two ports to pick from, and the loopback holds one of them.
TEST(Regions, ARelayOnAnAddressAndTheLoopbackTakesAPortFreeAtBoth) {
    const auto taken = support::portsTakenBeside(SOCK_DGRAM, 40000, 40000, 40001, 16, [] {
        return RelayServerThread({.bind = {"127.0.0.2", 0}, .alsoHosts = {"127.0.0.1"}, .logEvents = false})
            .endpoint()
            .port;
    });
    if (!taken.isolated) GTEST_SKIP() << "this process may not make a network of its own";
    ASSERT_EQ(taken.failure, "");
    EXPECT_THAT(taken.ports, testing::Each(40001));
}

TEST(Regions, AreAtEachAddressOfARelayOnEveryAddressWhichAnswersFromTheOneDialled) {
    // Every 127.x.y.z is an address of the loopback, as a second address is of a network interface: the route to the
    // client leaves from 127.0.0.1, which a client that dialled another address does not take.
    const RelayServerThread relay({.bind = {"0.0.0.0", 0}, .logEvents = false});
    Crowd crowd;
    std::vector<TestPlayer*> players;
    for (const char* address : {"127.0.0.2", "127.0.0.1", "127.0.0.3"}) {
        SCOPED_TRACE(address);
        const Endpoint dialled{address, relay.endpoint().port};
        EXPECT_TRUE(pingAnswered(crowd, dialled));

        auto& player = crowd.connect({dialled}, address);
        ASSERT_EQ(player.lastNews(), "lobby");
        crowd.enter(player, "meet");
        ASSERT_TRUE(player.client.inRoom());
        players.push_back(&player);
    }
    EXPECT_EQ(players.back()->client.room()->players.size(), 3u);
    // Each hears the others for as long as they play, and the relay answers each from its own address throughout.
    for (std::size_t sender = 0; sender < players.size(); ++sender) {
        TestPlayer& from = *players[sender];
        from.client.raiseEvent(7, some(Bytes{std::uint8_t(sender)}), true);
        for (std::size_t receiver = 0; receiver < players.size(); ++receiver) {
            if (receiver == sender) continue;
            TestPlayer& to = *players[receiver];
            crowd.runUntil([&] { return !to.events.empty(); });
            EXPECT_THAT(to.events, ElementsAre(Event{7, some(Bytes{std::uint8_t(sender)}), from.actor()}));
            to.events.clear();
        }
    }
    // The first one's connection is let go, and its number taken by one that dials another address.
    players[0]->client.disconnect();
    crowd.runUntil([&] { return players[1]->client.room()->players.size() == 2; });
    auto& next = crowd.connect({{"127.0.0.4", relay.endpoint().port}}, "127.0.0.4");
    ASSERT_EQ(next.lastNews(), "lobby");
    EXPECT_EQ(crowd.enter(next, "meet").client.room()->players.size(), 3u);
    // Further addresses are among every address already.
    EXPECT_NO_THROW(RelayServerThread({.bind = {"0.0.0.0", 0}, .alsoHosts = {"127.0.0.1"}, .logEvents = false}));
}

TEST(Regions, APingTakesTheRoundTripAndIgnoresAnEarlierAnswer) {
    const RelayServerThread server;
    LossyProxy proxy(server.endpoint(), 1, {.delaySeconds = 0.05});
    Crowd crowd{.alsoUpdate = [&] { proxy.update(); }};
    UdpPinger pinger;
    int forwarded = 0;
    proxy.onUpstream = [&](const Bytes&) { ++forwarded; };
    pinger.startPing(proxy.endpoint());
    // The first ping has reached the relay: its answer comes back during the second.
    crowd.runUntil([&] { return forwarded > 0; });

    const double began = lockstep::realSeconds();
    pinger.startPing(proxy.endpoint());
    crowd.runUntil([&] { return pinger.done(); });
    EXPECT_GE(lockstep::realSeconds() - began, 0.1);
    // The round trip is this ping's, from its send to its answer's arrival, not the earlier answer's.
    EXPECT_TRUE(pinger.successful());
    EXPECT_GE(pinger.roundTrip(), std::chrono::milliseconds(100));
    EXPECT_THAT(lookUpHost("127.0.0.1"), ElementsAre("127.0.0.1"));
}

TEST_F(Rooms, EventsReachTheChosenPlayersOfTheSameRoomOnly) {
    auto& master = join("a");
    auto& second = join("a");
    auto& third = join("a");
    auto& otherRoom = join("b");
    auto& otherVersion = join("a", {}, "2.0");

    EXPECT_TRUE(third.client.raiseEvent(0, some(Bytes{1, 2}), true));
    EXPECT_TRUE(third.client.raiseEvent(1, None, true, SendOptions::toMasterClient()));
    EXPECT_TRUE(third.client.raiseEvent(2, some(Bytes{}), true, SendOptions::toActors({2, 2, 77})));
    EXPECT_FALSE(third.client.raiseEvent(100, None, true));
    EXPECT_FALSE(third.client.raiseEvent(0, some(Bytes(maxEventSize + 1)), true));
    sync(third, master);
    sync(third, second);
    for (auto* player : {&third, &otherRoom, &otherVersion}) sync(*player, *player);

    EXPECT_THAT(master.events, ElementsAre(Event{0, some(Bytes{1, 2}), 3}, Event{1, None, 3}));
    EXPECT_THAT(second.events, ElementsAre(Event{0, some(Bytes{1, 2}), 3}, Event{2, some(Bytes{}), 3}));
    for (auto* player : {&third, &otherRoom, &otherVersion}) EXPECT_THAT(player->events, IsEmpty());

    master.client.raiseEvent(3, some(Bytes{128}), false);
    crowd.runUntil([&] { return !third.events.empty(); });
    EXPECT_THAT(third.events, ElementsAre(Event{3, some(Bytes{128}), 1}));
}

TEST_F(Rooms, PropertiesMergeAreKnownOnJoiningAndCanBeCleared) {
    auto& first = crowd.connect({server.endpoint()}, "first");
    first.client.setLocalProperties({{"id", std::int64_t{-5}}, {"ready", false}});
    crowd.enter(first, "a", {.properties = {{"mode", "duel"}}});
    first.client.setLocalProperties({{"ready", true}});
    sync(first, first);

    struct : RelayListener {
        RelayClient* client;
        Room seen;
        void onJoinedRoom() override { seen = *client->room(); }
    } witness;
    auto& second = crowd.connect({server.endpoint()});
    witness.client = &second.client;
    second.client.addListener(witness);
    crowd.enter(second, "a");
    second.client.removeListener(witness);
    EXPECT_EQ(witness.seen.masterClient().nickname, "first");
    EXPECT_EQ(witness.seen.masterClient().properties, (Properties{{"id", std::int64_t{-5}}, {"ready", true}}));
    EXPECT_EQ(witness.seen.options.properties, (Properties{{"mode", "duel"}}));

    first.client.removeLocalProperty("id");
    sync(first, second);
    EXPECT_EQ(second.client.room()->masterClient().properties, (Properties{{"ready", true}}));

    first.client.clearLocalProperties();
    first.client.leaveRoom();
    sync(crowd.enter(first, "a"), second);
    EXPECT_EQ(second.client.room()->findPlayer(first.actor())->properties, Properties{});
    EXPECT_THROW(first.client.setLocalProperties({{std::string(65, 'k'), true}}), ArgumentException);
}

/// A nickname longer than a name may be is cut to the limit, before the character that would cross it, and the relay
/// takes it.
TEST_F(Rooms, ALongNicknameIsCutBeforeTheCharacterThatCrossesTheLimit) {
    const auto times = [](std::string_view text, int count) {
        std::string repeated;
        for (int i = 0; i < count; ++i) repeated += text;
        return repeated;
    };
    const std::string acute = "\xC3\xA9", euro = "\xE2\x82\xAC";
    const std::pair<std::string, std::string> cases[] = {
        {times("x", 200), times("x", 128)},    {times("x", 128), times("x", 128)},
        {times(acute, 100), times(acute, 64)}, {"a" + times(acute, 100), "a" + times(acute, 63)},
        {times(euro, 50), times(euro, 42)},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& [nickname, kept] = cases[i];
        TestPlayer& player = crowd.connect({server.endpoint()}, nickname);
        ASSERT_EQ(player.client.state(), ClientState::InLobby) << i;
        EXPECT_EQ(player.client.localPlayer().nickname, kept) << i;
        crowd.enter(player, format("names {0}", i));
        TestPlayer& other = join(format("names {0}", i));
        ASSERT_TRUE(other.client.inRoom()) << i;
        EXPECT_EQ(other.client.room()->masterClient().nickname, kept) << i;
    }
}

TEST_F(Rooms, AFullRoomRefusesUntilTheMasterLeavesAndAnotherTakesOver) {
    auto& master = join("a", {.maxPlayers = 2});
    auto& second = join("a");
    auto& third = join("a");
    EXPECT_THAT(third.news, ElementsAre("lobby", "join failed"));
    EXPECT_FALSE(third.client.joinOrCreateRoom("", {}));
    EXPECT_FALSE(master.client.joinOrCreateRoom("b", {}));
    EXPECT_TRUE(master.client.isMasterClient() && !second.client.isMasterClient());

    master.client.disconnect();
    crowd.runUntil([&] { return second.client.isMasterClient(); });
    crowd.enter(third, "a").client.raiseEvent(1, None, true, SendOptions::toMasterClient());
    sync(third, second);
    EXPECT_THAT(second.events, ElementsAre(Event{1, None, 3}));
    EXPECT_THAT(master.news, ElementsAre("lobby", "room"));
}

TEST_F(Rooms, AHandlerThatThrowsOrRemovesAnotherDoesNoHarm) {
    const support::LogCapture log;
    auto& player = join("a");
    RelayClient::HandlerId removed = 0;
    int calls = 0;
    player.client.addEventHandler([&](auto&&...) {
        player.client.removeEventHandler(removed);
        throw IllegalStateException("broken");
    });
    removed = player.client.addEventHandler([&](auto&&...) { calls += 10; });
    player.client.addEventHandler([&](auto&&...) { ++calls; });
    sync(player, player);

    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(player.client.inRoom());
    EXPECT_THAT(log.errors(), ElementsAre(HasSubstr("broken")));
}

TEST_F(Rooms, TrafficIsCountedAndLagIsSimulatedOnRequest) {
    auto& player = join("a");
    EXPECT_EQ(player.client.trafficStatsOutgoing().totalPacketBytes, 0);
    player.client.setTrafficStatsEnabled(true);
    player.client.networkSimulation() = {.enabled = true, .incomingLagMs = 40, .outgoingLagMs = 60, .lossPercent = 100};

    const double began = lockstep::realSeconds();
    player.client.raiseEvent(1, some(Bytes(5000)), true, SendOptions::toMasterClient());
    player.client.raiseEvent(2, None, false, SendOptions::toMasterClient());
    sync(player, player);
    EXPECT_GE(lockstep::realSeconds() - began, 0.1);
    EXPECT_THAT(player.events, ElementsAre(testing::Field(&Event::code, 1)));
    EXPECT_GT(player.client.trafficStatsOutgoing().totalPacketBytes, 5000);
    EXPECT_GT(player.client.trafficStatsIncoming().totalPacketBytes, 5000);

    player.client.resetTrafficStats();
    EXPECT_EQ(player.client.trafficStatsIncoming().packets, 0);
}

/// A game that loads a match in one long frame services its relay client for none of it: past the silence limits of
/// both sides, the player is still in its room, and what the others sent meanwhile reaches it.
TEST_F(Rooms, APlayerWhoseGameIsBusyLongerThanTheSilenceLimitsStaysInItsRoom) {
    auto& busy = join("room");
    auto& other = join("room");
    // The other joined once the relay put it in; the busy player hears of it a moment later.
    crowd.runUntil([&] { return busy.client.room()->players.size() == 2; });

    const double until = lockstep::realSeconds() + 1.5 * ServerSettings{}.timeoutMs / 1000.0;
    other.client.raiseEvent(7, some(Bytes{1, 2, 3}), true);
    while (lockstep::realSeconds() < until) {
        other.update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(other.client.room()->players.size(), 2u) << "the relay let the busy player go";

    sync(other, busy);
    EXPECT_THAT(busy.news, ElementsAre("lobby", "room"));
    EXPECT_THAT(busy.events, ElementsAre(Event{7, some(Bytes{1, 2, 3}), other.actor()}));
    EXPECT_EQ(busy.client.room()->players.size(), 2u);
}

/// A late joiner that loads its match while the master sends it snapshots gets more than its connection holds unread:
/// what goes beyond comes again once the game reads, so that every reliable event arrives whole and in order.
TEST_F(Rooms, WhatABusyPlayerGetsBeyondWhatItsConnectionHoldsComesWholeAndInOrder) {
    auto& busy = join("room");
    auto& other = join("room");
    // The other joined once the relay put it in; the busy player hears of it a moment later.
    crowd.runUntil([&] { return busy.client.room()->players.size() == 2; });

    // Six snapshots, some 1.8 MB: more than the 1.3 MB that a connection holds unread, within the sender's burst.
    constexpr int snapshots = 6;
    for (int index = 0; index < snapshots; ++index)
        other.client.raiseEvent(static_cast<std::uint8_t>(10 + index),
                                some(Bytes(300 << 10, static_cast<std::uint8_t>(index + 1))), true,
                                SendOptions::toActors({busy.actor()}));
    const double until = lockstep::realSeconds() + 3;
    while (lockstep::realSeconds() < until) {
        other.update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    sync(other, busy);
    struct Arrival {
        int code;
        std::size_t size;
        bool whole;
        bool operator==(const Arrival&) const = default;
    };
    std::vector<Arrival> arrivals;
    for (const auto& event : busy.events) {
        const auto& content = event.content.get();
        arrivals.push_back({event.code, content.size(),
                            std::ranges::all_of(content, [&](std::uint8_t byte) { return byte == event.code - 9; })});
    }
    std::vector<Arrival> sent;
    for (int index = 0; index < snapshots; ++index) sent.push_back({10 + index, 300 << 10, true});
    EXPECT_EQ(arrivals, sent);
    EXPECT_EQ(busy.client.room()->players.size(), 2u);
}

/// How the relay ended the connection while the game was busy is kept for the game: it is not taken, past the silence
/// limit, for a silence.
TEST(Connections, AnEndThatTheRelayGivesWhileTheGameIsBusyKeepsItsCause) {
    const auto relay = wire::Host::listen(freePort, 1, ServerSettings{}.timeoutMs);
    RelayClient client({.nameServer = {"127.0.0.1", relay->port()}, .timeoutMs = 1000});
    ASSERT_TRUE(client.connectToNameServer());
    const auto serviceRelay = [&] {
        relay->exchange();
        for (wire::HostEvent ignored; relay->nextEvent(ignored);) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    const double deadline = lockstep::realSeconds() + 60;
    while (client.state() != ClientState::ConnectedToNameServer && lockstep::realSeconds() < deadline) {
        client.service();
        serviceRelay();
    }
    ASSERT_EQ(client.state(), ClientState::ConnectedToNameServer);

    relay->close(0, DisconnectCause::TooSlow);
    for (const double until = lockstep::realSeconds() + 3; lockstep::realSeconds() < until;) serviceRelay();
    while (client.state() != ClientState::Disconnected && lockstep::realSeconds() < deadline) client.service();
    EXPECT_EQ(client.lastLoss(), some(DisconnectCause::TooSlow));
}

TEST(Limits, ClientsAndRoomsAreBoundedAndFreedOnLeaving) {
    const support::LogCapture log;
    RelayServer server({.bind = freePort, .maxClients = 2, .maxRooms = 1});
    const ClientSettings settings{{"127.0.0.1", server.port()}};
    Crowd crowd{.alsoUpdate = [&] { server.poll(); }};
    auto& first = crowd.enter(crowd.connect(settings), "a");
    auto& second = crowd.enter(crowd.connect(settings), "b");
    EXPECT_THAT(second.news, ElementsAre("lobby", "create failed"));
    // A newcomer takes the place of the one that waits in the lobby without ever having entered a room; once every
    // place is held by one that entered a room, there is none.
    auto& third = crowd.enter(crowd.connect(settings), "a");
    EXPECT_TRUE(third.client.inRoom());
    crowd.runUntil([&] { return second.news.size() > 2; });
    EXPECT_EQ(second.lastNews(), "user limit");
    EXPECT_THAT(crowd.connect(settings).news, ElementsAre("user limit"));

    first.client.disconnect();
    third.client.disconnect();
    crowd.runUntil([&] { return server.clientCount() == 0; });
    EXPECT_EQ(server.roomCount(), 0u);
    EXPECT_TRUE(crowd.enter(crowd.connect(settings), "b").client.inRoom());
    EXPECT_TRUE(crowd.connect(settings).client.isConnected());
}

/// One address opens handshakes and asks to join rooms no faster than its limits allow, however fast it tries; a
/// handshake beyond them goes unanswered and a join is refused, while another address is served as before.
TEST(Limits, OneAddressConnectsAndJoinsNoFasterThanItsLimits) {
    RelayServer server({.bind = freePort,
                        .connectionsPerAddress = {.burst = 6, .perSecond = 2},
                        .joinsPerAddress = {.burst = 3, .perSecond = 1},
                        .logEvents = false});
    const Endpoint endpoint{"127.0.0.1", server.port()};
    LossyProxy elsewhere(endpoint, 1, {}, UdpSocket::Address::of({"127.0.0.3", 0}));
    Crowd crowd{.alsoUpdate = [&] {
        server.poll();
        elsewhere.update();
    }};

    // Twenty at once from this address, and a second for the allowance to grow by two.
    const double began = lockstep::realSeconds();
    std::vector<std::unique_ptr<wire::Host>> flood;
    for (int index = 0; index < 20; ++index) flood.push_back(wire::Host::connect(endpoint, 10'000));
    int connected = 0;
    crowd.alsoUpdate = [&] {
        server.poll();
        elsewhere.update();
        for (auto& host : flood) {
            host->exchange();
            for (wire::HostEvent event; host->nextEvent(event);)
                connected += event.kind == wire::HostEvent::Kind::Connected;
            host->flush();
        }
    };
    crowd.runUntil([&] { return connected >= 6; });
    crowd.runFor(1);
    EXPECT_GE(connected, 6);
    // The burst, two a second for the time that the flood has had, and one that the rounding may let through.
    EXPECT_LE(connected, 6 + static_cast<int>(2 * (lockstep::realSeconds() - began)) + 1);
    flood.clear();

    // Joins of this address: three at once, then one a second. The other address has its own allowance.
    auto& here = crowd.connect({endpoint});
    std::vector<std::string> news;
    for (int join = 0; join < 5; ++join) {
        crowd.enter(here, "room");
        news.push_back(here.lastNews());
        here.client.leaveRoom();
    }
    EXPECT_THAT(news, ElementsAre("room", "room", "room", "create failed", "create failed"));
    EXPECT_TRUE(crowd.enter(crowd.connect({elsewhere.endpoint()}), "room").client.inRoom());
}

/// One address opens no more than its share of the rooms, however many clients it has; it still joins the rooms that
/// are open, as phones behind one carrier's address that were matched into one room do. A room that it opened counts
/// against it until the room closes, whoever is in it.
TEST(Limits, OneAddressOpensNoMoreThanItsShareOfTheRooms) {
    RelayServer server(
        {.bind = freePort, .maxRooms = 4, .maxRoomsPerAddress = 2, .joinsPerAddress = {}, .logEvents = false});
    const Endpoint endpoint{"127.0.0.1", server.port()};
    LossyProxy elsewhere(endpoint, 1, {}, UdpSocket::Address::of({"127.0.0.3", 0}));
    Crowd crowd{.alsoUpdate = [&] {
        server.poll();
        elsewhere.update();
    }};
    const auto enter = [&](const Endpoint& via, const char* room) -> TestPlayer& {
        return crowd.enter(crowd.connect({via}), room);
    };
    auto& opener = enter(endpoint, "a");
    enter(endpoint, "b");
    auto& third = enter(endpoint, "c");
    EXPECT_THAT(third.news, ElementsAre("lobby", "create failed"));
    EXPECT_EQ(third.refusal, "Its address holds too many rooms.");
    ASSERT_TRUE(crowd.enter(third, "a").client.inRoom());
    EXPECT_TRUE(enter(elsewhere.endpoint(), "c").client.inRoom());

    ASSERT_TRUE(opener.client.leaveRoom());
    auto& fourth = enter(endpoint, "d");
    EXPECT_THAT(fourth.news, ElementsAre("lobby", "create failed"));
    ASSERT_TRUE(third.client.leaveRoom());
    crowd.runUntil([&] { return server.roomCount() == 2; });
    EXPECT_TRUE(crowd.enter(fourth, "d").client.inRoom());
}

/// Clients that hold rooms and take no seat in them, from however many addresses, hold them only for the wait of an
/// unplayed match: the rooms close, their clients are dropped, and a newcomer finds a room.
TEST(Limits, ARoomInWhichNobodyTakesASeatClosesForANewcomer) {
    const RelayServerThread server({.bind = freePort,
                                    .maxRooms = 2,
                                    .joinsPerAddress = {},
                                    .logEvents = false,
                                    .arbiter = {.endWhenUnseatedFor = 0.5}});
    Crowd crowd;
    std::vector<TestPlayer*> holders;
    for (const auto* room : {"one", "two"}) holders.push_back(&crowd.enter(crowd.connect({server.endpoint()}), room));
    crowd.runUntil([&] { return std::ranges::none_of(holders, [](auto* p) { return p->client.isConnected(); }); });
    for (auto* holder : holders) EXPECT_THAT(holder->news, ElementsAre("lobby", "room", "lost: Timeout"));
    EXPECT_TRUE(crowd.enter(crowd.connect({server.endpoint()}), "three").client.inRoom());
}

TEST(Connections, TellWhyTheyEnded) {
    auto server = std::make_unique<RelayServerThread>();
    const auto endpoint = server->endpoint();
    LossyProxy proxy(endpoint, 1, {});
    Crowd crowd{.alsoUpdate = [&] { proxy.update(); }};
    auto& direct = crowd.enter(crowd.connect({endpoint}), "a");
    auto& cutOff = crowd.connect({.nameServer = proxy.endpoint(), .timeoutMs = 400});

    proxy.setConditions({.loss = 1});
    server.reset();
    // Nothing listens at the port any more, and the system says so, long before the silence limit could.
    EXPECT_THAT(crowd.connect({.nameServer = endpoint, .timeoutMs = unreachedLimitMs}).news,
                ElementsAre("failed: Refused"));
    crowd.runUntil([&] { return !direct.client.isConnected() && !cutOff.client.isConnected(); });
    EXPECT_EQ(direct.lastNews(), "lost: ServerStopped");
    EXPECT_EQ(cutOff.lastNews(), "lost: Timeout");
    EXPECT_EQ(direct.client.room(), nullptr);
}

/// A relay gone without a word, its farewell lost on the way: a client in a room hears of it from the refusals of the
/// relay's host, or from the relay that has taken the port since, which knows nothing of the client, and not from its
/// silence, whose limit no wait of the test reaches.
TEST(Connections, ALostRelayIsToldByItsHostOrByTheRelayThatFollows) {
    for (const bool restarted : {false, true}) {
        SCOPED_TRACE(restarted ? "restarted" : "gone");
        auto server = std::make_unique<RelayServerThread>(ServerSettings{.bind = freePort, .logEvents = false});
        const auto endpoint = server->endpoint();
        LossyProxy proxy(endpoint, 1, {});
        proxy.passRefusals = !restarted;
        Crowd crowd{.alsoUpdate = [&] { proxy.update(); }};
        auto& player = crowd.enter(crowd.connect({.nameServer = proxy.endpoint(), .timeoutMs = unreachedLimitMs}), "a");
        ASSERT_TRUE(player.client.inRoom());

        proxy.dropIf = [](const Bytes&, bool toRelay) { return !toRelay; };
        server.reset();
        proxy.update();
        proxy.dropIf = nullptr;
        if (restarted)
            server = std::make_unique<RelayServerThread>(ServerSettings{.bind = endpoint, .logEvents = false});
        crowd.runUntil([&] { return !player.client.isConnected(); });
        EXPECT_EQ(player.lastNews(), restarted ? "lost: UnknownConnection" : "lost: Refused");
    }
}

/// The relay's answer that it does not know a connection ends only the connection whose datagram it answers: answers
/// to datagrams that name another connection, and those with a checksum that the client never sent, change nothing.
TEST(Connections, OnlyTheAnswerToItsOwnDatagramTellsAClientThatTheRelayForgotIt) {
    const RelayServerThread server({.bind = freePort, .logEvents = false});
    LossyProxy proxy(server.endpoint(), 1, {});
    Crowd crowd{.alsoUpdate = [&] { proxy.update(); }};
    auto& player = crowd.enter(crowd.connect({proxy.endpoint()}), "a");
    ASSERT_TRUE(player.client.inRoom());

    // A copy of each datagram of the client names another connection, which the relay does not know.
    Bytes sent;
    int answers = 0;
    proxy.onUpstream = [&](const Bytes& datagram) {
        sent = datagram;
        Bytes stranger = datagram;
        stranger[1] ^= 0x40;
        proxy.inject(stranger);
    };
    proxy.dropIf = [&](const Bytes& datagram, bool toRelay) {
        answers += !toRelay && std::ranges::equal(ByteView(datagram).first(wire::unknownTag.size()), wire::unknownTag);
        return false;
    };
    crowd.runUntil([&] { return answers >= 10; });
    proxy.onUpstream = nullptr;
    EXPECT_TRUE(player.client.inRoom()) << player.lastNews();

    // The relay's answer to the client's own datagram, as it would be after a restart: the tag, the peer field and the
    // checksum, which follows a 16-bit time when the peer field's top bit is set.
    const std::size_t checksumAt = sent[0] & 0x80 ? 4 : 2;
    Bytes answer(wire::unknownTag.begin(), wire::unknownTag.end());
    answer.insert(answer.end(), sent.begin(), sent.begin() + 2);
    answer.insert(answer.end(), sent.begin() + static_cast<std::ptrdiff_t>(checksumAt),
                  sent.begin() + static_cast<std::ptrdiff_t>(checksumAt + 4));
    // A checksum altered, and one of zeros, as a list of checksums not yet filled would hold.
    Bytes altered = answer;
    altered.back() ^= 1;
    Bytes zeros = answer;
    std::fill(zeros.end() - 4, zeros.end(), 0);
    for (const auto& forged : {altered, zeros}) proxy.injectDown(forged);
    // The relay's answer to an event comes down the same way behind them, so they have been read once it is here.
    player.client.raiseEvent(99, None, true, SendOptions::toActors({player.actor()}));
    crowd.runUntil([&] { return !player.events.empty() || !player.client.inRoom(); });
    EXPECT_TRUE(player.client.inRoom()) << player.lastNews();

    proxy.injectDown(answer);
    crowd.runUntil([&] { return !player.client.isConnected(); });
    EXPECT_EQ(player.lastNews(), "lost: UnknownConnection");
}

/// Whether the first command of a datagram of the transport is the handshake's last step, which the relay sends.
bool isHandshakeReply(const Bytes& datagram) {
    // A 16-bit peer field whose top bit says a 16-bit time follows, a 32-bit checksum, and then the commands, whose
    // first byte holds the command's number in its low four bits.
    constexpr std::uint8_t verifyConnect = 3;
    if (datagram.size() < 2) return false;
    const std::size_t commands = (datagram[0] & 0x80 ? 4 : 2) + 4;
    return datagram.size() > commands && (datagram[commands] & 0x0F) == verifyConnect;
}

/// The client's acknowledgement of the handshake is lost with its first request, and so is every later copy of the
/// handshake's last step, so that the client never acknowledges it again: the relay takes the resent request as the
/// acknowledgement instead of dropping it.
TEST(Connections, ARequestThatOvertakesTheHandshakesAcknowledgementIsKept) {
    const RelayServerThread server({.bind = freePort, .logEvents = false});
    LossyProxy proxy(server.endpoint(), 1, {});
    int upstream = 0;
    int replies = 0;
    proxy.dropIf = [&](const Bytes& datagram, bool toRelay) {
        if (toRelay) return ++upstream == 2;
        return isHandshakeReply(datagram) && ++replies > 1;
    };
    Crowd crowd{.alsoUpdate = [&] { proxy.update(); }};
    // Dropped, the request would leave the handshake undone until the silence limit ended it.
    const auto& player = crowd.connect({.nameServer = proxy.endpoint()});
    EXPECT_EQ(player.lastNews(), "lobby");
    EXPECT_EQ(replies, 1);
}

/// The relay sends ticks only once a match runs; before that, a lossy line must not look like a dead one.
TEST(Connections, AQuietLobbyOnALossyLineIsNeverSilentForLong) {
    // Polled by the test's loop rather than a thread of its own, so that every pause of the relay is one of the loop's.
    RelayServer server({.bind = freePort, .logEvents = false});
    LossyProxy proxy({"127.0.0.1", server.port()}, 5, {.delaySeconds = 0.3, .loss = 0.25});
    double lastHeard = lockstep::realSeconds();
    double longestSilence = 0;
    proxy.dropIf = [&](const Bytes&, bool toRelay) {
        if (toRelay) return false;
        const double now = lockstep::realSeconds();
        longestSilence = std::max(longestSilence, now - std::exchange(lastHeard, now));
        return false;
    };
    // The relay sends and the proxy sees a datagram only when this loop runs, so a pause of the loop on a busy machine
    // adds to a silence.
    double lastLoop = lockstep::realSeconds();
    double longestPause = 0;
    Crowd crowd{.alsoUpdate = [&] {
        const double now = lockstep::realSeconds();
        longestPause = std::max(longestPause, now - std::exchange(lastLoop, now));
        server.poll();
        proxy.update();
    }};
    auto& player = crowd.connect({.nameServer = proxy.endpoint()});
    ASSERT_EQ(player.lastNews(), "lobby");
    lastHeard = lockstep::realSeconds();
    longestSilence = longestPause = 0;
    crowd.runFor(8);
    EXPECT_TRUE(player.client.isConnected());
    // Datagrams a quarter of a second apart; the transport's own pings alone left gaps of one to two and a half.
    EXPECT_LT(longestSilence, 0.6 + longestPause) << "the loop paused for " << longestPause << " s at most";
}

TEST(Leaving, APlayerWhoLeavesMidMatchIsAbsentAtOnce) {
    // Its silence alone would not make it absent within any wait of the test.
    const RelayServerThread server({.bind = freePort, .logEvents = false, .arbiter = {.absentAfter = 3600}});
    Crowd crowd;
    for (const auto* name : {"stays", "leaves"}) crowd.enter(crowd.connect({server.endpoint()}, name), "match");
    for (auto& player : crowd.players)
        player.play(lockstep::test::argsFor(lockstep::DeterministicGameMode::Multiplayer, 2));
    auto& stays = crowd.players[0];
    auto& leaves = crowd.players[1];
    crowd.runUntil([&] { return stays.match->verifiedTick() >= 30 && leaves.match->verifiedTick() >= 30; });
    const int slot = leaves.match->session.localPlayers().at(0);
    ASSERT_TRUE(leaves.client.leaveRoom());

    crowd.runUntil([&] {
        return hasFlag(stays.match->session.verifiedFrame()->inputFlags(slot), lockstep::InputFlags::PlayerNotPresent);
    });
    EXPECT_THAT(leaves.match->session.failure(), HasSubstr("no longer in the match's room"));
}

/// A room closes with its last player. Once two players or more took seats in it, whoever comes later under its name
/// is refused, since it would play that match alone, until the relay forgets the room (here as the oldest of the one
/// it keeps); a room left before any match, or one whose first player alone took a seat, as after a crash, opens again.
TEST(Leaving, ARoomWhoseMatchWasPlayedIsNotOpenedAgainOnceAllHaveLeft) {
    const RelayServerThread server({.bind = freePort, .maxPlayedRooms = 1, .logEvents = false});
    Crowd crowd;
    // Each of `names` enters `room`, they play until the first has 30 verified ticks, and all leave.
    const auto playAndLeave = [&](const std::string& room, std::initializer_list<const char*> names) {
        std::vector<TestPlayer*> playing;
        for (const auto* name : names) playing.push_back(&crowd.enter(crowd.connect({server.endpoint()}, name), room));
        for (auto* player : playing)
            player->play(lockstep::test::argsFor(lockstep::DeterministicGameMode::Multiplayer, 2));
        crowd.runUntil([&] { return playing.front()->match->verifiedTick() >= 30; });
        // An answered goodbye is a room left.
        for (auto* player : playing) player->client.disconnect();
        crowd.runUntil(
            [&] { return std::ranges::none_of(playing, [](auto* p) { return p->client.sayingGoodbye(); }); });
    };
    playAndLeave("match", {"one", "two"});
    playAndLeave("solo", {"crashed"});
    crowd.enter(crowd.connect({server.endpoint()}, "early"), "unplayed");

    auto& late = crowd.connect({server.endpoint()}, "late");
    crowd.enter(late, "match");
    EXPECT_THAT(late.news, ElementsAre("lobby", "create failed"));
    EXPECT_EQ(late.refusal, matchOverRefusal);
    for (const auto* room : {"unplayed", "solo"}) {
        EXPECT_TRUE(crowd.enter(late, room).client.inRoom()) << room;
        ASSERT_TRUE(late.client.leaveRoom());
    }

    playAndLeave("other", {"three", "four"});
    EXPECT_TRUE(crowd.enter(late, "match").client.isMasterClient());
}

/// Two players in one room, the second behind a lossy proxy that drops what its `dropIf` picks. The relay's silence
/// limit, which would tell of a departure too in the end, is beyond the waits' guard.
class LeavingOverALossyLine : public testing::Test {
protected:
    void SetUp() override {
        crowd.runUntil([&] { return stays.client.room()->players.size() == 2; });
    }

    const RelayServerThread server{{.bind = freePort, .timeoutMs = 600'000, .logEvents = false}};
    LossyProxy proxy{server.endpoint(), 3, {.delaySeconds = 0.05}};
    Crowd crowd{.alsoUpdate = [this] { proxy.update(); }};
    TestPlayer& stays = crowd.enter(crowd.connect({server.endpoint()}, "stays"), "match");
    TestPlayer& leaves = crowd.enter(crowd.connect({proxy.endpoint()}, "leaves"), "match");
};

/// A player who disconnects over a lossy line, its first goodbyes lost, is out of the others' room all the same, as a
/// late joiner waiting for a frame from it must learn: the client repeats the goodbye after `disconnect` until the
/// relay answers.
TEST_F(LeavingOverALossyLine, APlayerWhoDisconnectsLeavesTheRoomThoughItsFirstGoodbyesAreLost) {
    int lost = 0;
    proxy.dropIf = [&](const Bytes&, bool toRelay) { return toRelay && ++lost <= 3; };
    ASSERT_TRUE(leaves.client.leaveRoom());
    leaves.client.disconnect();
    EXPECT_TRUE(leaves.client.sayingGoodbye());
    crowd.runUntil([&] { return stays.client.room()->players.size() == 1; });
    EXPECT_GT(lost, 3);
    crowd.runUntil([&] { return !leaves.client.sayingGoodbye(); });
    EXPECT_EQ(leaves.client.state(), ClientState::Disconnected);
    EXPECT_THAT(leaves.news, ElementsAre("lobby", "room"));
}

/// A client that connects again and disconnects once more before the relay answered its first goodbye goes on
/// repeating that one too: the player is out of the first room all the same.
TEST_F(LeavingOverALossyLine, AGoodbyeGoesOnThoughTheClientConnectsAndDisconnectsAgainMeanwhile) {
    bool dropping = true;
    int dropped = 0;
    proxy.dropIf = [&](const Bytes&, bool toRelay) { return toRelay && dropping && ++dropped > 0; };
    leaves.client.disconnect();
    // The first goodbye is lost on its way.
    crowd.runUntil([&] { return dropped > 0; });
    leaves.client.connectToRegion(CloudRegionCode::eu, "1.0", "leaves");
    leaves.client.disconnect();
    dropping = false;
    crowd.runUntil([&] { return stays.client.room()->players.size() == 1; });
}

/// Connections that complete the handshake and then say nothing, all from 127.0.0.1.
struct SilentCrowd {
    std::vector<std::unique_ptr<wire::Host>> hosts;
    /// Those whose connection the relay has ended, as it tells them once they next send.
    int ended = 0;

    SilentCrowd(const Endpoint& relay, int count) {
        for (int index = 0; index < count; ++index) hosts.push_back(wire::Host::connect(relay, 60'000));
    }
    void update() {
        for (auto& host : hosts) {
            host->exchange();
            for (wire::HostEvent event; host->nextEvent(event);)
                ended += event.kind == wire::HostEvent::Kind::Disconnected;
            host->flush();
        }
    }
};

TEST(Slots, ThousandsOfSilentConnectionsLeaveTheRelayOpenToARealClient) {
    struct Case {
        const char* what;
        std::size_t maxClients;
        std::size_t maxWaitingPerAddress;
    };
    // By their address, or else because the longest waiting gives way once every slot is taken.
    for (const auto& [what, maxClients, maxWaiting] : {Case{"one address", 1000, 8}, Case{"every slot", 40, 100'000}}) {
        SCOPED_TRACE(what);
        // No limit on the rate of handshakes, which would keep most of the silent ones out. No silence and no
        // handshake ends within the waits' guard, so only the relay's own rules can make room for the real client,
        // however slow the machine.
        const RelayServerThread server({.bind = freePort,
                                        .maxClients = maxClients,
                                        .timeoutMs = 600'000,
                                        .handshakeTimeoutMs = 600'000,
                                        .maxWaitingPerAddress = maxWaiting,
                                        .connectionsPerAddress = {},
                                        .logEvents = false});
        SilentCrowd silent(server.endpoint(), 1100);
        // The real client comes from another address of the loopback network.
        LossyProxy proxy(server.endpoint(), 1, {}, UdpSocket::Address::of({"127.0.0.3", 0}));
        Crowd crowd{.alsoUpdate = [&] {
            silent.update();
            proxy.update();
        }};
        // The relay is full of them: it has begun to turn silent ones away, the rest still pressing in.
        crowd.runUntil([&] { return silent.ended > 0; });

        // As the game does, a refused attempt is tried again, three tries in all: on a loaded machine a silent newcomer
        // can take the slot that gave way before the real client's hello arrives.
        TestPlayer* real = &crowd.connect({proxy.endpoint()}, "real");
        for (int tries = 1; tries < 3 && real->lastNews() == "user limit"; ++tries) {
            real = &crowd.connect({proxy.endpoint()}, "real");
        }
        ASSERT_EQ(real->lastNews(), "lobby");
        crowd.enter(*real, "room");
        EXPECT_TRUE(real->client.inRoom());
    }
}

TEST(Log, TellsOfEachConnectionRoomAndDisconnectionWithItsCauseButNeverARoomName) {
    const support::LogCapture log;
    const RelayServerThread server;
    Crowd crowd;
    auto& player = crowd.enter(crowd.connect({server.endpoint()}, "line\nbreak"), "secret-room-name");
    player.client.disconnect();
    crowd.runUntil([&] {
        return std::ranges::any_of(log.lines(LogSeverity::Info), [](const std::string& line) {
            return line.find("closed: ClientLeft") != std::string::npos;
        });
    });

    const auto lines = log.lines(LogSeverity::Info);
    EXPECT_THAT(lines, testing::IsSupersetOf({HasSubstr("Connection 0 from 127.0.0.1:"),
                                              HasSubstr("entered the lobby as 'line?break', version '1.0'"),
                                              HasSubstr("Room 1 opened for 16 players"),
                                              HasSubstr("Connection 0 joined room 1 as actor 1"),
                                              HasSubstr("Connection 0 left room 1"), HasSubstr("Room 1 closed"),
                                              HasSubstr("Connection 0 closed: ClientLeft")}));
    EXPECT_THAT(lines, testing::Each(testing::Not(HasSubstr("secret"))));
}

TEST(Log, IsQuietOnRequest) {
    const support::LogCapture log;
    RelayServer server({.bind = freePort, .logEvents = false});
    Crowd crowd{.alsoUpdate = [&] { server.poll(); }};
    crowd.enter(crowd.connect({{"127.0.0.1", server.port()}}, "nick"), "room").client.disconnect();
    // The relay has closed the room and the connection, which it would have told.
    crowd.runUntil([&] { return server.clientCount() == 0 && server.roomCount() == 0; });
    EXPECT_THAT(log.lines(LogSeverity::Info), IsEmpty());
}

} // namespace
} // namespace corvex::test
