#include <chrono>
#include <functional>
#include <thread>

#include <gmock/gmock.h>

#include "platform/lockstep/session/online/checksum_referee.h"
#include "platform/lockstep/session/online/memory_network.h"
#include "platform/lockstep/session/replay/input_provider.h"
#include "platform/lockstep/support/mutation.h"
#include "platform/lockstep/support/test_game.h"
#include "support/log_capture.h"

namespace lockstep::test {
namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::IsEmpty;

constexpr LinkConditions goodLine{.delaySeconds = 0.03};
constexpr LinkConditions badLine{.delaySeconds = 0.075, .jitterSeconds = 0.03, .loss = 0.1, .duplication = 0.05};
constexpr LinkConditions deadLine{.loss = 1};

/// Lets a test see and replace what passes between a session and its connection.
struct Tap : ICommunicator {
    MemoryNetwork::Peer& peer;
    std::function<void(ByteView)> onSend;
    std::function<void(Bytes&)> onReceive;
    /// How fast this client's clock runs against the arbiter's.
    double clockRate = 1;
    /// While set, the client is not updated at all, as a process that is stopped.
    bool held = false;

    explicit Tap(MemoryNetwork::Peer& peer) : peer(peer) {}
    void send(ByteView packet) override {
        peer.send(packet);
        if (onSend) onSend(packet);
    }
    bool receive(Bytes& packet) override {
        if (!peer.receive(packet)) return false;
        if (onReceive) onReceive(packet);
        return true;
    }
    double now() const override { return peer.now() * clockRate; }
};

struct Client : TestClient {
    Tap& tap;

    Client(const SessionArgs& args, std::string id)
        : TestClient(args, std::move(id), 1), tap(static_cast<Tap&>(*args.communicator)) {}
    int slot() const { return session.localPlayers().at(0); }
};

struct Match {
    support::LogCapture log;
    MemoryNetwork network;
    SessionArgs args;
    std::deque<Client> clients;
    double frameSeconds = 1.0 / 60;

    Match(int players, LinkConditions line, ArbiterSettings settings = {})
        : network(7, line, settings), args(argsFor(DeterministicGameMode::Multiplayer, players)) {}

    /// The sessions say goodbye as they end, when whatever a test's tap refers to is gone.
    ~Match() {
        for (auto& client : clients) client.tap.onSend = nullptr;
    }

    Client& join(std::string id, const Client* snapshotOf = nullptr) {
        auto own = args;
        own.communicator = std::make_shared<Tap>(network.connect());
        if (snapshotOf) {
            own.initialFrame = snapshotOf->verifiedTick();
            own.frameData = snapshotOf->session.verifiedFrame()->Serialize();
        }
        return clients.emplace_back(own, std::move(id));
    }

    void run(double seconds) {
        for (double passed = 0; passed < seconds; passed += frameSeconds) {
            network.advance(frameSeconds);
            for (auto& client : clients) {
                if (!client.tap.held) client.session.update(frameSeconds * client.tap.clockRate);
            }
        }
    }

    /// Runs the match a frame at a time until `done`, for at most `longest` seconds of it; whether `done` came.
    bool runUntil(const std::function<bool()>& done, double longest) {
        for (double passed = 0; !done(); passed += frameSeconds) {
            if (passed >= longest) return false;
            run(frameSeconds);
        }
        return true;
    }
};

bool isAbsent(const Client& observer, int slot) {
    return hasFlag(observer.session.verifiedFrame()->inputFlags(slot), InputFlags::PlayerNotPresent);
}

TEST(OnlineSession, EightPeersOnABadLineAgreeForTenThousandTicksAndTheRecordingReplays) {
    Match match(8, badLine);
    match.frameSeconds = 1.0 / 15;
    for (int index = 0; index < 8; ++index) match.join(std::to_string(index));
    auto& first = match.clients[0];
    auto& leaver = match.clients[5];
    match.run(2);
    for (auto& client : match.clients) {
        client.session.sendPlayerData(client.slot(), {1, 2, 3});
        for (int amount = 1; amount <= 20; ++amount) client.session.sendCommand(client.slot(), AddScore(amount));
    }
    match.run(100);
    leaver.session.destroy();
    match.run(30);
    EXPECT_TRUE(isAbsent(first, leaver.slot()));
    auto& returner = match.join("5", &first);
    match.run(204);

    ASSERT_GE(first.verifiedTick(), 10'000);
    EXPECT_TRUE(returner.game.startedFromSnapshot);
    EXPECT_EQ(returner.slot(), leaver.slot());
    EXPECT_FALSE(isAbsent(first, returner.slot()));
    EXPECT_GT(agreedTicks(first, leaver), 2'900);
    EXPECT_GT(agreedTicks(first, returner), 6'000);
    for (const auto& client : match.clients) {
        EXPECT_THAT(client.game.errors, IsEmpty());
        if (&client == &leaver || &client == &returner) continue;
        EXPECT_GE(agreedTicks(first, client), 10'000);
        const auto& player = first.verified().players[client.slot()];
        EXPECT_EQ(player.score, (1 << 21) - 22) << "each command once, in order";
        EXPECT_EQ(player.actor, client.tap.peer.actor());
        EXPECT_EQ(player.absentTicks, 0);
    }

    auto args = argsFor(DeterministicGameMode::Replay, 8);
    args.replayProvider = first.session.recordedInputs();
    TestClient replay(args, "viewer", 8);
    replay.session.update(400.0);
    EXPECT_EQ(replay.session.recordedChecksums(), first.session.recordedChecksums());
    EXPECT_THAT(match.log.warnings(), IsEmpty());
    EXPECT_THAT(match.log.errors(), IsEmpty());
}

/// The ticks that `observer` verified with the input that `slot` polled for them, not a repeated one.
int timelyTicks(const Client& observer, int slot) {
    int timely = 0;
    for (int tick = 1; tick <= observer.verifiedTick(); ++tick) {
        const auto bytes = observer.session.recordedInputs()->find(tick)->inputs[slot].data.bytes();
        timely += (bytes[0] | bytes[1] << 8) == TestGame::walkAt(tick, slot);
    }
    return timely;
}

TEST(OnlineSession, InputsArriveInTimeAndPredictionStaysShallow) {
    Match match(2, badLine);
    auto& a = match.join("a");
    match.join("b");
    match.run(20);

    EXPECT_GT(timelyTicks(a, a.slot()), a.verifiedTick() * 99 / 100);
    EXPECT_NEAR(a.session.stats().ping, 165, 25);
    EXPECT_EQ(a.session.stats().inputOffset, 1);
    EXPECT_NEAR(a.session.predictedFrames(), 6, 3);
    EXPECT_GT(a.game.predictedSteps, 2 * a.game.verifiedSteps);
    EXPECT_EQ(a.session.previousPredictedFrame()->Number(), a.session.predictedFrame()->Number() - 1);
}

TEST(OnlineSession, APlayerAloneIsPredictedExactly) {
    Match match(1, goodLine);
    auto& client = match.join("a");
    match.run(3);
    const auto tick = client.session.predictedFrame()->Number();
    const auto predicted = client.session.predictedFrame()->CalculateChecksum();
    ASSERT_GT(tick, client.verifiedTick());
    match.run(1);
    EXPECT_EQ(client.session.recordedChecksums().at(tick), predicted);
}

TEST(OnlineSession, AClientWithAWrongClockKeepsPaceWithTheArbiter) {
    for (const double speed : {0.95, 1.05}) {
        Match match(1, goodLine);
        auto& client = match.join("a");
        for (int frame = 0; frame < 1200; ++frame) {
            match.network.advance(1.0 / 60);
            client.session.update(speed / 60);
        }
        EXPECT_NEAR(client.session.predictedFrame()->Number() - match.network.arbiter().fixedTick(), 2, 2);
    }
}

/// A clock that runs slow makes the client late with every input, unless it learns the rate of its clock.
TEST(OnlineSession, AClientWhoseClockRunsSlowStaysPresent) {
    constexpr LinkConditions lossyLine{.delaySeconds = 0.15, .jitterSeconds = 0.03, .loss = 0.1, .reordering = 0.05};
    for (const double rate : {0.9, 0.8}) {
        Match match(2, lossyLine);
        auto& a = match.join("a");
        auto& slow = match.join("slow");
        slow.tap.clockRate = rate;
        match.run(20);
        ASSERT_GT(a.verifiedTick(), 550);
        EXPECT_EQ(a.verified().players[slow.slot()].absentTicks, 0) << "clock rate " << rate;
        EXPECT_GT(timelyTicks(a, slow.slot()), a.verifiedTick() * 95 / 100) << "clock rate " << rate;
        EXPECT_GT(agreedTicks(a, slow), 500);
    }
}

/// A round trip of more ticks than prediction may run ahead of the verified frame, as the harsh line's 600 ms are
/// at four times the rate: the picture waits, but the inputs still go out in time, so nobody is ever absent.
TEST(OnlineSession, ARoundTripLongerThanTheRollbackWindowLeavesEveryonePresent) {
    constexpr LinkConditions farLine{.delaySeconds = 0.5, .jitterSeconds = 0.03, .loss = 0.1};
    Match match(2, farLine);
    auto& a = match.join("a");
    auto& b = match.join("b");
    match.run(20);
    ASSERT_GT(a.verifiedTick(), 500);
    for (const auto* client : {&a, &b}) {
        EXPECT_EQ(a.verified().players[client->slot()].absentTicks, 0) << client->slot();
        EXPECT_GT(timelyTicks(a, client->slot()), a.verifiedTick() * 95 / 100) << client->slot();
    }
    EXPECT_GT(agreedTicks(a, b), 500);
    EXPECT_LE(a.session.predictedFrames(), a.session.config().rollbackWindow);
}

/// A process that was stopped has its whole pause to make up at once.
TEST(OnlineSession, AClientHeldForSecondsIsBackSoonAfterItResumes) {
    for (const double seconds : {3.0, 8.0}) {
        Match match(2, badLine);
        auto& a = match.join("a");
        auto& b = match.join("b");
        match.run(3);
        b.tap.held = true;
        match.run(seconds);
        EXPECT_TRUE(isAbsent(a, b.slot()));
        b.tap.held = false;
        double took = 0;
        for (; took < 10 && isAbsent(a, b.slot()); took += match.frameSeconds) match.run(match.frameSeconds);
        EXPECT_LT(took, 1) << "held " << seconds << " s";
    }
}

/// A processor that takes longer for the steps than the match gives them falls behind: it spends its budget on them
/// each update, shows its player the backlog, and stops claiming inputs for a match it has not seen.
TEST(OnlineSession, AClientTooSlowToKeepUpIsToldAndCountsAsAbsentUntilItCatchesUp) {
    Match match(2, goodLine);
    match.frameSeconds = 0.25;
    auto& a = match.join("a");
    auto& slow = match.join("slow");
    match.run(2);
    ASSERT_FALSE(isAbsent(a, slow.slot()));
    slow.game.afterStep = [](TestFrame&) { std::this_thread::sleep_for(std::chrono::milliseconds(8)); };
    // How much of the match the backlog takes to reach the tick from which the match counts it absent, and then to
    // clear, follows what each step really costs on this machine: the match runs on until each has happened, its
    // limit only a guard against a client that never gets there.
    EXPECT_TRUE(match.runUntil([&] { return slow.session.isAbsent(); }, 600));

    EXPECT_GT(slow.session.accumulatedTime(), 1);
    EXPECT_TRUE(slow.session.isAbsent());
    EXPECT_TRUE(isAbsent(a, slow.slot()));
    EXPECT_THAT(match.log.lines(LogSeverity::Info), Contains(HasSubstr("counts this client as absent")));

    slow.game.afterStep = nullptr;
    EXPECT_TRUE(match.runUntil(
        [&] { return !slow.session.isAbsent() && !isAbsent(a, slow.slot()) && slow.session.accumulatedTime() < 0.25; },
        600));
    // Caught up, it keeps up.
    match.run(3);
    EXPECT_LT(slow.session.accumulatedTime(), 0.25);
    EXPECT_FALSE(slow.session.isAbsent());
    EXPECT_FALSE(isAbsent(a, slow.slot()));
    EXPECT_EQ(agreedTicks(a, slow), std::min(a.verifiedTick(), slow.verifiedTick())) << "every tick that both verified";
}

TEST(OnlineSession, ACutOffClientStallsIsMarkedAbsentAndCatchesUp) {
    Match match(2, goodLine);
    auto& a = match.join("a");
    auto& b = match.join("b");
    match.run(2);
    b.tap.peer.setConditions(deadLine);
    match.run(5);

    EXPECT_TRUE(b.session.isStalling());
    EXPECT_EQ(b.session.predictedFrames(), match.args.config.rollbackWindow);
    EXPECT_GT(b.session.accumulatedTime(), 4);
    EXPECT_FALSE(a.session.isStalling());
    EXPECT_TRUE(isAbsent(a, b.slot()));

    b.tap.peer.setConditions(goodLine);
    match.run(2);
    EXPECT_FALSE(b.session.isStalling());
    EXPECT_LT(b.session.accumulatedTime(), 1.0 / 30);
    EXPECT_FALSE(isAbsent(a, b.slot()));
    EXPECT_GT(agreedTicks(a, b), 240);
}

TEST(OnlineSession, WhileEveryoneIsAbsentTheMatchWaitsAndGoesOnWhenTheyReturn) {
    Match match(2, goodLine);
    auto& a = match.join("a");
    auto& b = match.join("b");
    match.run(2);
    a.tap.peer.setConditions(deadLine);
    b.tap.peer.setConditions(deadLine);
    match.run(3);
    const auto waitingAt = match.network.arbiter().fixedTick();
    EXPECT_TRUE(match.network.arbiter().isWaiting());
    match.run(5);
    EXPECT_EQ(match.network.arbiter().fixedTick(), waitingAt);

    a.tap.peer.setConditions(goodLine);
    b.tap.peer.setConditions(goodLine);
    match.run(4);
    EXPECT_FALSE(match.network.arbiter().isWaiting());
    EXPECT_GT(match.network.arbiter().fixedTick(), waitingAt + 60);
    EXPECT_GT(agreedTicks(a, b), waitingAt);
    // Only the time that one of them took to catch up with the other, if any, counts as absence.
    for (const auto* client : {&a, &b}) {
        for (const auto& player : {client->verified().players[0], client->verified().players[1]})
            EXPECT_LT(player.absentTicks, 15);
    }
    EXPECT_FALSE(match.network.arbiter().isAbandoned());
}

TEST(OnlineSession, AMatchThatEveryoneLeftEndsAfterTheLimit) {
    Match match(2, goodLine, {.endWhenAllAbsentFor = 3});
    auto& a = match.join("a");
    auto& b = match.join("b");
    match.run(2);
    b.session.destroy();
    match.run(4);
    EXPECT_FALSE(match.network.arbiter().isWaiting());
    EXPECT_TRUE(isAbsent(a, b.slot()));

    // Who says goodbye is absent at once.
    a.session.destroy();
    match.run(2.5);
    EXPECT_TRUE(match.network.arbiter().isWaiting());
    EXPECT_FALSE(match.network.arbiter().isAbandoned());
    match.run(1);
    EXPECT_TRUE(match.network.arbiter().isAbandoned());
    EXPECT_THAT(match.log.lines(LogSeverity::Info), Contains(HasSubstr("the match is over")));
}

/// A match in which nobody takes a seat, as in a room that clients hold without playing, is over once it has waited
/// for its players as long as the limit; a seat taken within it keeps the match going for as long as it is played.
TEST(OnlineSession, AMatchInWhichNobodyTakesASeatEndsAfterTheLimit) {
    {
        Match match(2, goodLine, {.endWhenUnseatedFor = 3});
        match.run(2.9);
        EXPECT_FALSE(match.network.arbiter().isAbandoned());
        match.run(0.2);
        EXPECT_TRUE(match.network.arbiter().isAbandoned());
        EXPECT_THAT(match.log.lines(LogSeverity::Info), Contains(HasSubstr("Nobody took a seat")));
    }
    {
        Match match(2, goodLine, {.startTimeout = 1, .endWhenUnseatedFor = 3});
        match.run(2.5);
        auto& alone = match.join("alone");
        match.run(10);
        EXPECT_FALSE(match.network.arbiter().isAbandoned());
        EXPECT_GT(alone.verifiedTick(), 200);
    }
}

TEST(OnlineSession, StartsWithoutALatecomerWhoThenCatchesUpFromTheFirstTick) {
    Match match(2, goodLine, {.startTimeout = 1});
    auto& early = match.join("early");
    match.run(0.9);
    EXPECT_EQ(early.game.starts, 0);
    match.run(6);
    EXPECT_TRUE(isAbsent(early, 1));

    auto& late = match.join("late");
    match.run(2);
    EXPECT_FALSE(isAbsent(early, 1));
    EXPECT_GT(agreedTicks(early, late), 200);
}

/// On a harsh line the last of a match's clients may take its seat more than the start's time-out after the first:
/// the match waits while they keep coming, up to its longest wait.
TEST(OnlineSession, TheStartWaitsWhileClientsKeepComingUpToItsLongestWait) {
    constexpr LinkConditions harshLine{.delaySeconds = 0.3, .jitterSeconds = 0.05, .loss = 0.25, .reordering = 0.05};
    {
        Match match(3, harshLine);
        auto& first = match.join("first");
        match.run(7);
        match.join("second");
        match.run(7);
        auto& last = match.join("last");
        match.run(15);
        ASSERT_GT(first.verifiedTick(), 300);
        EXPECT_FALSE(last.game.startedFromSnapshot);
        for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(first.verified().players[slot].absentTicks, 0) << slot;
    }
    {
        Match match(4, goodLine, {.startTimeout = 1, .longestStartWait = 2});
        // Each comes within a second of the one before, so only the longest wait starts the match, at 2 s, with
        // its first tick half a second later; a quiet second would have started it at 2.8 s.
        for (const auto* id : {"a", "b", "c"}) {
            EXPECT_EQ(match.network.arbiter().fixedTick(), 0) << id;
            match.join(id);
            match.run(0.9);
        }
        EXPECT_GT(match.network.arbiter().fixedTick(), 0);
    }
}

/// One packet of ticks a round trip would take about as long as the lateness on such a line.
TEST(OnlineSession, ALatecomerOnASlowLossyLineCatchesUpManyTimesFasterThanTheMatchRuns) {
    constexpr LinkConditions slowLine{.delaySeconds = 0.3, .jitterSeconds = 0.05, .loss = 0.25, .reordering = 0.05};
    Match match(2, slowLine, {.startTimeout = 1});
    auto& early = match.join("early");
    match.run(21);
    ASSERT_TRUE(isAbsent(early, 1));

    auto& late = match.join("late");
    double took = 0;
    for (; took < 20 && isAbsent(early, 1); took += 0.1) match.run(0.1);
    EXPECT_LT(took, 5) << "20 s of the match to catch up";
    match.run(2);
    EXPECT_GT(agreedTicks(early, late), 600);
    EXPECT_THAT(late.game.errors, IsEmpty());
}

TEST(OnlineSession, ADesyncIsReportedOnceToEveryoneWithTheFrame) {
    Match match(3, badLine);
    match.args.config.checksumInterval = 20;
    for (const auto* id : {"a", "b", "c"}) match.join(id);
    match.clients[1].game.afterStep = [](TestFrame& frame) { frame.world.trace += frame.Number() == 50; };
    match.run(8);

    for (const auto& client : match.clients) {
        ASSERT_EQ(client.game.errors.size(), 1u);
        const auto& error = client.game.errors[0];
        EXPECT_EQ(error.tick, 60);
        EXPECT_THAT(error.checksums, Contains(ChecksumError::Entry{static_cast<std::uint8_t>(client.slot()),
                                                                   client.session.recordedChecksums().at(60)}));
        EXPECT_THAT(client.game.ticksHeldAtError, Contains(60));
    }
}

// A diverged client is blamed once and weighs nothing in later ticks; a report for a tick already judged is dropped;
// one that starts over from a snapshot can be blamed again.
TEST(ChecksumReferee, BlamesADivergedClientOnceUntilItStartsOver) {
    ChecksumReferee referee;
    const auto judged = [&](std::int32_t tick, const std::vector<std::uint64_t>& checksums) {
        for (std::size_t client = 0; client < checksums.size(); ++client)
            referee.report(static_cast<std::uint8_t>(client), tick, checksums[client]);
        referee.judgeUpTo(tick);
        return referee.lastError().tick;
    };
    EXPECT_EQ(judged(10, {1, 1, 1}), 0);
    EXPECT_EQ(judged(20, {3, 2, 2}), 20);
    EXPECT_EQ(referee.lastError().checksums, (std::vector<ChecksumError::Entry>{{0, 3}, {1, 2}, {2, 2}}));
    EXPECT_EQ(judged(30, {5, 4, 4}), 20);
    referee.report(1, 30, 7);
    referee.report(2, 30, 8);
    EXPECT_EQ(judged(40, {6, 6, 6}), 20) << "late reports of a judged tick";
    EXPECT_EQ(judged(50, {9, 8}), 20) << "the diverged client's checksum is no majority";
    referee.forgive(0);
    EXPECT_EQ(judged(60, {11, 10, 10}), 60);
}

TEST(OnlineSession, TheArbiterTurnsAwayWhoDoesNotBelong) {
    Match match(1, goodLine, {.historyBytes = 1000});
    auto& player = match.join("player");
    match.run(4);
    auto& extra = match.join("extra");
    auto& impostor = match.join("player", &player);
    const auto rate = match.args.config.simulationRate;
    match.args.config.simulationRate = 60;
    auto& tooFast = match.join("fast");
    match.run(4);

    EXPECT_THAT(extra.session.failure(), HasSubstr("full"));
    EXPECT_THAT(tooFast.session.failure(), HasSubstr("settings differ"));
    // A second connection under the id of a client that plays on, once it has asked as long as a holder takes to
    // fall silent.
    EXPECT_THAT(impostor.session.failure(), HasSubstr("Another connection plays as this client."));
    EXPECT_EQ(impostor.game.starts, 0);
    EXPECT_EQ(player.verified().players[0].absentTicks, 0);

    // Once the player is gone one under its id takes the seat, but from a tick older than those kept.
    player.session.destroy();
    match.args.config.simulationRate = rate;
    auto& behind = match.join("player");
    match.run(1);
    EXPECT_THAT(behind.session.failure(), HasSubstr("too far behind"));
}

TEST(OnlineSession, TheArbiterRefusesInputsFromTheFarFuture) {
    Match match(1, goodLine);
    auto& client = match.join("a");
    Bytes last;
    client.tap.onSend = [&](ByteView packet) { last.assign(packet.begin(), packet.end()); };
    match.run(2);

    auto reader = BitStream::reader(last);
    protocol::Header header;
    protocol::Input input;
    header.Serialize(reader);
    input.Serialize(reader, 1, 3);
    input.firstTick += 1000;
    auto forged = BitStream::writer();
    header.Serialize(forged);
    input.Serialize(forged, 1, 3);

    auto& arbiter = match.network.arbiter();
    EXPECT_TRUE(arbiter.receive(1, last, client.tap.now()));
    EXPECT_FALSE(arbiter.receive(1, forged.written(), client.tap.now()));
    EXPECT_FALSE(arbiter.receive(1, Bytes(protocol::maxPacketSize + 1), client.tap.now()));
    EXPECT_THAT(match.log.warnings(), testing::ElementsAre(HasSubstr("far future"), HasSubstr("too many")));
}

TEST(OnlineSession, MutatedPacketsFromOnePeerCannotTouchTheOthers) {
    Match match(3, goodLine);
    auto& a = match.join("a");
    auto& b = match.join("b");
    auto& vandal = match.join("vandal");
    match.run(1);
    std::mt19937 random(3);
    const auto vandalise = [&](ByteView packet) {
        for (int copy = 0; copy < 4; ++copy) vandal.tap.peer.send(mutated({packet.begin(), packet.end()}, random));
    };
    vandal.tap.onSend = vandalise;
    a.tap.onSend = vandalise;
    for (int second = 0; second < 15; ++second) {
        vandal.session.sendCommand(vandal.slot(), AddScore(second));
        match.run(1);
    }

    EXPECT_GT(match.log.warnings().size(), 50u);
    EXPECT_GT(agreedTicks(a, b), 450);
    for (int tick = 1; tick <= b.verifiedTick(); ++tick) {
        const auto& input = b.session.recordedInputs()->find(tick)->inputs[a.slot()];
        ASSERT_EQ(input.data.bytes()[0] | input.data.bytes()[1] << 8, TestGame::walkAt(tick, a.slot()));
        ASSERT_EQ(input.message, nullptr);
    }
}

TEST(OnlineSession, MutatedPacketsFromTheArbiterCannotCrashAClient) {
    for (std::uint32_t seed = 0; seed < 10; ++seed) {
        Match match(1, goodLine);
        auto& client = match.join("a");
        std::mt19937 random(seed);
        client.tap.onReceive = [&](Bytes& packet) { packet = mutated(packet, random); };
        match.run(4);
        EXPECT_LE(client.session.predictedFrames(), match.args.config.rollbackWindow);
        EXPECT_THAT(match.log.warnings(), Contains(HasSubstr("Refused a packet from the arbiter")));
    }
}

TEST(BackgroundThread, RollsBackOnlineToo) {
    Match match(2, badLine);
    auto& a = match.join("a");
    match.args.config.runInBackgroundThread = true;
    auto& b = match.join("b");
    match.run(5);
    EXPECT_GT(agreedTicks(a, b), 110);
    EXPECT_GT(b.game.predictedSteps, b.game.verifiedSteps);
}

} // namespace
} // namespace lockstep::test
