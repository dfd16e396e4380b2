/*
 * Tests that records of witnessed matches outlast the server that took them. The first test writes
 * and reads them straight through WitnessRecords; the other two run real server processes on a
 * DataDir and start them again on the same directory, so what a new server knows of a match has to
 * come from there or from a relay that is still running. Records reach a server over its witness
 * port, sent either by raw connections that wait for each answer or by a relay on which two
 * players meet.
 */
#include <atomic>
#include <csignal>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "core/text/format.h"
#include "platform/relay/support/relay_process.h"
#include "server/friends/line_client.h"
#include "server/store/witness_records.h"
#include "server/support/relayed_match.h"
#include "server/support/server_fixture.h"
#include "server/support/server_process.h"
#include "server/support/witness_connection.h"
#include "support/eventually.h"

namespace server::testing {
namespace {

using namespace std::chrono_literals;

// The server and the standalone relay are both given this setting, because they must hold the same
// secret for a record to be taken.
const std::string secretSetting = format("{0}={1}", corvex::witness_channel::secretVariable, secret);

/// The records that a server's file holds, by room.
std::map<std::string, corvex::WitnessedMatch> storedIn(const std::filesystem::path& dataDir) {
    Database database(dataDir / "stravelle.sqlite");
    WitnessRecords records(database);
    std::map<std::string, corvex::WitnessedMatch> stored;
    // The map's pair builds its key before its value, so the room is copied before the match that
    // owns it is moved away. Of two records with the same room, emplace would keep the first.
    for (WitnessRecord& record : records.all()) stored.emplace(record.match.room, std::move(record.match));
    return stored;
}

TEST(WitnessStore, KeepsTheRoomsOfANameThatOtherRelaysOpenedBesideItsFirst) {
    DataDir data;
    std::filesystem::create_directories(data.path());
    corvex::WitnessedMatch elsewhere = sample("twice", 40), later = sample("twice", 70);
    // The cast comes before the shift so that it is done in 64 bits: 5 << 32 | 1 is 21474836481.
    // An instance cut to 32 bits on its way through the file would come back as 1 and fail the
    // comparison.
    elsewhere.instance = std::uint64_t(5) << 32 | 1;
    later.instance = std::uint64_t(6) << 32 | 3;
    const WitnessRecord record{sample("twice", 95),
                               false,
                               {"8ac2c6f6-2d3e-4b4f-9d51-1d3a2b7c9e02"},
                               {{elsewhere, {}}, {later, {"8ac2c6f6-2d3e-4b4f-9d51-1d3a2b7c9e03"}}}};
    {
        // This database closes with the block, so the one below reads what was written to the file
        // and not what the first still held in memory.
        Database database(data.path() / "stravelle.sqlite");
        WitnessRecords(database).keep(record);
    }
    Database database(data.path() / "stravelle.sqlite");
    const std::vector<WitnessRecord> all = WitnessRecords(database).all();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], record);
}

/// Relays hand a `stravelle-server` records as fast as it takes them, until it is killed: every record that it
/// acknowledged, or a later one of its room, is in its file when it starts again, twenty kills over.
TEST(WitnessStore, EveryRecordThatAKilledServerAcknowledgedIsInItsFile) {
    // A write to a socket whose server was just killed raises SIGPIPE, which would end the test
    // process. Ignored, it leaves the write to fail, and the sender returns.
    std::signal(SIGPIPE, SIG_IGN);
    DataDir data;
    constexpr int kills = 20;
    // Enough relays that their records share commits.
    constexpr int relays = 4;
    std::mutex mutex;
    // The newest tick of each room's acknowledged record.
    std::map<std::string, std::int32_t> acknowledged;
    // Zero lets the first server choose a port; the later ones are started on the port it
    // reported.
    int witnessPort = 0;
    for (int kill = 0; kill < kills; ++kill) {
        ServerProcess process(data.path(), {.relay = -1, .witness = witnessPort}, {}, {secretSetting});
        witnessPort = process.ports.witness;
        std::atomic<int> taken = 0;
        {
            // Leaving the block joins these threads, so nothing touches the counter or the map of
            // acknowledged records once it is closed. The captures by reference rely on that.
            std::vector<std::jthread> senders;
            for (int relay = 0; relay < relays; ++relay) {
                senders.emplace_back([&, relay] {
                    RawConnection connection(witnessPort);
                    if (!connection.signIn()) return;
                    // Each room is told of twice, the second time further on, as a relay tells of a match under way.
                    for (std::uint64_t number = 1;; ++number) {
                        // Numbers 1 and 2 both give room 1, numbers 3 and 4 room 2. The odd number
                        // sends 30 ticks, the even one 60.
                        const std::string room = format("kill {0}, relay {1}, room {2}", kill, relay, (number + 1) / 2);
                        const corvex::WitnessedMatch record = sample(room, number % 2 == 1 ? 30 : 60);
                        // A relay waits for the answer to one record before it sends the next, so
                        // a kill leaves at most one record per relay whose fate is unknown. That
                        // one is not counted.
                        if (!connection.send(RawConnection::frame(record.encode(), connection.challenge, number)) ||
                            connection.answer() != number)
                            return;
                        {
                            const std::lock_guard lock(mutex);
                            acknowledged[room] = record.lastTick;
                        }
                        ++taken;
                    }
                });
            }
            // The result is kept and checked after the kill. The senders stop when their
            // connection breaks, so an assertion that returned before the kill would wait for ever
            // to join them.
            const bool flowing = support::eventually([&] { return taken >= 100; });
            process.kill9();
            ASSERT_TRUE(flowing) << taken.load() << " records acknowledged";
        }
        ASSERT_GT(taken.load(), 0);
    }

    // Read once, after the last kill, so rooms from the first run must also have survived all the
    // restarts that followed.
    const std::map<std::string, corvex::WitnessedMatch> stored = storedIn(data.path());
    std::size_t lost = 0;
    for (const auto& [room, tick] : acknowledged) {
        const auto found = stored.find(room);
        // A later tick than the acknowledged one is no loss: the server may have stored tick 60
        // and died before its answer arrived. Tick 30 in the file after 60 was acknowledged is a
        // loss.
        if (found == stored.end() || found->second.lastTick < tick) ++lost;
    }
    EXPECT_EQ(lost, 0u);
    std::cout << format("{0} of {1} acknowledged witness records lost in {2} kills\n", lost, acknowledged.size(),
                        kills);
}

/// Two players play a matched match through a real relay, the server's own or one of its own; the first's report is
/// credited, then the server is stopped or killed and started again, and the second's report is credited as well.
TEST(WitnessStore, AReportOfAWitnessedMatchIsCreditedAfterTheServerStopsOrIsKilled) {
    std::signal(SIGPIPE, SIG_IGN);
    const struct {
        bool ownRelay;
        bool killed;
    } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const auto& [ownRelay, killed] : cases) {
        const std::string what = format("{0}, {1}", ownRelay ? "the server's own relay" : "a relay of its own",
                                        killed ? "killed" : "stopped");
        DataDir data;
        // Ten seconds a match.
        const std::vector<std::string> arguments{"--match-frames", "600"};
        // One of the two ports is opened by giving 0 and the other is set to -1, so a match can be
        // witnessed by one route alone in each case.
        auto server = std::make_unique<ServerProcess>(
            data.path(), ServerPorts{.relay = ownRelay ? 0 : -1, .witness = ownRelay ? -1 : 0}, arguments,
            std::vector<std::string>{secretSetting});
        std::unique_ptr<corvex::test::RelayProcess> standalone;
        if (!ownRelay)
            standalone = std::make_unique<corvex::test::RelayProcess>(
                0, std::vector<std::string>{"--witness", format("127.0.0.1:{0}", server->ports.witness), "--quiet"},
                std::vector<std::string>{secretSetting});
        const corvex::Endpoint relay =
            ownRelay ? corvex::Endpoint{"127.0.0.1", std::uint16_t(server->ports.relay)} : standalone->endpoint();

        ProcessPlayer alpha(*server), bravo(*server);
        alpha.queue("payload");
        bravo.queue("payload");
        const JsonNode alphaMatched = alpha.matched(), bravoMatched = bravo.matched();
        RecordedMatch ofAlpha, ofBravo;
        {
            RelayedPlayer first({alpha.game.userId, alphaMatched}, relay, 1),
                second({bravo.game.userId, bravoMatched}, relay, 7);
            first.play();
            second.play();
            updateUntil({&first, &second}, [&] { return first.ended() && second.ended(); });
            ofAlpha = first.recording();
            ofBravo = second.recording();
            first.leave();
            second.leave();
        }
        const Reply credited = reportOnceWitnessed(alpha.game, alphaMatched, ofAlpha);
        ASSERT_EQ(credited.status, 200) << what << ": " << credited.body;

        // The standalone relay keeps running and was told the witness port when it started, so the
        // new server must come back on that same port. It is read here because the old server
        // object is destroyed below.
        const ServerPorts again{.relay = ownRelay ? 0 : -1, .witness = ownRelay ? -1 : server->ports.witness};
        if (killed)
            server->kill9();
        else
            EXPECT_EQ(server->stop(), 0) << what;
        // Without this the new process would start while the old object still existed, since an
        // assignment destroys the old value after the new one is made.
        server.reset();
        server =
            std::make_unique<ServerProcess>(data.path(), again, arguments, std::vector<std::string>{secretSetting});
        bravo.reconnect(*server);
        // Bravo has not reported before, so its credit depends on the match still being known
        // after the restart.
        const Reply reply = bravo.game.action("match-finished", ofBravo.report(bravoMatched));
        EXPECT_EQ(reply.status, 200) << what << ": " << reply.body;
    }
}

} // namespace
} // namespace server::testing
