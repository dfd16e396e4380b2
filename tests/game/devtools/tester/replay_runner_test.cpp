#include "game/devtools/tester/replay_runner.h"

#include <thread>

#include "game/support/game_test.h"
#include "platform/net/loopback_server.h"

namespace game {
namespace {

using net::LoopbackServer;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

using Downloaded = Either<std::string, qel::replays::ReplayParser::Parsed>;

class ReplayRunnerTest : public GameTest {
protected:
    /// The path is the reply: "/404" a status, "/huge" a body one byte over the limit, anything else some bytes that
    /// are no replay.
    LoopbackServer server{[](const LoopbackServer::Request& request) -> LoopbackServer::Reply {
        if (request.path == "/404") return {.status = 404, .body = "gone"};
        if (request.path == "/huge") return {.body = std::string(ReplayRunner::maxReplayBytes + 1, 'x')};
        return {.body = "not a replay"};
    }};

    std::string download(const std::string& url) {
        const auto future = ReplayRunner::downloadReplay(Url(url), vrk::Log::d());
        while (!future.isCompleted()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            step();
        }
        const Downloaded& outcome = future.value().get();
        return outcome.isLeft() ? outcome.unsafeGetLeft() : "a replay";
    }
};

TEST_F(ReplayRunnerTest, OnlyTheWebsSchemesAreFetched) {
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/replay", "gopher://x", "javascript:alert(1)", ""})
        EXPECT_THAT(download(url), StartsWith("only http and https")) << url;
    EXPECT_TRUE(ReplayRunner::isAllowedScheme("HTTPS://example.com/r"));
    EXPECT_FALSE(ReplayRunner::isAllowedScheme("https:/example.com"));
}

TEST_F(ReplayRunnerTest, ARefusedOrBrokenDownloadIsAnError) {
    EXPECT_THAT(download(server.url("/404")), HasSubstr("404"));
    EXPECT_THAT(download(server.url("/bytes")), Not(StartsWith("a replay"))) << "bytes that are no replay";
    EXPECT_THAT(download(server.url("/huge")), HasSubstr("too large")) << "the download stops at the limit";
}

TEST_F(ReplayRunnerTest, LaunchingAnAddressThatIsRefusedLogsOneErrorLine) {
    ReplayRunner::downloadAndLaunchReplay(Url("file:///etc/passwd"));
    step();
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("Loading the replay from file:///etc/passwd failed: only http")));
}

} // namespace
} // namespace game
