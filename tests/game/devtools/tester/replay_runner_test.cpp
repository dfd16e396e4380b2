/*
 * Checks how replays are fetched, read and refused, using a local server for downloads and a
 * temporary folder for files. Both routes give an Either whose left side is the cause as text, and
 * the launching calls turn that cause into one error line in the log and a status for the player.
 * Links may only use http or https, whereas the command line may also name a local file.
 */
#include "game/devtools/tester/replay_runner.h"

#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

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
    /// are no replay. The huge body goes as bytes, as a replay does: as text the server would first compress all of it.
    LoopbackServer server{[](const LoopbackServer::Request& request) -> LoopbackServer::Reply {
        if (request.path == "/404") return {.status = 404, .body = "gone"};
        if (request.path == "/huge")
            return {.body = std::string(ReplayRunner::maxReplayBytes + 1, 'x'),
                    .contentType = "application/octet-stream"};
        return {.body = "not a replay"};
    }};

    std::string download(const std::string& url) {
        // The game is stepped while waiting, so work that the download hands to the game's frames
        // can run, and the short sleep leaves time for the server. The loop has no limit of its
        // own: it ends only when the future completes, with a failure as much as with a replay.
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
    // The scheme is compared without regard to case, and both slashes after the colon are
    // required.
    EXPECT_TRUE(ReplayRunner::isAllowedScheme("HTTPS://example.com/r"));
    EXPECT_FALSE(ReplayRunner::isAllowedScheme("https:/example.com"));
}

TEST_F(ReplayRunnerTest, ARefusedOrBrokenDownloadIsAnError) {
    EXPECT_THAT(download(server.url("/404")), HasSubstr("404"));
    // The helper returns "a replay" only on success, so whatever cause the parser gives passes
    // here.
    EXPECT_THAT(download(server.url("/bytes")), Not(StartsWith("a replay"))) << "bytes that are no replay";
    EXPECT_THAT(download(server.url("/huge")), HasSubstr("too large")) << "the download stops at the limit";
}

TEST_F(ReplayRunnerTest, AnAddressThatIsRefusedShowsItsCauseAndLogsOneErrorLine) {
    ReplayRunner::downloadAndLaunchReplay(Url("file:///etc/passwd"));
    step();
    // ElementsAre allows exactly one line, so a cause logged twice would fail as well.
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("Loading the replay from file:///etc/passwd failed: only http")));
    EXPECT_THAT(ReplayRunner::status(), StartsWith("This replay can't be played.\nLoading the replay from file:///"));
}

TEST_F(ReplayRunnerTest, TheCommandLineMayNameAFileAndItsFaultIsShown) {
    // The process id keeps test runs that share the temporary folder apart.
    const auto folder = std::filesystem::temp_directory_path() / format("replays-{0}", ::getpid());
    std::filesystem::create_directories(folder);
    const std::string broken = (folder / "broken.replay").string(), huge = (folder / "huge.replay").string();
    std::ofstream(broken) << "not a replay";
    // resize_file needs an existing file, so an empty one is made and closed first.
    std::ofstream{huge}.close();
    // Sparse: it takes no room on the disk.
    std::filesystem::resize_file(huge, ReplayRunner::maxReplayBytes + 1);
    const auto cause = [](const ReplayRunner::Loaded& loaded) {
        return loaded.isLeft() ? loaded.unsafeGetLeft() : std::string("a replay");
    };
    EXPECT_THAT(cause(ReplayRunner::readReplayFile((folder / "none").string())), StartsWith("there is no replay file"));
    EXPECT_THAT(cause(ReplayRunner::readReplayFile(broken)), StartsWith("it is damaged or is not a replay"));
    // This file holds no replay either, yet the cause named is its size, so the limit takes
    // precedence over the parsing.
    EXPECT_THAT(cause(ReplayRunner::readReplayFile(huge)), HasSubstr("more than the 67108864 that a replay may have"));

    // A path or a file:// URL from the command line is read here, not refused as a link would be.
    for (const std::string& named : {broken, "file://" + broken}) {
        ReplayRunner::launchFromCommandLine(named);
        step();
        EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("it is damaged or is not a replay"))) << named;
        EXPECT_THAT(ReplayRunner::status(), HasSubstr("Loading the replay from " + broken + " failed: it is damaged"));
    }
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace game
