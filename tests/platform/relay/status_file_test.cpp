#include "platform/relay/server/status_file.h"

#include <atomic>
#include <filesystem>
#include <thread>

#include <gmock/gmock.h>
#include <unistd.h>

#include "core/text/format.h"
#include "platform/relay/base.h"
#include "slow_disk/slow_disk.h"
#include "support/child_process.h"
#include "support/eventually.h"
#include "support/log_capture.h"

namespace corvex {
namespace {

using std::chrono::milliseconds;

/// A directory of the test's own, gone with it.
struct Folder {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        format("status-file-{0}-{1}", getpid(), testing::UnitTest::GetInstance()->current_test_info()->name());
    Folder() { std::filesystem::create_directories(path); }
    ~Folder() { std::filesystem::remove_all(path); }
    std::string read(const char* name) const {
        return std::filesystem::exists(path / name) ? support::fileContents(path / name) : "<none>";
    }
};

/// A status that changes with every connection is written at once, then at most once a second: a change within the
/// second waits for it, and the last one of a burst is written once its second is over or as the relay stops.
TEST(StatusFile, WritesAChangeAtMostOnceAnIntervalAndTheLastOneOnceItIsOverOrAsItStops) {
    const Folder folder;
    std::string status = "clients=0\n";
    int reads = 0;
    StatusFile file(folder.path / "status", [&] {
        ++reads;
        return status;
    });
    const auto start = StatusFile::Clock::time_point() + std::chrono::hours(1);

    file.update(start);
    file.drain();
    EXPECT_EQ(folder.read("status"), "clients=0\n") << "written before the relay listens";
    for (int clients = 1; clients <= 50; ++clients) {
        status = format("clients={0}\n", clients);
        file.update(start + milliseconds(clients * 10));
    }
    file.drain();
    EXPECT_EQ(folder.read("status"), "clients=0\n");
    EXPECT_EQ(reads, 1) << "asked for the status within the second";

    file.update(start + milliseconds(1000));
    file.drain();
    EXPECT_EQ(folder.read("status"), "clients=50\n");
    status = "clients=51\n";
    file.update(start + milliseconds(1500));
    file.drain();
    EXPECT_EQ(folder.read("status"), "clients=50\n");
    file.update(start + milliseconds(2000));
    file.drain();
    EXPECT_EQ(folder.read("status"), "clients=51\n") << "the burst's last change, once its second was over";

    status = "clients=52\n";
    file.update(start + milliseconds(2100));
    file.settle();
    EXPECT_EQ(folder.read("status"), "clients=52\n") << "the last change, as the relay stops";
    // Only the file itself: no temporary is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 1);
}

/// A file that cannot be written stops nothing: its fault is logged once however often it recurs, and the status is
/// written once it can be, though it did not change meanwhile.
TEST(StatusFile, AFileThatCannotBeWrittenIsToldOnceAndWrittenOnceItCanBe) {
    const Folder folder;
    const auto path = folder.path / "missing" / "status";
    const support::LogCapture log;
    StatusFile file(path, [] { return std::string("port=7\n"); });
    const auto start = StatusFile::Clock::time_point() + std::chrono::hours(1);
    for (int second = 0; second < 3; ++second) file.update(start + std::chrono::seconds(second));
    file.settle();
    EXPECT_THAT(log.warnings(), testing::ElementsAre(testing::HasSubstr("status file")));
    EXPECT_FALSE(std::filesystem::exists(path));

    std::filesystem::create_directories(path.parent_path());
    file.update(start + std::chrono::seconds(3));
    file.drain();
    EXPECT_EQ(folder.read("missing/status"), "port=7\n");
    EXPECT_THAT(log.warnings(), testing::SizeIs(1));
}

/// A disk that takes as long as it likes over each write: every turn of the loop hands its status over and goes on at
/// once, and once the disk lets the write under way through, the newest status is written next, those between skipped.
TEST(StatusFile, ATurnNeverWaitsOnTheDiskWhichWritesTheNewestOnceItCan) {
    const Folder folder;
    support::SlowDisk disk(folder.path / "status", std::chrono::minutes(1));
    std::string status = "clients=0\n";
    StatusFile file(folder.path / "status", [&] { return status; });
    const auto start = StatusFile::Clock::time_point() + std::chrono::hours(1);

    std::atomic<bool> turned = false;
    std::jthread loop([&] {
        for (int second = 0; second < 5; ++second) {
            status = format("clients={0}\n", second);
            file.update(start + std::chrono::seconds(second));
        }
        turned = true;
    });
    // The limit guards against a hang, as a loop that waited on the disk would.
    EXPECT_TRUE(support::eventually([&] { return turned.load(); }, std::chrono::seconds(30)))
        << "a turn waited on the disk";
    EXPECT_TRUE(support::eventually([&] { return disk.waiting() == 1; })) << "the first write is under way";
    EXPECT_EQ(disk.passed(), 0);
    EXPECT_EQ(folder.read("status"), "<none>");

    disk.release();
    loop.join();
    file.drain();
    EXPECT_EQ(folder.read("status"), "clients=4\n");
    EXPECT_LE(disk.passed(), 4) << "at most a write and a rename of the first status under way and of the newest";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 1);
}

} // namespace
} // namespace corvex
