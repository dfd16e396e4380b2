#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include "../support/error_log.h"
#include "flow/registration.h"
#include "flow/scene/menu_controller.h"
#include "flow/startup/launch_arguments.h"
#include "game/start_up.h"
#include "online/matchmaking/region_pings_manager.h"
#include "online/records/match/tutorial_records.h"
#include "online/session/dconsole_utils.h"
#include "online/session/test_server.h"
#include "platform/engine/launch.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/scene/scene.h"

// The game as `stravelle` starts it, in this process with a local server of its own, driven from the start of each
// frame. What the flow's benchmarks share.
namespace flow {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

/// A figure of the process's memory in megabytes, by its name in the system's status of the process: "VmRSS:" the
/// resident memory now, "VmHWM:" its peak. 0 where the system does not tell.
inline double processMegabytes(std::string_view name = "VmRSS:") {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == name) {
            double kilobytes = 0;
            status >> kilobytes;
            return kilobytes / 1024;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

/// What the program's allocations hold now, in megabytes, large ones mapped on their own included: resident or not,
/// without the allocator's free blocks.
inline double heapInUseMegabytes() {
    const auto info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024 * 1024);
}

/// The main scene's object, if that scene is the active one.
inline Handle<MainEntryPoint> mainEntryPoint() {
    const Handle<Scene> scene = SceneManager::activeScene();
    if (!scene) return {};
    return SceneExts::findComponentOnRootSceneNodes<MainEntryPoint>(*scene).fold(
        [](const auto&) { return Handle<MainEntryPoint>(); }, [](Handle<MainEntryPoint> found) { return found; });
}

/// The menu controller once it has started and no transition runs; else null.
inline MainEntryPoint::Init* settledController() {
    const auto entry = mainEntryPoint();
    auto* controller = entry.get() ? entry->menuController() : nullptr;
    if (!controller || !controller->started()) return nullptr;
    if (entry->screenTransitions.get() && entry->screenTransitions->inTransition()) return nullptr;
    return controller;
}

/// The type of the controller's active screen, if it has one.
inline Option<GameScreenType> activeScreenType(const MainEntryPoint::Init& controller) {
    const auto& active = controller.activeScreen().value();
    return active ? some(active.get()->screenType()) : Option<GameScreenType>();
}

/// A click on `node`, as the pointer's press and release on it give one.
inline void click(Handle<SceneNode> node) {
    PointerEventData data;
    node->ensureComponent<UIClickForwarder>()->handlePointerClick(data);
}

/// Starts the engine on an empty scene, signs in to a fresh local server as a new player whose account has a
/// nickname and the intro tutorial passed, and calls `onFrame` at the start of each frame from then on; `onFrame`
/// quits the program when it is done. Returns the engine's exit status.
class InProcessGame {
public:
    struct Options {
        int width = 1280, height = 720;
        std::string dataFolder;
        server::MatchmakingOptions matchmaking;
    };

    explicit InProcessGame(Options options) : options_(std::move(options)) {
        // Again with the chosen matchmaking: the fixture starts one at once.
        server_.stop();
        server_.matchmaking = options_.matchmaking;
        server_.start();
    }

    int run(const std::function<void()>& onFrame) {
        kestrum::LaunchOptions launch;
        launch.flags.commandLine = {"stravelle", "-serverCaFile", server_.server->caFile().string()};
        launch.dataFolder = options_.dataFolder;
        launch.scene = "scenes/empty";
        launch.width = options_.width;
        launch.height = options_.height;
        const auto listener = kestrum::FrameLoop::hooks(kestrum::Phase::Input).add([&] {
            if (!ready_) {
                prepare();
            } else {
                onFrame();
            }
        });
        const int status = kestrum::launch(launch, [this] {
            game::startUp();
            online::DConsoleUtils::init();
            registerFlowTypes();
            LaunchArguments::apply();
            GlobalSession::maybeSession() = server_.makeSession();
            // The relay region of the local server, in place of the default name server's port.
            online::RegionPingsManager::processSettings().nameServer.port =
                static_cast<std::uint16_t>(server_.server->relayPort());
        });
        kestrum::FrameLoop::hooks(kestrum::Phase::Input).remove(listener);
        GlobalSession::maybeSession().reset();
        return status;
    }

private:
    /// Signs in, names the player and passes the intro tutorial on the server, then signs out, so that the main
    /// scene's own login reads the account as a returning player's.
    void prepare() {
        auto& session = *GlobalSession::maybeSession();
        if (!login_) login_ = some(session.signIn(GameConfigAsset::instance(), None, None));
        if (!login_.get().isCompleted()) return;
        const LoginOutcome& outcome = login_.get().value().get();
        if (!outcome.isC()) fail("The login failed: {0}", toText(outcome));
        const auto api = outcome.unsafeGetC()->serverApi();
        const auto succeeded = [](const auto& reply) { return reply.isRight(); };
        if (!named_) {
            named_ = some(api->setNickname("Bench").map(succeeded));
            passed_ = some(api->tutorialPassed(online::TutorialPassed::Request{TutorialsPassed::Intro}).map(succeeded));
        }
        if (!named_.get().isCompleted() || !passed_.get().isCompleted()) return;
        if (!named_.get().value().get() || !passed_.get().value().get())
            fail("The server refused the nickname or the intro tutorial.");
        session.signOut();
        ready_ = true;
    }

    Options options_;
    online::TestServer server_;
    Option<Future<LoginOutcome>> login_;
    Option<Future<bool>> named_, passed_;
    bool ready_ = false;
};

/// Each iteration of the benchmark runs the game with `options` in a data folder of its own below the system's
/// temporary one, named for `name` and this process and removed after the runs, and the driver that `makeDriver()`
/// gives sees its frames (`onFrame()`) and then tells what it saw (`report(state)`).
template <class MakeDriver>
void runGames(benchmark::State& state, std::string_view name, InProcessGame::Options options, MakeDriver makeDriver) {
    vrk::Log::setDefault(bench::StandardErrorLog::instance());
    const std::filesystem::path data = std::filesystem::temp_directory_path() / format("{0}_{1}", name, getpid());
    options.dataFolder = (data / "player").string();
    for (auto _ : state) {
        InProcessGame game(options);
        auto driver = makeDriver();
        const int status = game.run([&driver] { driver.onFrame(); });
        if (status != 0) state.SkipWithError("The game ended with an error.");
        driver.report(state);
    }
    std::filesystem::remove_all(data);
}

} // namespace flow
