#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include <gmock/gmock.h>

#include "platform/lockstep/session/replay/input_provider.h"
#include "platform/relay/support/fault_proxy.h"
#include "platform/relay/support/relay_process.h"
#include "platform/relay/support/test_player.h"

// Each test starts the relay program and a process of this test program for each player, through a fault proxy.

namespace corvex::test {
namespace {

using lockstep::LinkConditions;
using testing::HasSubstr;

constexpr const char* relayVariable = "STRAVELLE_PEER_RELAY";
constexpr const char* playersVariable = "STRAVELLE_PEER_PLAYERS";
constexpr const char* ticksVariable = "STRAVELLE_PEER_TICKS";
constexpr const char* timeoutVariable = "STRAVELLE_PEER_TIMEOUT_MS";
constexpr const char* outVariable = "STRAVELLE_PEER_OUT";
constexpr const char* clockRateVariable = "STRAVELLE_PEER_CLOCK_RATE";

/// What a peer process reports in its file.
struct Outcome {
    bool finished = false;
    /// Finished: the checksum of the last tick, and the most ticks for which one slot was marked absent, in all and
    /// after it had first been present, and the longest run of them after it had first been present.
    std::uint64_t checksum = 0;
    int mostAbsentTicks = 0;
    int mostAbsentTicksOnceThere = 0;
    int pingMs = 0;
    int longestAbsenceOnceThere = 0;
    /// Not finished: when the session failed, in real seconds, and why.
    double failedAt = 0;
    std::string failure;
    std::string report;

    static Outcome read(const std::string& text) {
        std::istringstream in(text);
        std::string kind;
        Outcome outcome;
        outcome.report = text;
        in >> kind;
        outcome.finished = kind == "finished";
        if (outcome.finished) {
            in >> outcome.checksum >> outcome.mostAbsentTicks >> outcome.mostAbsentTicksOnceThere >> outcome.pingMs >>
                outcome.longestAbsenceOnceThere;
        } else {
            in >> outcome.failedAt;
            std::getline(in, outcome.failure);
        }
        if (kind.empty()) outcome.failure = "no report";
        return outcome;
    }
};

int setting(const char* name) { return std::atoi(std::getenv(name)); }

/// Run only as a child of the tests below: plays one slot of the test game until the last tick, or until its
/// session fails, and reports.
TEST(PeerProcess, PlaysOneSlot) {
    const char* relay = std::getenv(relayVariable);
    if (!relay) GTEST_SKIP() << "started by the PeerProcesses tests";
    const int players = setting(playersVariable);
    const int lastTick = setting(ticksVariable);
    std::ofstream out(std::getenv(outVariable));

    // Three tries, as the game makes: on a harsh line a handshake can fail.
    Crowd crowd;
    const ClientSettings settings{
        .nameServer = Endpoint::parse(relay).get(), .appId = "peers", .timeoutMs = setting(timeoutVariable)};
    for (int tries = 0; tries < 3 && (crowd.players.empty() || crowd.players.back().lastNews() != "lobby"); ++tries)
        crowd.connect(settings, std::to_string(getpid()));
    auto& player = crowd.players.back();
    ASSERT_EQ(player.lastNews(), "lobby");
    crowd.enter(player, "match", {.maxPlayers = static_cast<std::uint8_t>(players)});
    ASSERT_TRUE(player.client.inRoom());
    if (const char* rate = std::getenv(clockRateVariable)) player.clockRate = std::atof(rate);
    player.play(lockstep::test::argsFor(lockstep::DeterministicGameMode::Multiplayer, players));
    // The relay notes a join before the answer crosses the line, which on a lossy one can take seconds.
    std::ofstream(format("{0}.playing", std::getenv(outVariable)));

    const auto& session = player.match->session;
    const double deadline = lockstep::realSeconds() + 120;
    while (player.match->verifiedTick() < lastTick && session.failure().empty() && lockstep::realSeconds() < deadline) {
        player.update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!session.failure().empty()) {
        out << "failed " << std::fixed << lockstep::realSeconds() << ' ' << session.failure() << '\n';
        return;
    }
    ASSERT_GE(player.match->verifiedTick(), lastTick);
    // Absent ticks of each slot, those after it was first present, and the longest run of those.
    std::vector<int> absent(players), absentLater(players), run(players), longestRun(players);
    std::vector<bool> seen(players);
    for (int tick = 1; tick <= lastTick; ++tick) {
        for (int slot = 0; slot < players; ++slot) {
            const auto& input = session.recordedInputs()->find(tick)->inputs[slot];
            const bool away = hasFlag(input.flags, lockstep::InputFlags::PlayerNotPresent);
            absent[slot] += away;
            absentLater[slot] += away && seen[slot];
            run[slot] = away && seen[slot] ? run[slot] + 1 : 0;
            longestRun[slot] = std::max(longestRun[slot], run[slot]);
            seen[slot] = seen[slot] || !away;
        }
    }
    out << "finished " << session.recordedChecksums().at(lastTick) << ' ' << std::ranges::max(absent) << ' '
        << std::ranges::max(absentLater) << ' ' << session.stats().ping << ' ' << std::ranges::max(longestRun)
        << " absent ticks by slot:";
    for (const int ticks : absent) out << ' ' << ticks;
    out << '\n';
}

/// The relay, a fault proxy and a peer process for each player.
struct PeerProcesses : testing::Test {
    RelayProcess relay;
    std::string folder = std::filesystem::temp_directory_path() / format("relay-peers-{0}", getpid());
    std::vector<pid_t> peers;
    /// By peer; the others' clocks run at the real rate.
    std::map<int, double> clockRates;

    void TearDown() override { std::filesystem::remove_all(folder); }

    void start(FaultProxy& proxy, int players, int lastTick, int timeoutMs = ClientSettings{}.timeoutMs) {
        std::filesystem::create_directories(folder);
        for (int index = 0; index < players; ++index) {
            const auto output = format("{0}/{1}.log", folder, index);
            const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            std::vector<std::string> environment{
                format("{0}={1}", relayVariable, proxy.endpoint(index)), format("{0}={1}", playersVariable, players),
                format("{0}={1}", ticksVariable, lastTick), format("{0}={1}", timeoutVariable, timeoutMs),
                format("{0}={1}/{2}", outVariable, folder, index)};
            if (const auto rate = clockRates.find(index); rate != clockRates.end())
                environment.push_back(format("{0}={1}", clockRateVariable, rate->second));
            peers.push_back(support::startProcess({support::thisProgram(), "--gtest_filter=PeerProcess.PlaysOneSlot"},
                                                  environment, fd));
            close(fd);
        }
    }

    /// Whether every peer came to hear that it is in the room and began its match; the limit only guards against a
    /// hang.
    bool allPlay() const {
        return support::eventually(
            [this] {
                for (std::size_t index = 0; index < peers.size(); ++index) {
                    if (!std::filesystem::exists(format("{0}/{1}.playing", folder, index))) return false;
                }
                return true;
            },
            std::chrono::minutes(1), std::chrono::milliseconds(10));
    }

    /// Once every peer has ended.
    std::vector<Outcome> outcomes() {
        std::vector<Outcome> all;
        for (std::size_t index = 0; index < peers.size(); ++index) {
            const int code = support::waitForProcess(peers[index], 180);
            all.push_back(Outcome::read(support::fileContents(format("{0}/{1}", folder, index))));
            if (code != 0 || (!all.back().finished && all.back().failure == "no report"))
                ADD_FAILURE() << "peer " << index << " ended with " << code << ":\n"
                              << support::fileContents(format("{0}/{1}.log", folder, index));
        }
        return all;
    }

    /// All finished on the same checksum, with no slot absent for more than `mostAbsentTicks`, or, where
    /// `lateJoinsAllowed`, more than that after it was first present.
    static void expectAgreement(const std::vector<Outcome>& outcomes, int mostAbsentTicks,
                                bool lateJoinsAllowed = false) {
        for (std::size_t index = 0; index < outcomes.size(); ++index) {
            const auto& outcome = outcomes[index];
            ASSERT_TRUE(outcome.finished) << "peer " << index << ": " << outcome.failure;
            EXPECT_EQ(outcome.checksum, outcomes[0].checksum) << "peer " << index;
            EXPECT_LE(lateJoinsAllowed ? outcome.mostAbsentTicksOnceThere : outcome.mostAbsentTicks, mostAbsentTicks)
                << "peer " << index << ": " << outcome.report;
        }
    }
};

constexpr LinkConditions lossyLine{
    .delaySeconds = 0.15, .jitterSeconds = 0.03, .loss = 0.1, .duplication = 0.01, .reordering = 0.05};
constexpr LinkConditions harshLine{
    .delaySeconds = 0.3, .jitterSeconds = 0.05, .loss = 0.25, .duplication = 0.01, .reordering = 0.05};
constexpr LinkConditions cutLine{.loss = 1};
/// Twenty seconds at the usual rate.
constexpr int matchTicks = 600;

/// One line for the soak script: how the peers of one match ended, and what the relay cost.
void printFigures(const char* line, const std::vector<Outcome>& all, double relayCore, double peerKBps) {
    int finished = 0;
    int mostAbsent = 0;
    std::set<std::uint64_t> checksums;
    for (const auto& outcome : all) {
        if (!outcome.finished) continue;
        ++finished;
        mostAbsent = std::max(mostAbsent, outcome.mostAbsentTicks);
        checksums.insert(outcome.checksum);
    }
    // The slots of the match as the first finished peer recorded them, every slot of every tick.
    const auto first = std::ranges::find_if(all, &Outcome::finished);
    if (first != all.end()) {
        const auto& report = first->report;
        std::istringstream bySlot(report.substr(report.find("by slot:") + 8));
        int absentTicks = 0;
        int slots = 0;
        for (int ticks = 0; bySlot >> ticks; ++slots) absentTicks += ticks;
        std::cout << format("Slots present on the {0} line: {1:F2} % of {2} slots' ticks.\n", line,
                            100.0 - 100.0 * absentTicks / (slots * matchTicks), slots);
    }
    std::cout << format(
        "Match on the {0} line: {1} of {2} peers finished, {3} checksum(s), a slot absent {4:F2} s at "
        "most; the relay used {5:F2} % of a core, {6:F2} KB/s a peer both ways.\n",
        line, finished, all.size(), checksums.size(), mostAbsent / 30.0, relayCore, peerKBps);
}

/// Plays a match of eight on `conditions` and prints its figures.
std::vector<Outcome> playEight(PeerProcesses& test, const LinkConditions& conditions, const char* line) {
    FaultProxy proxy(test.relay.endpoint(), 8, conditions);
    const double began = lockstep::realSeconds();
    const double cpuBefore = test.relay.cpuSeconds();
    test.start(proxy, 8, matchTicks);
    auto all = test.outcomes();
    const double seconds = lockstep::realSeconds() - began;
    printFigures(line, all, 100 * (test.relay.cpuSeconds() - cpuBefore) / seconds,
                 static_cast<double>(proxy.totalBytes()) / 8 / seconds / 1024);
    return all;
}

TEST_F(PeerProcesses, EightOnALossyLineFinishConnectedAndAgree) {
    const auto all = playEight(*this, lossyLine, "lossy");
    std::cout << format("The relay used {0:F1} MB at most.\n", relay.peakMemoryKb() / 1024.0);
    // Nobody was ever marked absent, and the ping is near the median round trip of 300 ms, above the quickest of 240
    // ms.
    expectAgreement(all, 0);
    for (const auto& outcome : all) EXPECT_GE(outcome.pingMs, 280) << outcome.report;
    EXPECT_EQ(relay.count("rooms_opened"), 1);
    EXPECT_EQ(relay.count("joins"), 8);
    EXPECT_EQ(relay.count("dropped"), 0) << relay.log();
}

/// A quarter of the datagrams lost, and some seconds of silence in a row now and then, and one peer's clock 10 % slow:
/// nobody is lost before the start, and nobody is absent for more than two seconds of the match. Run by the soak
/// script and by CI on its own.
TEST_F(PeerProcesses, DISABLED_EightOnAHarshLineFinishConnectedAndAgree) {
    clockRates[7] = 0.9;
    const auto all = playEight(*this, harshLine, "harsh");
    expectAgreement(all, 2 * 30);
    EXPECT_EQ(relay.count("rooms_opened"), 1);
    EXPECT_EQ(relay.count("joins"), 8) << relay.log();
    EXPECT_EQ(relay.count("never_greeted"), 0) << relay.log();
}

/// How the relay goes in the middle of a match, and over which line.
struct RelayEnd {
    bool restarted = false;
    bool harsh = false;
};

struct LostRelay : PeerProcesses, testing::WithParamInterface<RelayEnd> {};

/// Killed on a host that stays up, whose refusals reach the peers; or killed and started again at once on its port,
/// with the refusals stopped on the way, so that only the new relay, which knows none of them, can tell them. Either
/// way every peer's session ends with that cause: the peers' silence limit is beyond the test's length, so that only
/// the answer can end it. How soon it does is the soak script's figure.
TEST_P(LostRelay, EndsEverySessionWithItsCause) {
    const auto [restarted, harsh] = GetParam();
    const auto& line = harsh ? harshLine : lossyLine;
    FaultProxy proxy(relay.endpoint(), 8, line);
    proxy.setPassRefusals(!restarted);
    start(proxy, 8, 100'000, 3'600'000);
    ASSERT_TRUE(relay.waitForCount("joins", 8));
    ASSERT_TRUE(allPlay());
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double lostAt = lockstep::realSeconds();
    if (restarted)
        relay.restart();
    else
        relay.kill();

    double latest = 0;
    for (const auto& outcome : outcomes()) {
        ASSERT_FALSE(outcome.finished);
        EXPECT_THAT(outcome.failure, HasSubstr(format("The connection to the relay was lost: {0}",
                                                      restarted ? "UnknownConnection" : "Refused")));
        latest = std::max(latest, outcome.failedAt - lostAt);
    }
    std::cout << format("The relay was {0} on the {1} line: every session had ended {2:F2} s later.\n",
                        restarted ? "restarted" : "killed", harsh ? "harsh" : "lossy", latest);
    // Nobody came back to the new relay, which heard them knock but let none in.
    if (restarted) {
        EXPECT_EQ(relay.count("joins"), 0) << relay.log();
    }
}

std::string relayEndName(const testing::TestParamInfo<RelayEnd>& info) {
    return info.param.restarted ? "Restarted" : "Killed";
}

INSTANTIATE_TEST_SUITE_P(PeerProcesses, LostRelay, testing::Values(RelayEnd{false, false}, RelayEnd{true, false}),
                         relayEndName);
/// For the soak script.
INSTANTIATE_TEST_SUITE_P(DISABLED_OnAHarshLine, LostRelay, testing::Values(RelayEnd{false, true}, RelayEnd{true, true}),
                         relayEndName);

/// Every line cut for the seconds given, as a train in a tunnel cuts a phone's: within the silence limits of the
/// peers and the relay the match holds; past them it ends as lost to the silence, after the cut. The peers of an
/// outage that ends the match have a limit of half of it, so that a loaded machine's late peer still meets the silence
/// before the line is back.
struct LineOutage : PeerProcesses, testing::WithParamInterface<int> {};

TEST_P(LineOutage, HoldsTheMatchWithinTheSilenceLimitAndEndsItAfter) {
    const int seconds = GetParam();
    const bool held = seconds < ClientSettings{}.timeoutMs / 1000.0;
    FaultProxy proxy(relay.endpoint(), 4, lossyLine);
    start(proxy, 4, held ? matchTicks : 100'000, held ? ClientSettings{}.timeoutMs : seconds * 1000 / 2);
    ASSERT_TRUE(relay.waitForCount("joins", 4));
    ASSERT_TRUE(allPlay());
    std::this_thread::sleep_for(std::chrono::seconds(4));
    proxy.setConditions(cutLine, cutLine);
    const double cutAt = lockstep::realSeconds();
    const double stalledBefore = proxy.stalledSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    proxy.setConditions(lossyLine, lossyLine);

    const auto all = outcomes();
    if (held) {
        // Through the first two seconds of the outage nobody counts as absent yet; then the match waits. Without the
        // wait, every slot would be absent for the rest of the outage. A second that the proxy stood still since the
        // cut, which held every line as an outage does, may add its second.
        const double stalled = proxy.stalledSeconds() - stalledBefore;
        std::cout << format("The proxy stood still {0:F2} s since the cut.\n", stalled);
        expectAgreement(all, 30 + int(std::ceil(stalled * 30)));
        EXPECT_EQ(relay.count("dropped"), 0) << relay.log();
        return;
    }
    double latest = 0;
    for (const auto& outcome : all) {
        ASSERT_FALSE(outcome.finished);
        EXPECT_THAT(outcome.failure, HasSubstr("The connection to the relay was lost: Timeout"));
        EXPECT_GT(outcome.failedAt, cutAt);
        latest = std::max(latest, outcome.failedAt - cutAt);
    }
    std::cout << format("A line cut for {0} s: every session had ended {1:F2} s into it, its limit {2:F2} s.\n",
                        seconds, latest, seconds / 2.0);
}

/// A device whose clock runs slow sends every input late unless its session learns the rate of its clock.
struct SlowClock : PeerProcesses, testing::WithParamInterface<double> {};

TEST_P(SlowClock, KeepsThePeerPresentThroughTheMatch) {
    FaultProxy proxy(relay.endpoint(), 4, lossyLine);
    clockRates[3] = GetParam();
    start(proxy, 4, matchTicks);
    const auto all = outcomes();
    std::cout << format("With one peer's clock {0:F0} % slow, a slot was absent {1} of {2} ticks at most.\n",
                        100 * (1 - GetParam()), all[0].mostAbsentTicks, matchTicks);
    // Present for at least 95 % of the match.
    expectAgreement(all, matchTicks / 20);
}

INSTANTIATE_TEST_SUITE_P(PeerProcesses, SlowClock, testing::Values(0.9, 0.8),
                         [](const testing::TestParamInfo<double>& info) {
                             return format("At{0}PercentSlow", std::lround(100 * (1 - info.param)));
                         });

/// A process that was stopped, as a phone's app is in the background, has its whole pause to make up at once.
struct HeldPeer : PeerProcesses, testing::WithParamInterface<int> {};

TEST_P(HeldPeer, IsPresentAgainWithinASecondOfResuming) {
    const int seconds = GetParam();
    FaultProxy proxy(relay.endpoint(), 4, lossyLine);
    start(proxy, 4, matchTicks);
    ASSERT_TRUE(relay.waitForCount("joins", 4));
    ASSERT_TRUE(allPlay());
    std::this_thread::sleep_for(std::chrono::seconds(4));
    const double heldAt = lockstep::realSeconds();
    ::kill(peers[3], SIGSTOP);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    ::kill(peers[3], SIGCONT);
    // As long as it was held, which a stall of this process makes longer than asked.
    const double held = lockstep::realSeconds() - heldAt;
    const double stalledBefore = proxy.stalledSeconds();

    // Its slot turns absent two seconds into the pause and must be back a second after it, or as much later as the
    // proxy stood still since, holding its inputs on the way.
    const auto all = outcomes();
    const double stalled = proxy.stalledSeconds() - stalledBefore;
    std::cout << format(
        "Held {0:F2} s, a slot was absent {1:F2} s in a row at most; the proxy stood still {2:F2} s "
        "since.\n",
        held, all[0].longestAbsenceOnceThere / 30.0, stalled);
    for (const auto& outcome : all) {
        ASSERT_TRUE(outcome.finished) << outcome.failure;
        EXPECT_EQ(outcome.checksum, all[0].checksum);
        EXPECT_LE(outcome.longestAbsenceOnceThere, (held - 2 + 1 + stalled) * 30) << outcome.report;
    }
}

INSTANTIATE_TEST_SUITE_P(PeerProcesses, HeldPeer, testing::Values(3, 8),
                         [](const testing::TestParamInfo<int>& info) { return format("For{0}Seconds", info.param); });

INSTANTIATE_TEST_SUITE_P(PeerProcesses, LineOutage, testing::Values(3, 8, 12),
                         [](const testing::TestParamInfo<int>& info) { return format("Of{0}Seconds", info.param); });

} // namespace
} // namespace corvex::test
