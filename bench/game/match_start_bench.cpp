// The main thread's busiest frame as a match appears, from its loading screen through the match's first two seconds,
// four against four on four maps at two sizes, in real time at the game's own pace, as a player meets it:
//
//     SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null build/release/bin/game_bench --benchmark_filter=matchStart
//
// Under the loading screen the map is built, the match's session and views made and its players' frame rates settled,
// so a long frame there holds the screen's picture still. `busiestMs` is the most processor time that the main thread
// spent on one frame from the loading screen's second frame (its first is built under the menu's last picture,
// `screenBuildMs`, which the frame before it holds, `pressFrameMs`) through the match's first two seconds;
// `busiestFromStartMs` the same from the loading screen's last frame before the match starts; `busiestToSteady` is
// `busiestMs` over the mean of the match's frames two to four seconds after its start (`steadyMs`), measured in the
// same run, so that the machine's load cancels. `over25Ms` counts the frames over 25 ms, `loadingS` the seconds from
// the loading screen to the start. The goal: `busiestMs` under 25 in every case. With FRAME_LOG=FILE, every frame from
// the loading screen's start: when it began, in seconds of the steady clock, its processor milliseconds, and L, S or M
// for the loading screen, its last frame before the start or the match.
#include <algorithm>
#include <fstream>
#include <iomanip>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "../support/frame_hook.h"
#include "../support/process_stats.h"
#include "core/fields/assets_folder.h"
#include "game/match/loading/map_loading_controller.h"
#include "game/match/session/detrix_stats.h"
#include "game/start_up.h"
#include "game/tester/match_choice.h"
#include "platform/engine/launch.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/scene/scene.h"
#include "sim/maps/game_content.h"
#include "sim/state/frame.h"

namespace game {
namespace {

using namespace bench;

constexpr const char* maps[] = {"foundry", "glacier", "canopy", "skyport"};
constexpr int sizes[][2] = {{1280, 720}, {1920, 1080}};
constexpr int players = 8;
/// Seconds of the match that are measured, and after them those of the yardstick.
constexpr double measuredSeconds = 2, steadySeconds = 2;
/// Only a hang reaches it.
constexpr double timeoutSeconds = 180;

/// Each frame's processor time and what it showed, seen at the start of the next one.
class MatchStartRecorder {
public:
    /// Empty when the match started and its seconds were seen; else what went wrong.
    const std::string& error() const { return error_; }
    /// Whether a frame showed the match.
    bool started() const { return start_ >= 1; }

    void report(benchmark::State& state) const {
        if (start_ < 1) return;
        // The loading screen's own first frame, which the menu's last picture covers, is apart.
        std::vector<double> measured, fromStart, steady;
        for (size_t i = 1; i < frames_.size(); ++i) {
            const Frame& frame = frames_[i];
            if (frame.sinceStart >= measuredSeconds) {
                steady.push_back(frame.cpu);
                continue;
            }
            measured.push_back(frame.cpu);
            if (static_cast<int>(i) + 1 >= start_) fromStart.push_back(frame.cpu);
        }
        const double busiest = percentile(measured, 1);
        state.counters["busiestMs"] = busiest * 1e3;
        state.counters["busiestToSteady"] = steady.empty() ? 0 : busiest / mean(steady);
        state.counters["busiestFromStartMs"] = percentile(fromStart, 1) * 1e3;
        state.counters["steadyMs"] = mean(steady) * 1e3;
        state.counters["screenBuildMs"] = frames_.front().cpu * 1e3;
        state.counters["pressFrameMs"] = pressCpu_ * 1e3;
        state.counters["over25Ms"] =
            static_cast<double>(std::ranges::count_if(measured, [](double cpu) { return cpu > 0.025; }));
        state.counters["loadingS"] = frames_[static_cast<size_t>(start_)].clock - frames_.front().clock;
        state.counters["peakMB"] = peakMegabytes();
        writeLog();
    }

private:
    struct Frame {
        double clock = 0, cpu = 0, sinceStart = -1;
        bool loading = false;
    };

    void writeLog() const {
        const char* file = std::getenv("FRAME_LOG");
        if (!file) return;
        std::ofstream log(file, std::ios::app);
        log << std::fixed << std::setprecision(6);
        for (size_t i = 0; i < frames_.size(); ++i) {
            const char kind = static_cast<int>(i) + 1 == start_ ? 'S' : static_cast<int>(i) < start_ ? 'L' : 'M';
            log << frames_[i].clock << ' ' << frames_[i].cpu * 1e3 << ' ' << kind << '\n';
        }
    }

    void onFrameStart(const EndedFrame& ended) {
        if (Seconds(ended.now - created_).count() > timeoutSeconds) {
            error_ = "The match did not start in time.";
            kestrum::Application::quit();
            return;
        }
        const bool loading = kestrum::SceneManager::findScene(MapLoadingController::SCENE_NAME).get() != nullptr;
        // The loading screen's first frame is the first measured; the one before it holds the screen.
        if (!loading && frames_.empty()) {
            pressCpu_ = ended.cpu;
            return;
        }
        Frame frame{Seconds(ended.began.time_since_epoch()).count(), ended.cpu, -1, loading};
        if (start_ < 0) {
            const detrix::Frame* current = QELDetrixGame::currentFrame();
            // The frame that ran the start is the first to show the match.
            if (current && current->Global().gameStarted) {
                start_ = static_cast<int>(frames_.size());
                startedAt_ = kestrum::Time::unscaledTime();
            }
        }
        if (start_ >= 0) frame.sinceStart = kestrum::Time::unscaledTime() - startedAt_;
        frames_.push_back(frame);
        if (frame.sinceStart >= measuredSeconds + steadySeconds) kestrum::Application::quit();
    }

    Clock::time_point created_ = Clock::now();
    /// The game's own clock, which a fixed step runs at 1/60 s a frame.
    double startedAt_ = 0;
    std::vector<Frame> frames_;
    /// The processor seconds of the last frame before the loading screen's.
    double pressCpu_ = 0;
    int start_ = -1;
    std::string error_;
    /// Last: made after what it fills, and gone before it.
    FrameHook hook_{[this](const EndedFrame& ended) { onFrameStart(ended); }};
};

void matchStart(benchmark::State& state) {
    const std::string map = maps[state.range(0)];
    kestrum::LaunchOptions options;
    options.flags.commandLine = {"stravelle"};
    options.dataFolder = "/tmp/stravelle_match_start_bench";
    // As `stravelle` starts with a match chosen.
    options.scene = "tester";
    options.width = sizes[state.range(1)][0];
    options.height = sizes[state.range(1)][1];
    // FIXED_FRAMES=1 steps 1/60 s at a time as fast as it can, in silence, as `stravelle --frames` does.
    if (settingFromEnvironment("FIXED_FRAMES", 0) > 0) options.frames = 1 << 20;
    state.SetLabel(format("{0} {1}x{2}", map, options.width, options.height));
    for (auto _ : state) {
        AssetFiles files(locateAssetsFolder());
        const detrix::GameContent content(files);
        const MatchChoice choice{some(map), some(std::string("TeamDeathmatch")), some(players), {}, {}};
        const auto match = checkMatchChoice(choice, choice, content);
        if (match.isLeft()) {
            state.SkipWithError(match.unsafeGetLeft().c_str());
            return;
        }
        const MatchStartRecorder recorder;
        const int status = kestrum::launch(options, [&match] {
            startUp();
            applyMatchChoice(match.unsafeGetRight());
        });
        // A fresh engine for the next case in this process: the last one's quit ended the next one's first frame.
        kestrum::FrameLoop::reset();
        if (status != 0) state.SkipWithError("The game ended with an error.");
        if (!recorder.error().empty()) state.SkipWithError(recorder.error().c_str());
        if (!recorder.started()) state.SkipWithError("The match did not start.");
        recorder.report(state);
    }
}

BENCHMARK(matchStart)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
} // namespace game
