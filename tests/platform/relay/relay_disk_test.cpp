#include <csignal>
#include <filesystem>

#include <gmock/gmock.h>

#include "platform/lockstep/session/online/arbiter.h"
#include "platform/relay/support/crowd_matches.h"
#include "platform/relay/support/relay_process.h"
#include "platform/relay/support/witness_clock.h"
#include "slow_disk/slow_disk.h"

namespace corvex::test {
namespace {

using std::chrono::milliseconds;

/// The file itself, if it is there, and any temporary of it left beside it ("NAME.XXXXXX").
std::vector<std::string> filesOf(const std::string& path) {
    std::vector<std::string> found;
    const std::filesystem::path whole(path);
    const std::string name = whole.filename().string();
    for (const auto& entry : std::filesystem::directory_iterator(whole.parent_path())) {
        const std::string other = entry.path().filename().string();
        if (other == name || other.starts_with(name + ".")) found.push_back(other);
    }
    return found;
}

/// What stands between the relay program's loop and its disks: a status file whose every write and rename takes 2 s,
/// or a log whose reader has stalled, so that the pipe behind it is full.
enum class SlowDisk { StatusFile, Log };
void PrintTo(SlowDisk disk, std::ostream* out) { *out << (disk == SlowDisk::StatusFile ? "status file" : "log"); }

class RelayDisks : public testing::TestWithParam<SlowDisk> {};

/// A witnessing relay program, logging each connection as it does by default, under the crowd of outsiders from
/// 2,000 addresses across 127/8 that keeps it full; then three matched pairs in turn, each of which takes its seats
/// and plays, as `playThroughACrowd`. Its loop hands the status file's writes and the log's lines to threads of their
/// own, so that no turn waits on them.
TEST_P(RelayDisks, APairPlaysThroughACrowdAtARelayWhoseDiskIsSlow) {
    const WitnessClock server("the relay's and its server's own secret");
    const std::string statusFile = RelayProcess::newStatusFile();
    std::vector<std::string> environment{server.environment()};
    if (GetParam() == SlowDisk::StatusFile) {
        const auto slowed = support::slowDiskEnvironment(statusFile, milliseconds(2000));
        environment.insert(environment.end(), slowed.begin(), slowed.end());
    }
    RelayProcess relay(0, {"--witness", server.address()}, environment, statusFile);
    ASSERT_TRUE(relay.waitForCount("server_clock", 1)) << relay.log();
    if (GetParam() == SlowDisk::Log) relay.holdLog();

    playThroughACrowd(
        relay.endpoint(), SeatTickets("the relay's and its server's own secret"),
        {.matches = 1, .ticks = 600, .homesApart = true, .longestTickWait = lockstep::ArbiterSettings{}.absentAfter});
    relay.readLog();
    // The file still follows the relay, however slowly.
    EXPECT_TRUE(relay.waitForCount("joins", 2)) << relay.log();
}

INSTANTIATE_TEST_SUITE_P(RelayProgram, RelayDisks, testing::Values(SlowDisk::StatusFile, SlowDisk::Log),
                         [](const testing::TestParamInfo<SlowDisk>& info) {
                             return info.param == SlowDisk::StatusFile ? "StatusFileOf2sAWrite" : "LogUnread";
                         });

struct Stop {
    int signal;
    milliseconds eachWrite;

    friend void PrintTo(const Stop& stop, std::ostream* out) {
        *out << "signal " << stop.signal << ", " << stop.eachWrite.count() << " ms a write";
    }
};

class RelayStop : public testing::TestWithParam<Stop> {};

/// A supervisor stops the relay program within a second of a change, sooner than the file is replaced again: as it
/// goes, the relay writes the change, whole, with no temporary left beside it, after the write under way if its disk
/// is slow, and exits as asked.
TEST_P(RelayStop, LeavesTheLastChangeInItsStatusFileWhole) {
    const std::string statusFile = RelayProcess::newStatusFile();
    RelayProcess relay(0, {"--quiet"}, support::slowDiskEnvironment(statusFile, GetParam().eachWrite), statusFile);
    Crowd crowd;
    // Each player takes a seat of a room of its own, until the file lacks the newest: the relay is stopped before it
    // is replaced again, unless the machine held the test back for that long, when another comes.
    long joins = 0;
    do {
        ASSERT_LT(joins, 5) << "the file caught up with every change";
        crowd.enter(crowd.connect({relay.endpoint()}, format("player {0}", joins)), format("room {0}", joins));
        ++joins;
    } while (relay.count("joins") == joins);
    EXPECT_EQ(relay.stop(GetParam().signal), 0) << relay.log();

    const auto status = relay.status();
    EXPECT_EQ(status.at("joins"), joins);
    EXPECT_EQ(status.at("rooms"), joins);
    EXPECT_EQ(status.at("clients"), joins);
    EXPECT_GT(status.at("port"), 0) << "the file whole";
    EXPECT_THAT(filesOf(statusFile), testing::ElementsAre(std::filesystem::path(statusFile).filename().string()));
}

INSTANTIATE_TEST_SUITE_P(RelayProgram, RelayStop,
                         testing::Values(Stop{SIGTERM, milliseconds(0)}, Stop{SIGINT, milliseconds(0)},
                                         Stop{SIGTERM, milliseconds(300)}),
                         [](const testing::TestParamInfo<Stop>& info) {
                             return std::string(info.param.signal == SIGTERM ? "Terminated" : "Interrupted") +
                                    (info.param.eachWrite.count() > 0 ? "OnASlowDisk" : "");
                         });

} // namespace
} // namespace corvex::test
