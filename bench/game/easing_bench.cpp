// What the camera's easing of what the player must see from under the on-screen controls costs the main thread:
//
//     SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null build/release/bin/game_bench --benchmark_filter=easingAside
//
// One match of eight on the foundry at 1280x720 (EASING_SIZE=WIDTHxHEIGHT for another), played as the fight bench
// plays it, with the easing run or skipped in each frame as a fixed draw decides, so that both halves meet the same
// fight, the same picture and the same load: a skipped frame holds the view where the easing put it. From one second
// after the start, for EASING_SECONDS (40 by default): `onCpuMs` and `offCpuMs` are the main thread's mean processor
// time a frame with the easing and without, `onOwnMs` and `offOwnMs` its own time (outside `Present`); `cpuShare` and
// `ownShare` are what the easing adds, as a share of the frame with it, over all frames but each half's slowest
// hundredth, where the machine's other work decides; `busiestRatio` is the busiest frame's processor time with the
// easing over the busiest without. The goal: at most 0.02 of the frame. EASING_SAME=1 runs the easing in both
// halves, which shows what the halves differ by alone.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "../support/frame_hook.h"
#include "../support/process_stats.h"
#include "core/fields/assets_folder.h"
#include "game/match/session/detrix_stats.h"
#include "game/start_up.h"
#include "game/tester/match_choice.h"
#include "game/utils/dev_switches.h"
#include "platform/engine/launch.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/loop/time.h"
#include "sim/maps/game_content.h"
#include "sim/state/frame.h"

namespace game {
namespace {

using namespace bench;

constexpr int players = 8;
/// The first second of the match is not measured.
constexpr double settleSeconds = 1;

/// The local player runs towards the middle, where the bots meet, and fights there, as in the fight bench.
std::string fightScript() {
    std::string script = "wait 10\ndown D\nwait 100\nup D\n";
    for (int i = 0; i < 200; ++i) {
        script += "down A\nwait 20\nup A\nkey Space\ndown D\nwait 20\nup D\nclick 900 360\nwait 20\n";
    }
    return script;
}

/// Each frame's times by whether the easing ran in it, and the switch turned at the start of each turn.
class EasingRecorder {
public:
    EasingRecorder() { RenderingSwitches::easeClearOfControls().setValue(true); }
    ~EasingRecorder() { RenderingSwitches::easeClearOfControls().setValue(true); }

    bool started() const { return startedAt_ >= 0; }

    void report(benchmark::State& state) const {
        const auto& on = times_[1];
        const auto& off = times_[0];
        state.counters["onFrames"] = static_cast<double>(on.own.size());
        state.counters["offFrames"] = static_cast<double>(off.own.size());
        state.counters["onCpuMs"] = trimmedMean(on.cpu) * 1e3;
        state.counters["offCpuMs"] = trimmedMean(off.cpu) * 1e3;
        state.counters["onOwnMs"] = trimmedMean(on.own) * 1e3;
        state.counters["offOwnMs"] = trimmedMean(off.own) * 1e3;
        const auto share = [](const std::vector<double>& with, const std::vector<double>& without) {
            const double a = trimmedMean(with), b = trimmedMean(without);
            return a > 0 ? (a - b) / a : 0;
        };
        state.counters["cpuShare"] = share(on.cpu, off.cpu);
        state.counters["ownShare"] = share(on.own, off.own);
        const double busiestOff = percentile(off.cpu, 1);
        state.counters["busiestRatio"] = busiestOff > 0 ? percentile(on.cpu, 1) / busiestOff : 0;
    }

private:
    /// The mean of all but the slowest hundredth.
    static double trimmedMean(std::vector<double> values) {
        std::ranges::sort(values);
        values.resize(values.size() - values.size() / 100);
        return mean(values);
    }

    void onFrameStart(const EndedFrame& ended) {
        const auto& easing = RenderingSwitches::easeClearOfControls();
        const double now = kestrum::Time::unscaledTime();
        if (startedAt_ < 0) {
            const detrix::Frame* frame = QELDetrixGame::currentFrame();
            if (frame && frame->Global().gameStarted) startedAt_ = now;
            return;
        }
        const double since = now - startedAt_;
        // The frame that ended ran as the switch stood at its start.
        if (measuring_) times_[turnOn_ ? 1 : 0].add(ended);
        if (since >= settleSeconds + measuredSeconds_) {
            kestrum::Application::quit();
            return;
        }
        measuring_ = since >= settleSeconds;
        turnOn_ = !measuring_ || (draws_() & 1) != 0;
        const bool wanted = turnOn_ || same_;
        if (easing.value() != wanted) easing.setValue(wanted);
    }

    double measuredSeconds_ = secondsFromEnvironment("EASING_SECONDS", 40);
    const bool same_ = settingFromEnvironment("EASING_SAME", 0) > 0;
    double startedAt_ = -1;
    /// Whether the frame that starts counts, and in the half with the easing.
    bool measuring_ = false, turnOn_ = true;
    /// Which half each frame falls in, drawn so that nothing that comes every other frame or so leans on one half.
    std::minstd_rand draws_{7};
    /// Without the easing, then with it.
    FrameTimes times_[2];
    /// Last: made after what it fills, and gone before it.
    FrameHook hook_{[this](const EndedFrame& ended) { onFrameStart(ended); }};
};

void easingAside(benchmark::State& state) {
    const std::string scriptFile = "/tmp/stravelle_easing_bench.input";
    std::ofstream(scriptFile) << fightScript();
    kestrum::LaunchOptions options;
    options.flags.commandLine = {"stravelle"};
    options.dataFolder = "/tmp/stravelle_easing_bench";
    // As `stravelle` starts with a match chosen: on the phone's platform, with its on-screen controls.
    options.scene = "tester";
    options.inputFile = scriptFile;
    options.uncapped = true;
    const char* size = std::getenv("EASING_SIZE");
    int width = 0, height = 0;
    if (size && std::sscanf(size, "%dx%d", &width, &height) == 2 && width > 0 && height > 0) {
        options.width = width;
        options.height = height;
    }
    for (auto _ : state) {
        AssetFiles files(locateAssetsFolder());
        const detrix::GameContent content(files);
        const MatchChoice choice{
            some(std::string("foundry")), some(std::string("TeamDeathmatch")), some(players), {}, {}};
        const auto match = checkMatchChoice(choice, choice, content);
        if (match.isLeft()) {
            state.SkipWithError(match.unsafeGetLeft().c_str());
            return;
        }
        const EasingRecorder recorder;
        const int status = kestrum::launch(options, [&match] {
            startUp();
            applyMatchChoice(match.unsafeGetRight());
        });
        kestrum::FrameLoop::reset();
        if (status != 0) state.SkipWithError("The game ended with an error.");
        if (!recorder.started()) state.SkipWithError("The match did not start.");
        recorder.report(state);
    }
}

BENCHMARK(easingAside)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
} // namespace game
