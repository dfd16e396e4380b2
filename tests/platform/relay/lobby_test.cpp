#include <gmock/gmock.h>

#include "platform/relay/server/relay_server.h"
#include "platform/relay/support/issued_seats.h"
#include "platform/relay/support/lobby_flood.h"
#include "platform/relay/support/test_player.h"

namespace corvex::test {
namespace {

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
    EXPECT_LE(mostClients, defaults.maxClientsPerAddress);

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
    EXPECT_LE(mostClients, defaults.maxClientsPerAddress + 1);
    EXPECT_GT(flood.greeted(), 600) << "the outsiders went on trying";
}

} // namespace
} // namespace corvex::test
