// Every screen and popup of the menus as the menus preview shows them, with its sample data: frames a second with the
// frame limit lifted, and the main thread's own milliseconds a frame (outside the `Present` phase, where the driver
// finishes drawing). The armory, character and stats screens sign in to a local server in the same process. Each
// runs in a process of its own, as the engine starts once a process:
//
//     SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy build/release/bin/menus_bench --benchmark_filter=screen/
//
// `SCREEN_SECONDS` sets the seconds measured (5), after two that build the screen. The last frame of each is kept in
// /tmp/stravelle_menus_bench_<name>.png.
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "../support/frame_hook.h"
#include "platform/engine/render/graphics.h"
#include "preview_run.h"
#include "server/local_server.h"

namespace menus {
namespace {

using namespace bench;

/// Seconds that build the screen, and signs in where it does, before those measured: 5, or SCREEN_SECONDS.
constexpr double settleSeconds = 2;
double measuredSeconds() { return secondsFromEnvironment("SCREEN_SECONDS", 5); }

/// The seconds that the calling thread has waited, ready to run, for a processor: the second figure of its schedstat.
double readySeconds() {
    std::ifstream stat("/proc/thread-self/schedstat");
    double running = 0, waiting = 0;
    stat >> running >> waiting;
    return waiting * 1e-9;
}

class FrameRecorder {
public:
    explicit FrameRecorder(std::string screenshot) : screenshot_(std::move(screenshot)) {}

    void report(benchmark::State& state) const {
        times_.report(state);
        // Of the last measured frame: the driver's share of the main thread follows them.
        state.counters["drawCalls"] = drawn_.drawCalls;
        state.counters["triangles"] = drawn_.triangles;
        // What the main thread spent a frame ready to run while other threads had the processors, in `Present` or out.
        state.counters["readyMs"] = times_.own.empty() ? 0 : ready_ / static_cast<double>(times_.own.size()) * 1e3;
    }

private:
    void onFrameStart(const EndedFrame& frame) {
        const double since = Seconds(frame.now - started_).count();
        const double ready = readySeconds(), readyInFrame = ready - std::exchange(lastReady_, ready);
        if (since < settleSeconds) return;
        if (since >= settleSeconds + measuredSeconds()) {
            kestrum::Graphics::captureScreenshot(screenshot_);
            kestrum::Application::quit();
            return;
        }
        times_.add(frame);
        ready_ += readyInFrame;
        drawn_ = kestrum::Graphics::stats();
    }

    std::string screenshot_;
    Clock::time_point started_ = Clock::now();
    FrameTimes times_;
    kestrum::RenderStats drawn_;
    double lastReady_ = readySeconds(), ready_ = 0;
    /// Last: made after what it fills, and gone before it.
    FrameHook hook_{[this](const EndedFrame& frame) { onFrameStart(frame); }};
};

/// A template of the menus preview and its sample; `signedIn` where the sample needs the player's account.
struct Shown {
    const char* name;
    const char* templatePath;
    const char* sample;
    bool signedIn = false;
};

constexpr Shown screensAndPopups[] = {
    {"home", "templates/menus/main/home_preview", "party"},
    {"main", "templates/menus/main/main_screen", ""},
    {"armory", "templates/menus/armory/armory_screen", "rich", true},
    {"characters", "templates/menus/armory/character_selection", "rich", true},
    {"customization", "templates/menus/armory/customization", "rich", true},
    {"skillTree", "templates/menus/skills/skill_tree_screen", ""},
    {"social", "templates/menus/social/social_screen", ""},
    {"shop", "templates/menus/shop/shop_screen", ""},
    {"wheel", "templates/menus/wheel/spin_wheel_screen", ""},
    {"settings", "templates/menus/settings/screen", ""},
    {"leaderboards", "templates/menus/boards/leaderboards", ""},
    {"replays", "templates/menus/boards/replays", ""},
    {"matchRewards", "templates/menus/rewards/match_reward_screen", "match"},
    {"levelRewards", "templates/menus/levels/level_rewards_screen", ""},
    {"newGameMode", "templates/menus/screens/new_game_mode", ""},
    {"nickname", "templates/menus/screens/nickname", ""},
    {"error", "templates/menus/screens/error", ""},
    {"loading", "templates/menus/screens/loading", ""},
    {"stats", "templates/menus/stats/stats_popup", "rich:characters/floe", true},
    {"gameModes", "templates/menus/modes/game_modes_popup", ""},
    {"message", "templates/menus/popups/message", "full"},
    {"vip", "templates/menus/shop/vip_popup", ""},
    {"unlock", "templates/menus/skills/unlock_popup", ""},
    {"invite", "templates/menus/social/invite_popup", ""},
    {"chat", "templates/menus/social/chat_panel", ""},
    {"feedback", "templates/menus/settings/feedback", ""},
    {"exitTutorial", "templates/menus/popups/exit_tutorial", ""},
    {"inbox", "templates/menus/popups/inbox", ""},
};

void screen(benchmark::State& state, const Shown& shown) {
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "stravelle_menus_bench";
    const std::string screenshot = std::string("/tmp/stravelle_menus_bench_") + shown.name + ".png";
    for (auto _ : state) {
        measureInChild(state, [&](benchmark::State& measured) {
            std::filesystem::remove_all(data);
            auto options = previewOptions((data / "player").string(), shown.templatePath, shown.sample);
            if (!shown.signedIn) return previewOnce<FrameRecorder>(measured, options, screenshot);
            // Made in the measuring process, as its threads would not be copied into it.
            const server::LocalServer local(server::LocalServerOptions{
                .dataDir = data / "server", .gamePort = 0, .replayPort = 0, .logRequests = false});
            options.flags.commandLine.push_back("-serverCaFile");
            options.flags.commandLine.push_back(local.caFile().string());
            options.preferences.emplace_back("MenusPreview:serverPort", std::to_string(local.gamePort()));
            return previewOnce<FrameRecorder>(measured, options, screenshot);
        });
    }
}

const bool registered = [] {
    for (const auto& shown : screensAndPopups) {
        benchmark::RegisterBenchmark((std::string("screen/") + shown.name).c_str(),
                                     [&shown](benchmark::State& state) { screen(state, shown); })
            ->Iterations(1)
            ->Unit(benchmark::kSecond)
            ->UseRealTime();
    }
    return true;
}();

} // namespace
} // namespace menus
