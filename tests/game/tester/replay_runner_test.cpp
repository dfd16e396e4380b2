/*
 * Checks how replays are fetched, read and launched, using addresses and files that all fail, so
 * no replay is ever played. Downloads run against a local server, while the keys and buttons are
 * driven through the engine's input and scenes. The runner's last address is static state shared
 * between tests, so those that depend on it clear it before and after. Failures are seen in three
 * places: the Left of a result, the error log and the status text.
 */
#include "game/tester/replay_runner.h"

#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "game/support/game_test.h"
#include "platform/engine/input/input.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/window/screen.h"
#include "platform/net/loopback_server.h"
#include "toolkit/components/pointer_forwarders.h"

namespace game {
namespace {

using net::LoopbackServer;
using testing::ElementsAre;
using testing::EndsWith;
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

    // Gives the error text of a failed download, or "a replay" for one that parsed. It steps the
    // engine while it waits and has no time limit, so downloadReplay has to complete its future in
    // every case, refusals included.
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
    // The scheme is compared without regard to case, but both slashes after the colon are
    // required.
    EXPECT_TRUE(ReplayRunner::isAllowedScheme("HTTPS://example.com/r"));
    EXPECT_FALSE(ReplayRunner::isAllowedScheme("https:/example.com"));
}

TEST_F(ReplayRunnerTest, ARefusedOrBrokenDownloadIsAnError) {
    EXPECT_THAT(download(server.url("/404")), StartsWith("WebRequestError(url: " + server.url("/404") + ", message: "));
    EXPECT_THAT(download(server.url("/404")), HasSubstr("404"));
    // Here the transfer itself succeeds and parsing fails, so the outcome still has to be an
    // error.
    EXPECT_THAT(download(server.url("/bytes")), Not(StartsWith("a replay"))) << "bytes that are no replay";
    EXPECT_THAT(download(server.url("/huge")), HasSubstr("too large")) << "the download stops at the limit";
}

TEST_F(ReplayRunnerTest, AnAddressThatIsRefusedShowsItsCauseAndLogsOneErrorLine) {
    // Nothing is returned to wait on. One step is enough for a refused address to reach both the
    // log and the status text.
    ReplayRunner::downloadAndLaunchReplay(Url("file:///etc/passwd"));
    step();
    EXPECT_THAT(takeErrors(),
                ElementsAre(EndsWith("Downloading data from file:///etc/passwd failed with 'only http and "
                                     "https addresses are allowed, not 'file:///etc/passwd''")));
    EXPECT_THAT(ReplayRunner::status(), StartsWith("This replay can't be played.\nDownloading data from file:///"));
}

TEST_F(ReplayRunnerTest, BReturnsToTheRunnerAndRPlaysTheLastReplayAgainOnlyFromAnotherScene) {
    ReplayRunner::lastUrl() = None;
    SceneManager::loadSceneNow("scenes/replay_runner");
    // The keys go down together and are seen in one frame, then are released and stepped again, so
    // that the next case starts with nothing held.
    const auto press = [&](std::vector<KeyCode> keys) {
        for (const KeyCode key : keys) InputFeed::key(key, true);
        step();
        for (const KeyCode key : keys) InputFeed::key(key, false);
        step();
    };
    struct Case {
        const char* what;
        const char* from;
        std::vector<KeyCode> keys;
        const char* then;
        std::vector<std::string> errors;
    };
    // Each case loads its starting scene, presses the keys, then names the scene that must be
    // active and the errors that must have been logged. The last address is None throughout, which
    // is why R from elsewhere reports that there is nothing to restart.
    for (const Case& c : {
             Case{"B in the runner's scene", "scenes/replay_runner", {KeyCode::B}, "replay_runner", {}},
             Case{"R in the runner's scene", "scenes/replay_runner", {KeyCode::R}, "replay_runner", {}},
             Case{"R elsewhere, nothing viewed", "scenes/empty", {KeyCode::R}, "empty", {"No replay to restart!"}},
             Case{"B elsewhere", "scenes/empty", {KeyCode::B}, "replay_runner", {}},
             Case{"B with R elsewhere: R is ignored", "scenes/empty", {KeyCode::B, KeyCode::R}, "replay_runner", {}},
         }) {
        SceneManager::loadSceneNow(c.from);
        // Null when the case starts in the empty scene, so it is checked just for cases that start
        // in the runner's scene. There the handle must still be valid after the keys: a reload
        // would destroy the object it points to, while the scene's name would look the same.
        const Handle<ReplayRunner> runner = findObjectOfType<ReplayRunner>();
        press(c.keys);
        EXPECT_EQ(SceneManager::activeScene()->name(), c.then) << c.what;
        if (std::string_view(c.from) == "scenes/replay_runner") {
            EXPECT_TRUE(runner) << c.what << ": the runner's scene is not loaded again";
        }
        std::vector<testing::Matcher<const std::string&>> errors;
        // The text is matched from the end of the log's prefix onwards, so the message has to be
        // complete. A case without errors yields an empty list, which also asserts that nothing
        // was logged.
        for (const std::string& error : c.errors) errors.push_back(EndsWith("]> " + error));
        EXPECT_THAT(takeErrors(), testing::ElementsAreArray(errors)) << c.what;
    }
    // R plays the last one viewed again, here one that fails at once.
    ReplayRunner::lastUrl() = some(Url("gopher://again"));
    SceneManager::loadSceneNow("scenes/empty");
    // An address that fails at once is enough to show which one R took, because the error names
    // it.
    press({KeyCode::R});
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("gopher://again")));
    ReplayRunner::lastUrl() = None;
}

TEST_F(ReplayRunnerTest, TheButtonsViewTheTypedAddressOrTheClipboardsAndRememberIt) {
    ReplayRunner::lastUrl() = None;
    SceneManager::loadSceneNow("scenes/replay_runner");
    const auto runner = findObjectOfType<ReplayRunner>();
    ASSERT_TRUE(runner);
    // Calls the control's click handler directly, without a pointer position or a hit test, so it
    // doesn't show that the button can be reached on screen.
    const auto click = [&](std::string_view control) {
        const auto node = runner->node().find(control);
        ASSERT_TRUE(node) << control;
        PointerEventData data;
        node->ensureComponent<UIClickForwarder>()->handlePointerClick(data);
    };
    // Addresses that fail at once: what was viewed is still remembered, for R to play again.
    Clipboard::setText("gopher://clipped");
    // The label follows the clipboard in a frame update, so a step is needed between setting the
    // text and reading it.
    step();
    EXPECT_EQ(runner->_clipboardText->text(), "gopher://clipped");
    click("Canvas/Clipboard");
    EXPECT_EQ(ReplayRunner::lastUrl(), some(Url("gopher://clipped")));
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("gopher://clipped")));

    // The clipboard still holds the other address, so this also shows that View takes the typed
    // one.
    runner->_urlText->setText("gopher://typed");
    click("Canvas/View");
    EXPECT_EQ(ReplayRunner::lastUrl(), some(Url("gopher://typed")));
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("gopher://typed")));
    ReplayRunner::lastUrl() = None;
    Clipboard::setText("");
}

TEST_F(ReplayRunnerTest, TheCommandLineMayNameAFileAndItsFaultIsShown) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / format("replays-{0}", ::getpid());
    std::filesystem::create_directories(folder);
    const std::string broken = (folder / "broken.replay").string(), huge = (folder / "huge.replay").string();
    std::ofstream(broken) << "not a replay";
    // The file has to exist before it can be resized, and it is closed first so that no open
    // stream is left on it.
    std::ofstream{huge}.close();
    // Sparse: it takes no room on the disk.
    std::filesystem::resize_file(huge, ReplayRunner::maxReplayBytes + 1);
    const auto cause = [](const ReplayRunner::Loaded& loaded) {
        return loaded.isLeft() ? loaded.unsafeGetLeft() : std::string("a replay");
    };
    EXPECT_THAT(cause(ReplayRunner::readReplayFile((folder / "none").string())), StartsWith("there is no replay file"));
    EXPECT_THAT(cause(ReplayRunner::readReplayFile(broken)), StartsWith("it is damaged or is not a replay"));
    // 67108864 bytes are 64 * 1024 * 1024. The file is one byte longer, the smallest size that
    // must be refused.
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
