#include <chrono>
#include <csignal>
#include <iostream>

#include <gtest/gtest.h>

#include "core/text/format.h"
#include "platform/lockstep/session/online/real_time.h"
#include "platform/lockstep/session/session_config.h"
#include "platform/relay/support/relay_process.h"
#include "server/support/played_stage.h"
#include "server/support/relayed_match.h"
#include "server/support/server_fixture.h"
#include "server/support/server_process.h"
#include "server/support/witness_connection.h"
#include "wall_clock/wall_clock_step.h"

namespace server::testing {
namespace {

using namespace std::chrono_literals;

const std::string secretSetting = format("{0}={1}", corvex::witness_channel::secretVariable, secret);

/// A `stravelle-server` whose wall clock alone steps, as a time service or `date -s` steps it, with matches of
/// `frames` at 60 a second.
struct SteppedServer {
    DataDir data;
    support::ChildWallClock clock;
    const std::vector<std::string> arguments, environment;
    std::unique_ptr<ServerProcess> process;

    explicit SteppedServer(int frames, ServerPorts ports = {.relay = -1, .witness = 0})
        : arguments{"--match-frames", std::to_string(frames)}, environment([this] {
              std::vector<std::string> entries = clock.environment();
              entries.push_back(secretSetting);
              return entries;
          }()) {
        process = std::make_unique<ServerProcess>(data.path(), ports, arguments, environment);
    }
    /// Stopped as an operator stops it, and started again on its data folder and witness port, its clock as stepped.
    void restart() {
        const ServerPorts again{.relay = -1, .witness = process->ports.witness};
        EXPECT_EQ(process->stop(), 0);
        process.reset();
        process = std::make_unique<ServerProcess>(data.path(), again, arguments, environment);
    }
};

/// What one matched pair played.
struct PlayedPair {
    JsonNode alphaMatched, bravoMatched;
    RecordedMatch ofAlpha, ofBravo;
};

/// Two players of the server, matched by it for a relay in a process of its own that witnesses their matches.
struct PairApart {
    SteppedServer server{600};
    corvex::test::RelayProcess relay{
        0,
        {"--quiet", "--name", "eu", "--witness", format("127.0.0.1:{0}", server.process->ports.witness)},
        {secretSetting}};
    ProcessPlayer alpha{*server.process}, bravo{*server.process};

    /// Both are matched and play their match on the relay to its end, `during` done `after` seconds into it; the
    /// relay seating both is part of it.
    PlayedPair play(const std::function<void()>& during = {}, double after = 3) {
        EXPECT_TRUE(relay.waitForCount("server_clock", 1)) << relay.log();
        alpha.queue("payload");
        bravo.queue("payload");
        PlayedPair played{alpha.matched(), bravo.matched(), {}, {}};
        RelayedPlayer first({alpha.game.userId, played.alphaMatched}, relay.endpoint(), 1),
            second({bravo.game.userId, played.bravoMatched}, relay.endpoint(), 7);
        first.play();
        second.play();
        const double began = lockstep::realSeconds();
        bool done = !during;
        updateUntil({&first, &second}, [&] {
            if (!done && lockstep::realSeconds() - began >= after) {
                during();
                done = true;
            }
            return (first.ended() && second.ended()) || !first.inRoom() || !second.inRoom();
        });
        EXPECT_TRUE(first.inRoom() && second.inRoom()) << "a player lost its room:\n" << relay.log();
        EXPECT_TRUE(done) << "the match ended before the step";
        played.ofAlpha = first.recording();
        played.ofBravo = second.recording();
        first.leave();
        second.leave();
        return played;
    }
    static Reply report(ProcessPlayer& player, const JsonNode& matched, const RecordedMatch& played) {
        return reportOnceWitnessed(player.game, matched, played);
    }
};

/// The server's wall clock steps back mid-match by the parameter's seconds, the relay's and the players' as they
/// were: neither the too-early check nor the ticket of the next match may read the step.
class ServerClockStepBack : public ::testing::TestWithParam<int> {};

TEST_P(ServerClockStepBack, LeavesBothPlayersCreditedAndSeatedForTheirNextMatch) {
    std::signal(SIGPIPE, SIG_IGN);
    const std::chrono::seconds step(GetParam());
    PairApart pair;
    const PlayedPair first = pair.play([&] { pair.server.clock.step(step); });
    const Reply alphas = PairApart::report(pair.alpha, first.alphaMatched, first.ofAlpha);
    EXPECT_EQ(alphas.status, 200) << alphas.body;
    const Reply bravos = PairApart::report(pair.bravo, first.bravoMatched, first.ofBravo);
    EXPECT_EQ(bravos.status, 200) << bravos.body;

    // Matched again at once, on the stepped clock: seated by the relay, played and credited.
    const PlayedPair next = pair.play();
    const Reply alphaNext = PairApart::report(pair.alpha, next.alphaMatched, next.ofAlpha);
    EXPECT_EQ(alphaNext.status, 200) << "the next match: " << alphaNext.body;
    const Reply bravoNext = PairApart::report(pair.bravo, next.bravoMatched, next.ofBravo);
    EXPECT_EQ(bravoNext.status, 200) << "the next match: " << bravoNext.body;
    std::cout << format("Server's wall clock stepped {0} s mid-match: {1} {2}, the next match {3} {4}\n", step.count(),
                        alphas.status, bravos.status, alphaNext.status, bravoNext.status);
}

INSTANTIATE_TEST_SUITE_P(ServerClockSteps, ServerClockStepBack, ::testing::Values(-5, -30, -600),
                         [](const ::testing::TestParamInfo<int>& info) { return format("By{0}Seconds", -info.param); });

/// The server's wall clock steps back mid-match, and the server is stopped and started again before the reports come:
/// the new run reads on from what the old one kept of the match's start on the machine's steady clock.
TEST(ServerClockSteps,
     BothPlayersAreCreditedThoughTheServersWallClockSteppedBackAndTheServerRestartedBeforeTheReports) {
    std::signal(SIGPIPE, SIG_IGN);
    PairApart pair;
    const PlayedPair played = pair.play([&] { pair.server.clock.step(-30s); });
    pair.server.restart();
    pair.alpha.reconnect(*pair.server.process);
    pair.bravo.reconnect(*pair.server.process);
    const Reply alphas = PairApart::report(pair.alpha, played.alphaMatched, played.ofAlpha);
    EXPECT_EQ(alphas.status, 200) << alphas.body;
    const Reply bravos = PairApart::report(pair.bravo, played.bravoMatched, played.ofBravo);
    EXPECT_EQ(bravos.status, 200) << bravos.body;
}

/// A report sent at once of a stage launched just before, which could not have been played by then, while the
/// server's wall clock stepped forward past the match's end: refused, as it is on the server's steady reckoning.
TEST(ServerClockSteps, AReportThatComesBeforeItsMatchCouldHaveEndedIsRefusedThoughTheWallClockSteppedPastItsEnd) {
    std::signal(SIGPIPE, SIG_IGN);
    // Half a minute a stage at most: the report comes long before its end, however slow the machine.
    constexpr int frames = 1800;
    const std::int32_t rate = lockstep::DeterministicSessionConfig{}.simulationRate;
    for (const std::chrono::seconds step : {60s, 600s}) {
        SteppedServer server(frames, {.relay = -1});
        GameClient client("localhost", server.process->ports.game, server.process->caFile);
        (void)client.login();
        const Reply launched = client.action("launch-campaign", {{"stage", 0u}});
        ASSERT_EQ(launched.status, 200) << launched.body;
        const RecordedMatch played = recordMatch(client.userId, launched.json());
        ASSERT_GE(played.ticks.back().tick, 10 * rate) << "a stage of less than ten seconds";
        server.clock.step(step);
        const Reply early = client.action("match-finished", played.report(launched.json()));
        EXPECT_EQ(early.body, R"({"error":"too-early"})") << "the wall clock stepped " << step.count() << " s";
    }
}

} // namespace
} // namespace server::testing
