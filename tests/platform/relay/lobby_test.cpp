#include <filesystem>
#include <functional>
#include <ranges>

#include <enet/enet.h>
#include <gmock/gmock.h>
#include <unistd.h>

#include "platform/relay/server/relay_server.h"
#include "platform/relay/server/server_thread.h"
#include "platform/relay/server/status_file.h"
#include "platform/relay/support/crowd_matches.h"

namespace corvex::test {
namespace {

/// A relay inside this process on a loop of the test's own, held back `hold` after each turn, which writes the relay's
/// status to a file of the test's own at each change, as the relay program once did. `afterEachTurn`, given the relay's
/// endpoint, runs on that loop as each turn ends, so that what it sends waits ahead of all that comes during the hold.
class HeldRelay {
public:
    HeldRelay(ServerSettings settings, std::chrono::milliseconds hold,
              std::function<void(const Endpoint&)> afterEachTurn = {})
        : endpoint_(settings.bind),
          server_(std::move(settings)),
          statusPath_(std::filesystem::temp_directory_path() / format("held-relay-{0}", getpid())),
          status_(
              statusPath_, [this] { return server_.status(); }, StatusFile::Clock::duration::zero()) {
        endpoint_.port = server_.port();
        thread_ = std::jthread([this, hold, afterEachTurn = std::move(afterEachTurn)](const std::stop_token& stop) {
            while (!stop.stop_requested()) {
                server_.poll();
                status_.update(StatusFile::Clock::now());
                if (afterEachTurn) afterEachTurn(endpoint_);
                std::this_thread::sleep_for(hold);
            }
        });
    }
    ~HeldRelay() {
        thread_ = {};
        std::filesystem::remove(statusPath_);
    }

    const Endpoint& endpoint() const { return endpoint_; }

private:
    Endpoint endpoint_;
    RelayServer server_;
    std::filesystem::path statusPath_;
    StatusFile status_;
    std::jthread thread_;
};

/// Outsiders of one address without tickets sit in the lobby of a relay that seats only ticket holders, coming back as
/// fast as it lets them; here faster than an address may connect, so that they would fill it in seconds.
TEST(Lobby, OneAddressHoldsItsShareOfThePlacesEachOutsiderIsLetGoAndItsMatchedPlayerGetsIn) {
    const auto tickets = std::make_shared<const SeatTickets>(SeatTickets::random());
    RelayServer server({.bind = {"127.0.0.1", 0},
                        .connectionsPerAddress = {},
                        .logEvents = false,
                        .arbiter = {.startDelay = 0.2},
                        .seatTickets = tickets});
    const ServerSettings defaults;
    const Endpoint endpoint{"127.0.0.1", server.port()};
    std::size_t mostClients = 0;
    Crowd crowd{.alsoUpdate = [&] {
        server.poll();
        mostClients = std::max(mostClients, server.clientCount());
    }};
    const auto counting = crowd.alsoUpdate;
    const auto alsoUpdate = [&](const std::function<void()>& more) {
        crowd.alsoUpdate = [more, before = crowd.alsoUpdate] {
            before();
            more();
        };
    };

    // Fewer than an address may hold: each is let go within a few seconds of its hello all the same.
    {
        LobbyFlood few(endpoint, 1, 40, 3);
        alsoUpdate([&] { few.update(); });
        crowd.runUntil([&] { return few.letGo() >= 40; });
        crowd.alsoUpdate = counting;
    }
    crowd.runUntil([&] { return server.clientCount() == 0; });
    mostClients = 0;

    // As many as they can: the address holds no more than its share, its oldest outsiders giving way to its newest.
    LobbyFlood flood(endpoint, 1, 300);
    alsoUpdate([&] { flood.update(); });
    crowd.runUntil([&] { return flood.greeted() >= 600; });
    EXPECT_LE(mostClients, defaults.maxClientsPerNetwork);

    // A matched player behind the same address, as behind one carrier's, and one from elsewhere play their match.
    LossyProxy sameAddress(endpoint, 1, {}, UdpSocket::Address::of({"127.0.2.1", 0}));
    alsoUpdate([&] { sameAddress.update(); });
    const auto args = lockstep::test::argsFor(lockstep::DeterministicGameMode::Multiplayer, 2);
    for (const auto& [name, via] : {std::pair("alpha", sameAddress.endpoint()), std::pair("bravo", endpoint)}) {
        TestPlayer& player =
            crowd.enter(crowd.connect({via}, name), "match", {}, tickets->issue(seatFor("match", name)));
        ASSERT_TRUE(player.client.inRoom()) << name << ": " << player.lastNews() << " " << player.refusal;
        player.play(args);
    }
    crowd.runUntil([&] { return crowd.players[1].match->verifiedTick() >= 60; });
    EXPECT_EQ(crowd.players[0].match->verified().players[1].absentTicks, 0);
    EXPECT_LE(mostClients, defaults.maxClientsPerNetwork + 1);
    EXPECT_GT(flood.greeted(), 600) << "the outsiders went on trying";
}

/// A player whose ticket the relay has read waits in the lobby, here since the relay has no room left: the newcomers
/// without one take each other's places, never its own, and once only it is left the next is turned away.
TEST(Lobby, AClientThatShowedAValidTicketNeverGivesItsPlaceToANewcomer) {
    const auto tickets = std::make_shared<const SeatTickets>(SeatTickets::random());
    RelayServer server(
        {.bind = {"127.0.0.1", 0}, .maxClients = 2, .maxRooms = 0, .logEvents = false, .seatTickets = tickets});
    Crowd crowd{.alsoUpdate = [&] { server.poll(); }};
    const ClientSettings settings{{"127.0.0.1", server.port()}};
    auto& player =
        crowd.enter(crowd.connect(settings, "player"), "match", {}, tickets->issue(seatFor("match", "player")));
    ASSERT_EQ(player.client.state(), ClientState::InLobby) << player.refusal;

    TestPlayer* waiting = &crowd.connect(settings, "outsider 0");
    for (int outsider = 1; outsider <= 3; ++outsider) {
        auto& newcomer = crowd.connect(settings, format("outsider {0}", outsider));
        EXPECT_EQ(newcomer.lastNews(), "lobby");
        crowd.runUntil([&] { return waiting->client.state() == ClientState::Disconnected; });
        waiting = &newcomer;
    }
    EXPECT_EQ(player.client.state(), ClientState::InLobby);

    const ServerSettings settingsOfOne{
        .bind = {"127.0.0.1", 0}, .maxClients = 1, .maxRooms = 0, .logEvents = false, .seatTickets = tickets};
    RelayServer full(settingsOfOne);
    crowd.alsoUpdate = [&] {
        server.poll();
        full.poll();
    };
    const ClientSettings toFull{{"127.0.0.1", full.port()}};
    auto& seated =
        crowd.enter(crowd.connect(toFull, "player"), "match", {}, tickets->issue(seatFor("match", "player")));
    ASSERT_EQ(seated.client.state(), ClientState::InLobby);
    EXPECT_NE(crowd.connect(toFull, "outsider").lastNews(), "lobby");
    EXPECT_EQ(seated.client.state(), ClientState::InLobby);
}

/// A client of the relay's wire alone, which says and asks only what a test sends, and notes what it heard.
struct Raw {
    std::unique_ptr<wire::Host> host;
    std::vector<wire::Type> heard;
    bool connected = false, gone = false;
    void update() {
        host->exchange();
        for (wire::HostEvent event; host->nextEvent(event);) {
            if (event.kind == wire::HostEvent::Kind::Connected) connected = true;
            if (event.kind == wire::HostEvent::Kind::Disconnected) gone = true;
            if (event.kind == wire::HostEvent::Kind::Message)
                heard.push_back(wire::BitStream::reader(event.message).read<wire::Type>());
        }
        host->flush();
    }
    bool heardOf(wire::Type type) const { return std::ranges::find(heard, type) != heard.end(); }
    void send(ByteView message) {
        host->send(0, wire::Channel::Reliable, message);
        host->flush();
    }
};

/// An outsider without a ticket that asks for a room in every moment, so that its request always comes among a
/// newcomer's hello, keeps no place from the newcomer: a refused request holds nothing that the relay has yet to read.
TEST(Lobby, AnOutsiderAskingForARoomWithoutATicketAgainAndAgainGivesItsPlaceToANewcomer) {
    const auto tickets = std::make_shared<const SeatTickets>(SeatTickets::random());
    RelayServer server({.bind = {"127.0.0.1", 0}, .maxClients = 1, .logEvents = false, .seatTickets = tickets});
    const Endpoint relay{"127.0.0.1", server.port()};
    const auto runUntil = [&](std::initializer_list<Raw*> raws, const std::function<bool()>& done) {
        for (const double end = lockstep::realSeconds() + 10; !done() && lockstep::realSeconds() < end;) {
            for (Raw* raw : raws) raw->update();
            server.poll();
        }
        return done();
    };
    const auto hello = wire::encode(wire::Hello{"stravelle", "1.0", "outsider"});
    const auto ask = wire::encode(wire::JoinRoom{"match", {}, {}, ""});

    Raw outsider{wire::Host::connect(relay, 10'000)};
    ASSERT_TRUE(runUntil({&outsider}, [&] { return outsider.connected; }));
    outsider.send(hello);
    ASSERT_TRUE(runUntil({&outsider}, [&] { return outsider.heardOf(wire::Type::LobbyJoined); }));
    outsider.send(ask);
    ASSERT_TRUE(runUntil({&outsider}, [&] { return outsider.heardOf(wire::Type::RoomRefused); }));

    Raw newcomer{wire::Host::connect(relay, 10'000)};
    ASSERT_TRUE(runUntil({&outsider, &newcomer}, [&] { return newcomer.connected; }));
    // The newcomer's hello, and after it in the same exchange the outsider's request once more: both are flushed
    // before the relay's next poll.
    newcomer.send(hello);
    outsider.send(ask);
    EXPECT_TRUE(
        runUntil({&outsider, &newcomer}, [&] { return newcomer.heardOf(wire::Type::LobbyJoined) || newcomer.gone; }));
    EXPECT_TRUE(newcomer.heardOf(wire::Type::LobbyJoined)) << "turned away, the relay full of the outsider";
    EXPECT_TRUE(runUntil({&outsider, &newcomer}, [&] { return outsider.gone; }));
}

/// A relay on two addresses keeps slots free at each of them: connections without a hello that fill the slots of one
/// let go of that address's oldest, never of a client of the other, where nearly every slot is free, however long it
/// waited: neither of one that never said hello, nor of one that waits in the lobby. Those of the crowd that have asked
/// for the regions have spoken, which sends the relay to its lobby first for a place to free. Each turn takes 1 ms on
/// the relay's clock, so that it keeps 8 slots free however long the machine holds the test's loop: a turn of 20 ms
/// kept 16, and let the crowd go before it had settled.
TEST(Lobby, ConnectionsFillingTheSlotsOfOneAddressLetNoClientOfAnotherGo) {
    const struct {
        bool clientSaysHello, crowdAsksForRegions;
    } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(format("the client {0}, the crowd {1}", c.clientSaysHello ? "in the lobby" : "silent",
                            c.crowdAsksForRegions ? "asking for the regions" : "silent"));
        std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
        RelayServer server({.bind = {"127.0.0.2", 0},
                            .alsoHosts = {"127.0.0.1"},
                            .maxClients = 1,
                            .connectionsPerAddress = {},
                            .logEvents = false,
                            .clock = [&] { return now; }});
        std::vector<Raw> crowd;
        Raw client{wire::Host::connect({"127.0.0.1", server.port()}, 10'000)};
        const auto runUntil = [&](const std::function<bool()>& done) {
            for (const double end = lockstep::realSeconds() + 10; !done() && lockstep::realSeconds() < end;) {
                client.update();
                for (Raw& one : crowd) {
                    const bool connected = one.connected;
                    one.update();
                    if (c.crowdAsksForRegions && one.connected && !connected)
                        one.send(wire::encode(wire::GetRegions{}));
                }
                now += std::chrono::milliseconds(1);
                server.poll();
            }
            return done();
        };
        ASSERT_TRUE(runUntil([&] { return client.connected; }));
        if (c.clientSaysHello) {
            client.send(wire::encode(wire::Hello{"stravelle", "1.0", "player"}));
            ASSERT_TRUE(runUntil([&] { return client.heardOf(wire::Type::LobbyJoined); }));
        }

        // 1 + 64 slots at each address, of which the relay keeps 8 free; one address holds no more than 8 without a
        // hello. The crowd takes 54, each settled before the last 6 begin their handshakes and run the slots short.
        constexpr int each = 6;
        const auto arrive = [&](int firstAddress, int lastAddress) {
            for (int address = firstAddress; address <= lastAddress; ++address)
                for (int connection = 0; connection < each; ++connection)
                    crowd.push_back({wire::Host::connect({"127.0.0.2", server.port()}, 10'000,
                                                         UdpSocket::Address::of({format("127.0.3.{0}", address), 0}))});
        };
        arrive(1, 9);
        ASSERT_TRUE(runUntil([&] {
            return std::ranges::all_of(crowd, [&](const Raw& one) {
                return one.connected && (!c.crowdAsksForRegions || one.heardOf(wire::Type::Regions));
            });
        }));
        arrive(10, 10);
        const auto goneAtTheFullAddress = [&] {
            return std::ranges::count_if(crowd, [](const Raw& one) { return one.gone; });
        };
        ASSERT_TRUE(runUntil([&] { return goneAtTheFullAddress() > 0; })) << "the relay kept no slot free";
        EXPECT_FALSE(client.gone) << "let go of a client at the address whose slots are free";
    }
}

/// Outsiders from the many addresses of one network, one an address, count as one: together they hold one network's
/// share of the places.
TEST(Lobby, TheAddressesOfOneNetworkHoldOneShareOfThePlaces) {
    RelayServer server({.bind = {"127.0.0.1", 0}, .logEvents = false});
    const ServerSettings defaults;
    std::size_t mostClients = 0;
    LobbyFlood flood({"127.0.0.1", server.port()}, 200, 1, 5);
    Crowd crowd{.alsoUpdate = [&] {
        server.poll();
        flood.update();
        mostClients = std::max(mostClients, server.clientCount());
    }};
    crowd.runUntil([&] { return flood.greeted() >= 400; });
    EXPECT_LE(mostClients, defaults.maxClientsPerNetwork);
    EXPECT_GT(flood.letGo(), 0) << "they took each other's places";
}

/// A crowd of outsiders from 2,000 addresses of 250 networks, one connection an address and each back the moment it
/// is let go, keeps a relay that seats only ticket holders full, with hundreds let go each second. Two matched players
/// behind one home connection over a line of 25 ms each way, in a network of which the crowd holds addresses too,
/// enter the lobby together and each asks for its room with its ticket as soon as it is there, as the game does:
/// neither gives its place to a newcomer, and both play.
TEST(Lobby, MatchedPlayersTakeTheirSeatsThroughACrowdOfOutsidersFromThousandsOfAddresses) {
    const auto tickets = std::make_shared<const SeatTickets>(SeatTickets::random());
    RelayServerThread relay(
        {.bind = {"127.0.0.1", 0}, .logEvents = false, .arbiter = {.startDelay = 0.2}, .seatTickets = tickets});
    playThroughACrowd(relay.endpoint(), *tickets);
}

/// A relay on a busy machine: its loop is held back 10 ms after each turn, as a machine busier than it has cores holds
/// it, and each turn writes its status file, which changes with every connection. The same crowd of outsiders comes
/// faster than its turns: their handshakes and hellos wait for it, and it reads all that has come before it lets
/// anyone go, so that a matched pair's hellos and tickets behind the crowd's count as they would had it kept up, and
/// keeps slots free for the handshakes of the time that a turn took. Both take their seats and play.
TEST(Lobby, MatchedPlayersTakeTheirSeatsThroughACrowdOfOutsidersAtARelayThatFallsBehind) {
    const auto tickets = std::make_shared<const SeatTickets>(SeatTickets::random());
    HeldRelay relay(
        {.bind = {"127.0.0.1", 0}, .logEvents = false, .arbiter = {.startDelay = 0.2}, .seatTickets = tickets},
        std::chrono::milliseconds(10));
    playThroughACrowd(relay.endpoint(), *tickets);
}

/// The same relay held back, while an outsider also sends datagrams longer than the transport takes: as each turn ends,
/// more than the relay makes exchanges in one turn (256), so that they wait ahead of all that comes during the hold.
/// Each is dropped and the rest of what has come is still read in the same turn, so that the pair's hellos count as
/// they would without them. Sent a number a turn, from the relay's loop: sent at the pace of the test's own loop, they
/// came faster than a slow relay read them and filled its socket's buffer, which then dropped the pair's datagrams too.
TEST(Lobby, MatchedPlayersTakeTheirSeatsAtARelayThatFallsBehindWhileAnOutsiderSendsOverlongDatagrams) {
    constexpr int overlongATurn = 300;
    const auto tickets = std::make_shared<const SeatTickets>(SeatTickets::random());
    UdpSocket outsider(UdpSocket::Address::of({"127.0.0.250", 0}));
    const Bytes overlong(ENET_PROTOCOL_MAXIMUM_MTU + 1, 0);
    HeldRelay relay(
        {.bind = {"127.0.0.1", 0}, .logEvents = false, .arbiter = {.startDelay = 0.2}, .seatTickets = tickets},
        std::chrono::milliseconds(10), [&](const Endpoint& at) {
            const auto to = UdpSocket::Address::of(at);
            for (int count = 0; count < overlongATurn; ++count) outsider.send(to, overlong);
        });
    playThroughACrowd(relay.endpoint(), *tickets);
}

/// One valid ticket shown on many connections, as by a player who hands it around or plays it back: it keeps the
/// place of the newest connection that showed it alone, and the others give way to newcomers as those without a
/// ticket do.
TEST(Lobby, ATicketShownOnManyConnectionsKeepsThePlaceOfTheNewestThatShowedItAlone) {
    const auto tickets = std::make_shared<const SeatTickets>(SeatTickets::random());
    RelayServer server({.bind = {"127.0.0.1", 0},
                        .maxClients = 3,
                        .maxRooms = 0,
                        .lobbySeconds = 60,
                        .logEvents = false,
                        .seatTickets = tickets});
    Crowd crowd{.alsoUpdate = [&] { server.poll(); }};
    const ClientSettings settings{{"127.0.0.1", server.port()}};
    const std::string ticket = tickets->issue(seatFor("match", "player"));
    // The relay reads each copy's ticket, then has no room for it.
    const auto showTheTicket = [&] {
        auto& copy = crowd.enter(crowd.connect(settings, "player"), "match", {}, ticket);
        EXPECT_EQ(copy.client.state(), ClientState::InLobby) << copy.lastNews() << " " << copy.refusal;
        return &copy;
    };
    const auto newcomerGetsIn = [&](int number, const ClientSettings& to) {
        const auto& newcomer = crowd.connect(to, format("outsider {0}", number));
        return newcomer.lastNews() == "lobby";
    };
    const auto gone = [](const TestPlayer* player) { return player->client.state() == ClientState::Disconnected; };

    std::vector<TestPlayer*> copies;
    for (int copy = 0; copy < 3; ++copy) copies.push_back(showTheTicket());
    ASSERT_TRUE(newcomerGetsIn(1, settings)) << "turned away from a relay full of one ticket's copies";
    ASSERT_TRUE(newcomerGetsIn(2, settings));
    crowd.runUntil([&] { return gone(copies[0]) && gone(copies[1]); });
    // The newest copy outlasts the newcomers, which take each other's places.
    EXPECT_TRUE(newcomerGetsIn(3, settings));
    EXPECT_TRUE(newcomerGetsIn(4, settings));
    EXPECT_EQ(copies[2]->client.state(), ClientState::InLobby);

    // Shown once more on a new connection, the ticket keeps that one, and the one before gives way.
    copies.push_back(showTheTicket());
    EXPECT_TRUE(newcomerGetsIn(5, settings));
    crowd.runUntil([&] { return gone(copies[2]); });
    EXPECT_TRUE(newcomerGetsIn(6, settings));
    EXPECT_EQ(copies[3]->client.state(), ClientState::InLobby);

    // Copies that took the ticket's seat in their turn and went back to the lobby, where a player waits after its
    // match: the one before the newest is as those without a ticket too.
    RelayServer withRooms(
        {.bind = {"127.0.0.1", 0}, .maxClients = 2, .lobbySeconds = 60, .logEvents = false, .seatTickets = tickets});
    crowd.alsoUpdate = [&] {
        server.poll();
        withRooms.poll();
    };
    const ClientSettings toRooms{{"127.0.0.1", withRooms.port()}};
    // Issued anew: a relay refuses a ticket issued in a second before it started, as the first could be.
    const std::string seatTicket = tickets->issue(seatFor("match", "player"));
    std::vector<TestPlayer*> seated;
    for (int copy = 0; copy < 2; ++copy) {
        auto& entered = crowd.enter(crowd.connect(toRooms, "player"), "match", {}, seatTicket);
        ASSERT_TRUE(entered.client.inRoom()) << entered.refusal;
        entered.client.leaveRoom();
        // Its room closes with it, and opens again for the next.
        crowd.runUntil([&] { return withRooms.roomCount() == 0; });
        seated.push_back(&entered);
    }
    ASSERT_TRUE(newcomerGetsIn(7, toRooms)) << "turned away from a relay full of copies back from the ticket's seat";
    crowd.runUntil([&] { return gone(seated[0]); });
    EXPECT_TRUE(newcomerGetsIn(8, toRooms));
    EXPECT_EQ(seated[1]->client.state(), ClientState::InLobby);
}

/// A matched pair plays and goes back to the lobby, while copies of its tickets are shown on new connections: one of
/// Alpha's in the match takes no seat of a player that is heard, and those of Bravo's once the match is over keep no
/// place from newcomers, nor take Bravo's own.
TEST(Lobby, CopiesOfATicketShownInItsMatchOrAfterItTakeNeitherTheSeatNorThePlaceOfItsPlayer) {
    const auto tickets = std::make_shared<const SeatTickets>(SeatTickets::random());
    RelayServer server({.bind = {"127.0.0.1", 0},
                        .maxClients = 4,
                        .lobbySeconds = 60,
                        .logEvents = false,
                        .arbiter = {.startDelay = 0.2},
                        .seatTickets = tickets});
    Crowd crowd{.alsoUpdate = [&] { server.poll(); }};
    const ClientSettings settings{{"127.0.0.1", server.port()}};
    const std::vector<TestPlayer*> pair = seatAndPlay(crowd, settings.nameServer, "match", *tickets);
    ASSERT_TRUE(pair[0]->client.inRoom() && pair[1]->client.inRoom());
    const auto showTheTicketOf = [&](const char* player) {
        return &crowd.enter(crowd.connect(settings, player), "match", {}, tickets->issue(seatFor("match", player)));
    };

    const TestPlayer* during = showTheTicketOf("alpha");
    EXPECT_FALSE(during->client.inRoom());
    EXPECT_EQ(during->refusal, seatHeldRefusal);
    EXPECT_TRUE(pair[0]->client.inRoom());
    for (auto* player : pair) player->client.leaveRoom();
    crowd.runUntil([&] {
        return server.roomCount() == 0 &&
               std::ranges::all_of(pair, [](auto* player) { return player->client.state() == ClientState::InLobby; });
    });

    for (int copy = 0; copy < 3; ++copy) EXPECT_EQ(showTheTicketOf("bravo")->refusal, matchOverRefusal) << copy;
    // Each takes the place of a copy, of Alpha, whose ticket a newer connection showed, or of an outsider before it.
    for (int outsider = 0; outsider < 6; ++outsider) {
        EXPECT_EQ(crowd.connect(settings, format("outsider {0}", outsider)).lastNews(), "lobby") << outsider;
        EXPECT_EQ(pair[1]->client.state(), ClientState::InLobby) << outsider;
    }
}

/// A crowd that holds one player's valid ticket shows it from 1,200 addresses of 150 networks, each connection asking
/// for the ticket's room every 2 s and opened again the moment it is let go, beside ticketless outsiders from 800 more,
/// at a relay of 1,000 places: the copies of the ticket keep no places of their own, and a matched pair behind one
/// home connection takes its seats and plays.
TEST(Lobby, MatchedPlayersTakeTheirSeatsThroughACrowdThatShowsOneTicketFromManyAddresses) {
    const auto tickets = std::make_shared<const SeatTickets>(SeatTickets::random());
    RelayServerThread relay(
        {.bind = {"127.0.0.1", 0}, .logEvents = false, .arbiter = {.startDelay = 0.2}, .seatTickets = tickets});
    const auto addresses = [](int firstNetwork, int networks) {
        std::vector<UdpSocket::Address> made;
        for (int network = firstNetwork; network < firstNetwork + networks; ++network) {
            for (int host = 0; host < 8; ++host)
                made.push_back(UdpSocket::Address::of({format("127.2.{0}.{1}", network, host + 1), 0}));
        }
        return made;
    };
    const std::string room = "mallory's match";
    AddressCrowd copies(relay.endpoint(), addresses(0, 150), 60,
                        some(wire::JoinRoom{room, {}, {}, tickets->issue(seatFor(room, "mallory"))}));
    AddressCrowd outsiders(relay.endpoint(), addresses(150, 100), 60);
    LossyProxy home(relay.endpoint(), 7, {.delaySeconds = 0.025});
    Crowd crowd{.alsoUpdate = [&] { home.update(); }};
    // Until the relay is full and lets the crowd go for newcomers.
    crowd.runUntil([&] { return copies.letGo() + outsiders.letGo() >= 500; });

    const int letGoBefore = copies.letGo();
    seatAndPlay(crowd, home.endpoint(), "match", *tickets);
    EXPECT_GT(copies.letGo(), letGoBefore) << "the copies pressed on meanwhile";
}

} // namespace
} // namespace corvex::test
