#include <iostream>
#include <mutex>

#include <gmock/gmock.h>

#include "platform/lockstep/session/replay/input_provider.h"
#include "platform/relay/server/server_thread.h"
#include "platform/relay/server/witness_channel.h"
#include "platform/relay/support/issued_seats.h"
#include "platform/relay/support/relay_process.h"
#include "platform/relay/support/test_player.h"

namespace corvex::test {
namespace {

using lockstep::DeterministicGameMode;
using lockstep::test::argsFor;
using testing::ElementsAre;
using testing::HasSubstr;

/// The newest record that the relay handed over, taken on its thread.
struct Witnessed {
    std::mutex mutex;
    WitnessedMatch latest;

    std::function<void(const WitnessedMatch&)> hear() {
        return [this](const WitnessedMatch& match) {
            const std::lock_guard lock(mutex);
            latest = match;
        };
    }
    WitnessedMatch get() {
        const std::lock_guard lock(mutex);
        return latest;
    }
};

/// What a client confirmed of the match, recorded as the relay records what it fixed.
WitnessedMatch recordOf(const lockstep::test::TestClient& client) {
    MatchRecorder recorder("room", 0);
    const auto& inputs = *client.session.recordedInputs();
    for (std::int32_t tick = 1; tick <= inputs.lastTick(); ++tick) {
        if (const auto* set = inputs.find(tick)) recorder.fixed(*set);
    }
    return recorder.record();
}

class Witness : public testing::Test {
protected:
    Witnessed witnessed;
    RelayServerThread server{
        {.bind = {"127.0.0.1", 0}, .arbiter = {.startDelay = 0.2, .absentAfter = 1}, .witness = witnessed.hear()}};
    Crowd crowd;

    /// `client` in the room, playing the match of `args`.
    TestPlayer& play(std::string client, const lockstep::SessionArgs& args) {
        TestPlayer& player = crowd.enter(crowd.connect({server.endpoint()}, std::move(client)), "match");
        player.play(args);
        return player;
    }
    /// Alpha and Bravo playing the match of `args` from its start, until Bravo has verified `tick`.
    std::pair<TestPlayer&, TestPlayer&> playing(const lockstep::SessionArgs& args, std::int32_t tick) {
        TestPlayer& alpha = play("alpha", args);
        TestPlayer& bravo = play("bravo", args);
        crowd.runUntil([&] { return bravo.match->verifiedTick() >= tick; });
        return {alpha, bravo};
    }
};

TEST_F(Witness, TheRelaysRecordOfEachSlotIsWhatItsClientsConfirmed) {
    auto args = argsFor(DeterministicGameMode::Multiplayer, 3);
    auto [alpha, bravo] = playing(args, 100);
    auto& late = play("late", args);
    crowd.runUntil([&] { return late.match->verifiedTick() > 0 && alpha.match->verifiedTick() >= 200; });
    crowd.runUntil([&] { return witnessed.get().lastTick >= alpha.match->verifiedTick(); });

    const WitnessedMatch seen = witnessed.get();
    ASSERT_EQ(seen.slots.size(), 3u);
    EXPECT_EQ(seen.room, "match");
    EXPECT_EQ(seen.slots[0].clientId, "alpha");
    EXPECT_EQ(seen.slots[1].clientId, "bravo");
    EXPECT_EQ(seen.slots[2].clientId, "late");
    EXPECT_EQ(seen.slots[0].joinedTick, 1);
    EXPECT_EQ(seen.slots[1].joinedTick, 1);
    EXPECT_GT(seen.slots[2].joinedTick, 100) << "joined late, as the relay saw";
    const WitnessedMatch confirmed = recordOf(*alpha.match);
    ASSERT_GE(confirmed.endSecond(), 6);
    for (std::size_t slot = 0; slot < seen.slots.size(); ++slot) {
        const auto& relayed = seen.slots[slot].digests;
        const auto& own = confirmed.slots[slot].digests;
        const std::size_t both = std::min(relayed.size(), own.size());
        EXPECT_TRUE(std::equal(relayed.begin(), relayed.begin() + std::ptrdiff_t(both), own.begin())) << slot;
    }
    EXPECT_EQ(WitnessedMatch::decode(seen.encode()), seen);

    // The record is handed over once more as the room ends, with the time each holder went.
    bravo.client.leaveRoom();
    crowd.runUntil([&] { return witnessed.get().slots[1].leftTick > 0; });
    for (auto* player : {&alpha, &late}) player->client.leaveRoom();
    crowd.runUntil([&] { return witnessed.get().ended; });
    EXPECT_GT(witnessed.get().slots[0].leftTick, 200);
}

TEST_F(Witness, ASecondConnectionOfAClientWhoseFirstPlaysOnIsRefusedWithItsCause) {
    auto args = argsFor(DeterministicGameMode::Multiplayer, 2);
    auto [alpha, bravo] = playing(args, 30);

    auto& twin = play("bravo", args);
    crowd.runUntil([&] { return !twin.match->session.failure().empty(); });
    EXPECT_THAT(twin.match->session.failure(), HasSubstr("Another connection plays as this client."));

    // The first one plays on in its slot, present throughout.
    const auto until = alpha.match->verifiedTick() + 60;
    crowd.runUntil([&] { return alpha.match->verifiedTick() >= until; });
    EXPECT_THAT(bravo.match->session.failure(), testing::IsEmpty());
    EXPECT_EQ(alpha.match->verified().players[1].absentTicks, 0);
    EXPECT_THAT(bravo.match->session.localPlayers(), ElementsAre(1));
    // One line that the server's attack script reads.
    std::cout << format(
        "Witnessed | a second connection of a playing client | refused: {0} | {1}\n", twin.match->session.failure(),
        bravo.match->verified().players[1].absentTicks == 0 ? "the first played on" : "the first was absent");
}

TEST_F(Witness, AClientThatComesBackWhileItsOldConnectionIsSilentTakesItsSlotAgain) {
    auto args = argsFor(DeterministicGameMode::Multiplayer, 2);
    auto [alpha, bravo] = playing(args, 30);
    // Its process is gone without a word: the relay still holds its connection.
    bravo.match.reset();

    args.initialFrame = alpha.match->verifiedTick();
    args.frameData = alpha.match->session.verifiedFrame()->Serialize();
    auto& back = play("bravo", args);
    crowd.runUntil([&] { return back.match->verifiedTick() >= args.initialFrame + 90; });
    EXPECT_THAT(back.match->session.failure(), testing::IsEmpty());
    EXPECT_THAT(back.match->session.localPlayers(), ElementsAre(1));
    // The relay tells that it came back, so that its report may begin at the frame it came back with.
    crowd.runUntil([&] { return witnessed.get().slots.size() == 2 && witnessed.get().slots[1].rejoinedTick > 1; });
    const WitnessedSlot seen = witnessed.get().slots[1];
    EXPECT_EQ(seen.joinedTick, 1);
    EXPECT_GE(seen.rejoinedTick, args.initialFrame + 1);
}

/// A relay that seats a connection only as the player whose ticket for the room it showed, as the game server's does.
class ProvenSeats : public testing::Test {
protected:
    const std::shared_ptr<const SeatTickets> tickets = std::make_shared<const SeatTickets>(SeatTickets::random());
    Witnessed witnessed;
    RelayServerThread server{{.bind = {"127.0.0.1", 0},
                              .arbiter = {.startDelay = 0.2, .absentAfter = 1},
                              .seatTickets = tickets,
                              .witness = witnessed.hear()}};
    Crowd crowd;

    /// A connection that names `client`, once the relay has answered its join with `ticket`.
    TestPlayer& enter(std::string client, std::string ticket) {
        return crowd.enter(crowd.connect({server.endpoint()}, std::move(client)), "match", {}, std::move(ticket));
    }
    /// One that names `client` with the ticket of `holder`, playing the match of `args`.
    TestPlayer& play(std::string client, const std::string& holder, const lockstep::SessionArgs& args) {
        TestPlayer& player = enter(std::move(client), tickets->issue(seatFor("match", holder)));
        EXPECT_TRUE(player.client.inRoom()) << player.refusal;
        player.play(args);
        return player;
    }
    /// Whom the relay last saw take each slot, and at which tick, once it has told of `slots`.
    std::vector<std::pair<std::string, std::int32_t>> seats(std::size_t slots) {
        crowd.runUntil([&] { return witnessed.get().slots.size() >= slots; });
        std::vector<std::pair<std::string, std::int32_t>> seen;
        for (const WitnessedSlot& slot : witnessed.get().slots) seen.emplace_back(slot.clientId, slot.rejoinedTick);
        return seen;
    }
};

TEST_F(ProvenSeats, AConnectionWithoutATicketOfTheRoomsNeitherOpensNorEntersIt) {
    const std::string alphas = tickets->issue(seatFor("match", "alpha"));
    const std::string forged[] = {
        "",
        tickets->issue(seatFor("another match", "bravo")),
        SeatTickets::random().issue(seatFor("match", "bravo")),
        // Alpha's code under Bravo's name.
        "bravo" + alphas.substr(alphas.find('.')),
        "bravo.not base64",
    };
    for (const std::string& ticket : forged) {
        TestPlayer& outsider = enter("bravo", ticket);
        EXPECT_FALSE(outsider.client.inRoom()) << ticket;
        EXPECT_EQ(outsider.refusal, seatRefusal) << ticket;
    }
    // The first of the room that its player opens.
    TestPlayer& alpha = enter("alpha", alphas);
    ASSERT_TRUE(alpha.client.inRoom());
    EXPECT_EQ(alpha.actor(), 1);
}

TEST_F(ProvenSeats, AnOpponentWhoNamesAPlayerBeforeItComesGetsNoSeatAndThePlayerPlays) {
    auto args = argsFor(DeterministicGameMode::Multiplayer, 2);
    TestPlayer& alpha = play("alpha", "alpha", args);
    // Alpha again, on a connection of its own with its own ticket, naming Bravo before Bravo is there: its seat is
    // held, and the room has no place for a second connection of one seat.
    TestPlayer& impostor = enter("bravo", tickets->issue(seatFor("match", "alpha")));
    EXPECT_FALSE(impostor.client.inRoom());
    EXPECT_EQ(impostor.refusal, seatHeldRefusal);

    TestPlayer& bravo = play("bravo", "bravo", args);
    crowd.runUntil([&] { return bravo.match->verifiedTick() >= 60; });
    EXPECT_THAT(bravo.match->session.failure(), testing::IsEmpty());
    EXPECT_THAT(bravo.match->session.localPlayers(), ElementsAre(1));
    EXPECT_EQ(alpha.match->verified().players[1].absentTicks, 0) << "Bravo played from the start";
    EXPECT_THAT(seats(2), ElementsAre(std::pair(std::string("alpha"), 1), std::pair(std::string("bravo"), 1)));
}

TEST_F(ProvenSeats, AnOpponentGetsNoSeatWhoseHolderIsSilentWhileThePlayerOnANewConnectionGetsItBack) {
    auto args = argsFor(DeterministicGameMode::Multiplayer, 2);
    TestPlayer& alpha = play("alpha", "alpha", args);
    TestPlayer& bravo = play("bravo", "bravo", args);
    crowd.runUntil([&] { return bravo.match->verifiedTick() >= 30; });
    // As a phone app sent to the background: its connection is there, its match silent.
    bravo.match.reset();
    crowd.runUntil([&] { return alpha.match->verified().players[1].absentTicks > 0; });

    args.initialFrame = alpha.match->verifiedTick();
    args.frameData = alpha.match->session.verifiedFrame()->Serialize();
    TestPlayer& impostor = enter("bravo", tickets->issue(seatFor("match", "alpha")));
    EXPECT_EQ(impostor.refusal, seatHeldRefusal) << "Alpha plays on";
    EXPECT_THAT(seats(2)[1], testing::Pair("bravo", 1)) << "nobody took Bravo's slot again";

    TestPlayer& back = play("bravo", "bravo", args);
    crowd.runUntil([&] { return back.match->verifiedTick() >= args.initialFrame + 90; });
    EXPECT_THAT(back.match->session.failure(), testing::IsEmpty());
    EXPECT_THAT(back.match->session.localPlayers(), ElementsAre(1));
    crowd.runUntil([&] { return seats(2)[1].second > 1; });
    EXPECT_THAT(seats(2)[1], testing::Pair("bravo", testing::Ge(args.initialFrame + 1)));
}

TEST_F(ProvenSeats, APlayerGetsNoSecondRoomOfItsMatchsNameUnderAnotherVersion) {
    // A room of the same name beside the match's would leave the record unable to tell where it was played, so that a
    // player about to lose could void the match.
    TestPlayer& alpha = enter("alpha", tickets->issue(seatFor("match", "alpha")));
    ASSERT_TRUE(alpha.client.inRoom()) << alpha.refusal;
    // A ticket of that version, as no server gives it, to show that the relay itself refuses the room.
    TestPlayer& beside = crowd.enter(crowd.connect({server.endpoint()}, "alpha", "2.0"), "match", {},
                                     tickets->issue(seatFor("match", "alpha", 2, "2.0")));
    EXPECT_FALSE(beside.client.inRoom());
    EXPECT_EQ(beside.refusal, roomElsewhereRefusal);
}

TEST(ProvenSeatsOfARelayOfItsOwn, AreThoseOfTheTicketsOfTheServerThatSharesItsWitnessSecret) {
    const std::string secret = "the relay's and its server's own";
    // Its witness is away; the relay checks the tickets all the same, and seats no player of a ticket of its server
    // until it has heard the server's clock, which holds the tickets' windows.
    RelayProcess relay(0, {"--witness", "127.0.0.1:9"}, {format("{0}={1}", witness_channel::secretVariable, secret)});
    Crowd crowd;
    const auto enter = [&](const std::string& client, const SeatTickets& signer) -> TestPlayer& {
        return crowd.enter(crowd.connect({relay.endpoint()}, client), "match", {},
                           signer.issue(seatFor("match", client)));
    };
    TestPlayer& outsider = enter("bravo", SeatTickets("another server's secret"));
    EXPECT_EQ(outsider.refusal, seatRefusal) << relay.log();
    TestPlayer& alpha = enter("alpha", SeatTickets(secret));
    EXPECT_FALSE(alpha.client.inRoom());
    EXPECT_EQ(alpha.refusal, serverClockRefusal) << relay.log();
}

} // namespace
} // namespace corvex::test
