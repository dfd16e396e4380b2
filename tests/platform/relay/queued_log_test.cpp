#include "platform/relay/server/queued_log.h"

#include <memory>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <gmock/gmock.h>
#include <unistd.h>

#include "core/text/format.h"
#include "platform/relay/base.h"

namespace corvex {
namespace {

/// A pipe whose reader reads all that comes, once started, until the writer's end is closed.
struct Pipe {
    int ends[2] = {-1, -1};
    std::string read;
    std::jthread reader;

    Pipe() {
        if (::pipe2(ends, O_CLOEXEC) != 0) throw Exception("No pipe.");
    }
    ~Pipe() {
        closeWriter();
        reader = {};
        ::close(ends[0]);
    }
    int writer() const { return ends[1]; }
    void startReading() {
        reader = std::jthread([this] {
            char buffer[4096];
            for (ssize_t length; (length = ::read(ends[0], buffer, sizeof buffer)) > 0;)
                read.append(buffer, std::size_t(length));
        });
    }
    void closeWriter() {
        if (ends[1] >= 0) ::close(std::exchange(ends[1], -1));
    }
    /// All that came, once the writer's end is closed.
    std::string all() {
        closeWriter();
        reader = {};
        return read;
    }
};

TEST(QueuedLog, WritesTheLinesOfTheStandardLogInTheirOrder) {
    Pipe pipe;
    pipe.startReading();
    {
        const QueuedLog log(pipe.writer());
        logLine(LogSeverity::Info, "Listening on 127.0.0.1:7340");
        logLine(LogSeverity::Debug, "not kept");
        logLine(LogSeverity::Warn, "Dropped connection 4: It sends too much.");
        logLine(LogSeverity::Error, "Could not bind.");
    }
    EXPECT_EQ(pipe.all(),
              "Listening on 127.0.0.1:7340\nwarning: Dropped connection 4: It sends too much.\nerror: Could "
              "not bind.\n");
}

/// Nobody reads the pipe, which fills: the lines that come meanwhile wait up to the bound and the rest are dropped,
/// without holding up the caller. Once it is read again, the lines kept come in their order, and in the place of each
/// run of those dropped a warning of how many went.
TEST(QueuedLog, ALogWhosePipeIsFullDropsAndCountsTheLinesBeyondItsBoundWithoutWaiting) {
    Pipe pipe;
    ASSERT_GT(::fcntl(pipe.writer(), F_SETPIPE_SZ, 4096), 0);
    constexpr int lines = 500;
    auto log = std::make_unique<QueuedLog>(pipe.writer(), 2000);
    for (int line = 0; line < lines; ++line)
        logLine(LogSeverity::Info, format("line {0} {1}", line, std::string(80, '.')));
    const auto dropped = log->dropped();
    EXPECT_GT(dropped, 0u);
    EXPECT_LT(dropped, std::uint64_t(lines));
    pipe.startReading();
    logLine(LogSeverity::Info, format("line {0}", lines));
    const auto droppedInAll = log->dropped();
    log.reset();

    std::istringstream read(pipe.all());
    int next = 0;
    std::uint64_t told = 0;
    for (std::string line; std::getline(read, line);) {
        if (line.starts_with("warning: ")) {
            const int count = std::stoi(line.substr(9));
            EXPECT_THAT(line, testing::HasSubstr("dropped"));
            next += count;
            told += std::uint64_t(count);
        } else {
            EXPECT_THAT(line, testing::StartsWith(format("line {0}", next))) << "in order, each dropped one told";
            ++next;
        }
    }
    EXPECT_EQ(next, lines + 1);
    EXPECT_EQ(told, droppedInAll);
}

} // namespace
} // namespace corvex
