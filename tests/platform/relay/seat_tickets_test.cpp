#include <cctype>
#include <optional>

#include <gmock/gmock.h>

#include "platform/relay/server/server_thread.h"
#include "platform/relay/support/issued_seats.h"
#include "platform/relay/support/test_player.h"

namespace corvex::test {
namespace {

using lockstep::DeterministicGameMode;
using lockstep::test::argsFor;
using testing::IsEmpty;

/// Relays that seat a connection only as the player whose ticket of the game server it showed, as the server's own
/// relay and one that shares its witness secret do.
class SeatTicketsTest : public testing::Test {
protected:
    const std::shared_ptr<const SeatTickets> tickets = std::make_shared<const SeatTickets>(SeatTickets::random());
    std::optional<RelayServerThread> relay;
    Crowd crowd;

    SeatTicketsTest() { start(); }

    /// A relay of the name "eu", as the tickets of `seatFor` name theirs, or of another region's.
    void start(std::string name = "eu", std::size_t maxClients = ServerSettings{}.maxClients) {
        relay.emplace(ServerSettings{.bind = {"127.0.0.1", 0},
                                     .maxClients = maxClients,
                                     .arbiter = {.startTimeout = 1, .startDelay = 0.2, .absentAfter = 1},
                                     .seatTickets = tickets,
                                     .name = std::move(name)});
    }
    /// A connection that names `client` in `version`, once the relay has answered its join of `room` with `ticket`.
    TestPlayer& enter(std::string client, std::string ticket, RoomOptions options = {}, std::string version = "1.0",
                      std::string room = "match") {
        return crowd.enter(crowd.connect({relay->endpoint()}, std::move(client), std::move(version)), std::move(room),
                           std::move(options), std::move(ticket));
    }
    /// Plays the match of `args` as `localPlayers` players of one client.
    static void play(TestPlayer& player, lockstep::SessionArgs args, int localPlayers = 1) {
        args.communicator = std::make_shared<RoomCommunicator>(player.client);
        player.match = std::make_unique<lockstep::test::TestClient>(std::move(args),
                                                                    player.client.localPlayer().nickname, localPlayers);
    }
    /// Bravo in the match with its own ticket, playing until it has verified 60 ticks or failed.
    TestPlayer& bravoPlays() {
        TestPlayer& bravo = enter("bravo", tickets->issue(seatFor("match", "bravo")));
        EXPECT_TRUE(bravo.client.inRoom()) << bravo.refusal;
        if (!bravo.client.inRoom()) return bravo;
        play(bravo, argsFor(DeterministicGameMode::Multiplayer, 2));
        crowd.runUntil([&] { return bravo.match->verifiedTick() >= 60 || !bravo.match->session.failure().empty(); });
        return bravo;
    }
};

TEST_F(SeatTicketsTest, TheFirstIntoTheRoomCannotKeepItsOpponentOutOfTheMatchThatTheServerMatched) {
    // Issued for each run of the relay.
    std::string alphas;
    const auto args = argsFor(DeterministicGameMode::Multiplayer, 2);
    const auto rate = [&](int simulationRate) {
        auto changed = args;
        changed.config.simulationRate = simulationRate;
        return changed;
    };
    struct Way {
        std::string name;
        std::function<void()> keepOut;
    };
    const Way ways[] = {
        {"a room for one",
         [&] {
             TestPlayer& alpha = enter("alpha", alphas, {.maxPlayers = 1});
             play(alpha, args);
         }},
        {"a second connection of its own",
         [&] {
             play(enter("alpha", alphas), args);
             TestPlayer& twin = enter("alpha", alphas);
             EXPECT_FALSE(twin.client.inRoom());
             EXPECT_EQ(twin.refusal, seatHeldRefusal);
         }},
        {"a step rate of 29", [&] { play(enter("alpha", alphas), rate(29)); }},
        {"a step rate of 31", [&] { play(enter("alpha", alphas), rate(31)); }},
        {"a step rate of 60", [&] { play(enter("alpha", alphas), rate(60)); }},
        {"two local players", [&] { play(enter("alpha", alphas), args, 2); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        crowd.players.clear();
        start();
        alphas = tickets->issue(seatFor("match", "alpha"));
        way.keepOut();
        // The first joiner's join is answered before the opponent comes.
        const auto& alpha = crowd.players.front().match->session;
        crowd.runUntil([&] { return !alpha.localPlayers().empty() || !alpha.failure().empty(); });

        TestPlayer& bravo = bravoPlays();
        if (!bravo.match) continue;
        EXPECT_THAT(bravo.match->session.failure(), IsEmpty());
        EXPECT_EQ(bravo.match->session.localPlayers().size(), 1u);
        EXPECT_GE(bravo.match->verifiedTick(), 60);
    }
}

TEST_F(SeatTicketsTest, ATicketHoldsOnlyOnTheRelayAndInTheWindowThatTheServerIssuedItFor) {
    // Another relay that shares the secret: a room of the match's name there would contest the match's record.
    start("us");
    TestPlayer& elsewhere = enter("alpha", tickets->issue(seatFor("match", "alpha")));
    EXPECT_FALSE(elsewhere.client.inRoom());
    EXPECT_EQ(elsewhere.refusal, seatRefusal);

    start();
    SeatTicket late = seatFor("match", "alpha");
    late.until = late.issued - 1;
    TestPlayer& afterItsWindow = enter("alpha", tickets->issue(late));
    EXPECT_FALSE(afterItsWindow.client.inRoom());
    EXPECT_EQ(afterItsWindow.refusal, staleTicketRefusal);

    // A match played on the relay, which then restarts and remembers no room.
    const SeatTicket alphas = seatFor("match", "alpha");
    TestPlayer& alpha = enter("alpha", tickets->issue(alphas));
    ASSERT_TRUE(alpha.client.inRoom()) << alpha.refusal;
    play(alpha, argsFor(DeterministicGameMode::Multiplayer, 2));
    TestPlayer& bravo = bravoPlays();
    EXPECT_THAT(bravo.match->session.failure(), IsEmpty());
    // The relay's run begins in a later second than the tickets.
    crowd.runUntil([&] { return unixNow() > alphas.issued; });
    crowd.players.clear();
    start();
    TestPlayer& again = enter("alpha", tickets->issue(alphas));
    EXPECT_FALSE(again.client.inRoom());
    EXPECT_EQ(again.refusal, staleTicketRefusal);
    // A match that the server matched since plays there.
    TestPlayer& next = enter("alpha", tickets->issue(seatFor("match", "alpha")));
    EXPECT_TRUE(next.client.inRoom()) << next.refusal;
}

TEST_F(SeatTicketsTest, NoTicketButTheOneIssuedSeatsItsHolderAndNoPlayedNameOpensAgain) {
    const std::string alphas = tickets->issue(seatFor("match", "alpha"));
    const std::string code = alphas.substr(alphas.rfind('.') + 1);
    std::string otherCase = alphas;
    for (char& letter : otherCase) letter = char(std::islower(letter) ? std::toupper(letter) : std::tolower(letter));
    const std::pair<std::string, std::string> forged[] = {
        {"another room's", tickets->issue(seatFor("another match", "alpha"))},
        {"another user's code", "bravo" + alphas.substr(alphas.find('.'))},
        {"cut short", alphas.substr(0, alphas.size() - 1)},
        {"an empty code", alphas.substr(0, alphas.size() - code.size())},
        {"a doubled code", alphas + code},
        {"in another case", otherCase},
        {"empty", ""},
    };
    for (const auto& [what, ticket] : forged) {
        TestPlayer& outsider = enter("alpha", ticket);
        EXPECT_FALSE(outsider.client.inRoom()) << what;
        EXPECT_EQ(outsider.refusal, seatRefusal) << what;
        // So that one let in holds no seat from the next.
        if (outsider.client.inRoom()) outsider.client.leaveRoom();
    }

    // A match played in the room, which closes as its players go.
    TestPlayer& alpha = enter("alpha", alphas);
    ASSERT_TRUE(alpha.client.inRoom()) << alpha.refusal;
    play(alpha, argsFor(DeterministicGameMode::Multiplayer, 2));
    TestPlayer& bravo = bravoPlays();
    EXPECT_THAT(bravo.match->session.failure(), IsEmpty());
    for (TestPlayer* player : {&alpha, &bravo}) player->client.leaveRoom();
    crowd.runUntil([&] { return !alpha.client.inRoom() && !bravo.client.inRoom(); });
    // Under another version, with a ticket for it that no server gives.
    TestPlayer& beside = enter("alpha", tickets->issue(seatFor("match", "alpha", 2, "2.0")), {}, "2.0");
    EXPECT_FALSE(beside.client.inRoom());
    EXPECT_EQ(beside.refusal, roomElsewhereRefusal);
}

/// The ticket of a match that was played opens nothing more on the relay, so that it keeps no place in its lobby: a
/// loser's connections, asking again and again with it until it runs out, would hold the places of players to come.
TEST_F(SeatTicketsTest, TheTicketOfAPlayedMatchHoldsNoPlaceInTheLobby) {
    // Room for the two players, who stay on after their match, and one more.
    start("eu", 3);
    const std::string alphas = tickets->issue(seatFor("match", "alpha"));
    TestPlayer& alpha = enter("alpha", alphas);
    ASSERT_TRUE(alpha.client.inRoom()) << alpha.refusal;
    play(alpha, argsFor(DeterministicGameMode::Multiplayer, 2));
    TestPlayer& bravo = bravoPlays();
    EXPECT_THAT(bravo.match->session.failure(), IsEmpty());
    for (TestPlayer* player : {&alpha, &bravo}) player->client.leaveRoom();
    crowd.runUntil([&] { return !alpha.client.inRoom() && !bravo.client.inRoom(); });

    TestPlayer& again = enter("alpha", alphas);
    ASSERT_EQ(again.refusal, matchOverRefusal);
    ASSERT_EQ(again.client.state(), ClientState::InLobby);
    TestPlayer& newcomer = crowd.connect({relay->endpoint()}, "newcomer");
    EXPECT_EQ(newcomer.lastNews(), "lobby") << "the played match's ticket kept the last place";
    crowd.runUntil([&] { return again.client.state() == ClientState::Disconnected; });
}

} // namespace
} // namespace corvex::test
