#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "../support/frame_hook.h"
#include "../support/process_stats.h"
#include "core/fields/assets_folder.h"
#include "game/character/appearance.h"
#include "game/match/camera/character_camera.h"
#include "game/match/loading/map_loading_controller.h"
#include "game/match/session/detrix_stats.h"
#include "game/start_up.h"
#include "game/tester/match_choice.h"
#include "platform/engine/launch.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/render/components/camera.h"
#include "platform/engine/render/graphics.h"
#include "platform/engine/scene/scene.h"
#include "sim/maps/game_content.h"
#include "sim/state/frame.h"

namespace game {
namespace {

using namespace bench;

/// Seconds of the fight that are measured, from the first frame of the map: 60, or FIGHT_SECONDS for a quick look.
double fightSeconds() { return secondsFromEnvironment("FIGHT_SECONDS", 60); }
constexpr int players = 8;

/// FIGHT_MAP names another map than the foundry.
std::string fightMap() {
    const char* map = std::getenv("FIGHT_MAP");
    return map && *map ? map : "foundry";
}

/// FIGHT_SIZE, as WIDTHxHEIGHT, sets the window's pixels; 1280x720 otherwise.
void sizeFromEnvironment(kestrum::LaunchOptions& options) {
    const char* size = std::getenv("FIGHT_SIZE");
    int width = 0, height = 0;
    if (size && std::sscanf(size, "%dx%d", &width, &height) == 2 && width > 0 && height > 0) {
        options.width = width;
        options.height = height;
    }
}
/// World units: a character's height, and the camera's distance from the fight, twice the game's own.
constexpr float characterHeight = 2, shotDistance = 30;

/// Seconds since the kernel started this process, to a hundredth: the program's own start-up counts too.
double secondsSinceProcessStart() {
    const auto fields = statFields("self");
    const unsigned long long startTicks = fields.size() > 19 ? std::stoull(fields[19]) : 0;
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 -
           static_cast<double>(startTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

/// The last frame of the fight.
constexpr const char* screenshotFile = "/tmp/stravelle_fight_bench.png";

/// The local player runs towards the middle, where the bots meet, and fights there.
std::string fightScript() {
    std::string script = "wait 10\ndown D\nwait 100\nup D\n";
    for (int i = 0; i < 200; ++i) {
        script += "down A\nwait 20\nup A\nkey Space\ndown D\nwait 20\nup D\nclick 900 360\nwait 20\n";
    }
    return script;
}

/// What each frame showed, read at the start of the next one from the engine's timing of the frame before.
class FightRecorder {
public:
    FightRecorder() {
        framer_ = kestrum::FrameLoop::hooks(kestrum::Phase::Layout).add([this] { frameTheFight(); });
    }
    ~FightRecorder() { kestrum::FrameLoop::hooks(kestrum::Phase::Layout).remove(framer_); }

    void report(benchmark::State& state) const {
        times_.report(state);
        state.counters["presentMs"] = mean(presentTimes_) * 1e3;
        state.counters["framesOver33Ms"] = static_cast<double>(
            std::ranges::count_if(times_.intervals, [](double interval) { return interval > 0.033; }));
        // After the first second of the fight, which loads what the fight shows first.
        const auto settled = std::ranges::find_if(startTimes_, [](double at) { return at >= 1; }) - startTimes_.begin();
        const std::span later = std::span(times_.intervals).subspan(static_cast<size_t>(settled));
        state.counters["worstLaterMs"] = later.empty() ? 0 : std::ranges::max(later) * 1e3;
        state.counters["laterOver25Ms"] =
            static_cast<double>(std::ranges::count_if(later, [](double interval) { return interval > 0.025; }));
        writeSlowFrames();
        state.counters["firstMapFrameS"] = firstMapFrameAt_;
        state.counters["loaderGoneS"] = loaderGoneAt_;
        state.counters["peakMB"] = peakMegabytes();
        state.counters["peakAtMapMB"] = peakAtMap_;
        state.counters["inView"] = mean(inView_);
        state.counters["alive"] = mean(alive_);
        state.counters["drawCalls"] = mean(drawCalls_);

        state.counters["triangles"] = mean(triangles_);
        state.counters["vertices"] = mean(vertices_);
        state.counters["passes"] = mean(passes_);
        state.counters["uploadMs"] = mean(uploads_) * 1e3;
        state.counters["worstUploadMs"] = uploads_.empty() ? 0 : std::ranges::max(uploads_) * 1e3;
        state.counters["uploadsOver4Ms"] =
            static_cast<double>(std::ranges::count_if(uploads_, [](double upload) { return upload > 0.004; }));
    }

private:
    /// With FRAME_LOG=FILE, the frames over 15 ms: when each began, in seconds of the steady clock and of the fight,
    /// and its wall, `Present` and processor milliseconds.
    void writeSlowFrames() const {
        const char* file = std::getenv("FRAME_LOG");
        if (!file) return;
        std::ofstream log(file);
        // Steady-clock seconds run to five digits before the point; perf gives microseconds.
        log << std::fixed << std::setprecision(6);
        for (size_t i = 0; i < times_.intervals.size(); ++i) {
            if (times_.intervals[i] <= 0.015) continue;
            log << clockTimes_[i] << ' ' << startTimes_[i] << ' ' << times_.intervals[i] * 1e3 << ' '
                << presentTimes_[i] * 1e3 << ' ' << times_.cpu[i] * 1e3 << '\n';
        }
    }

    void onFrameStart(const EndedFrame& ended) {
        const auto now = ended.now;
        if (begun_) {
            times_.add(ended);
            startTimes_.push_back(Seconds(ended.began - begunAt_).count());
            clockTimes_.push_back(Seconds(ended.began.time_since_epoch()).count());
            presentTimes_.push_back(ended.timing.present);
            const auto drawn = kestrum::Graphics::stats();
            drawCalls_.push_back(drawn.drawCalls);
            triangles_.push_back(drawn.triangles);
            vertices_.push_back(drawn.vertices);
            passes_.push_back(drawn.passes);
            uploads_.push_back(drawn.uploadSeconds);
            const auto [inView, alive] = charactersInView();
            inView_.push_back(inView);
            alive_.push_back(alive);
            if (loaderGoneAt_ == 0 && !kestrum::SceneManager::findScene(MapLoadingController::SCENE_NAME))
                loaderGoneAt_ = secondsSinceProcessStart();
            if (Seconds(now - begunAt_).count() < fightSeconds()) return;
            // Writing the picture takes as long as a few frames, so it comes in the last one, which is not counted.
            kestrum::Graphics::captureScreenshot(screenshotFile);
            kestrum::Application::quit();
            return;
        }
        const detrix::Frame* frame = QELDetrixGame::currentFrame();
        if (!frame || !frame->Global().gameStarted) return;
        // The frame that ran the start is the first to show the map behind the leaving loading screen.
        begun_ = true;
        begunAt_ = now;
        firstMapFrameAt_ = secondsSinceProcessStart();
        peakAtMap_ = peakMegabytes();
    }

    /// Moves the player's camera rig, after it has followed its character, to the middle of the living fighters and
    /// back to twice the game's distance, from the first frame that has a rig, under the loading screen: the game
    /// keeps one distance through a match, and what it draws under the loading screen is drawn at that distance.
    void frameTheFight() {
        const detrix::Frame* frame = QELDetrixGame::currentFrame();
        if (!frame) return;
        // Searching the scenes costs as much as a part of the frame, so the rig is looked up once.
        if (!rig_) rig_ = kestrum::findObjectOfType<CharacterCamera>();
        if (!rig_) return;
        Vector2 sum;
        int alive = 0;
        for (const auto& character : frame->GetAllCharacters()) {
            if (character.isDead()) continue;
            sum += toVector2(character.transform2D.position);
            ++alive;
        }
        if (alive == 0) {
            // Before the start nobody stands anywhere yet: the rig keeps its place and takes the distance.
            Vector3 place = rig_->transform().position();
            place.z = -shotDistance;
            rig_->transform().setPosition(place);
            return;
        }
        const Vector3 wanted(sum / static_cast<float>(alive) + Vector2(0, characterHeight), -shotDistance);
        shot_ = shotStarted_ ? shot_ + (wanted - shot_) * 0.1f : wanted;
        shotStarted_ = true;
        rig_->transform().setPosition(shot_);
    }

    /// The living characters on screen, and all the living.
    static std::pair<double, double> charactersInView() {
        const detrix::Frame* frame = QELDetrixGame::currentFrame();
        const auto camera = kestrum::Camera::main();
        if (!frame || !camera) return {0, 0};
        int count = 0, alive = 0;
        for (const auto& character : frame->GetAllCharacters()) {
            if (character.isDead()) continue;
            ++alive;
            const auto viewport = camera->worldToViewportPoint(Vector3(toVector2(character.transform2D.position)));
            count += viewport.x >= 0 && viewport.x <= 1 && viewport.y >= 0 && viewport.y <= 1;
        }
        return {count, alive};
    }

    kestrum::ListenerId framer_ = 0;
    Clock::time_point begunAt_;
    bool begun_ = false, shotStarted_ = false;
    Vector3 shot_;
    Handle<CharacterCamera> rig_;
    double firstMapFrameAt_ = 0, loaderGoneAt_ = 0, peakAtMap_ = 0;
    FrameTimes times_;
    std::vector<double> startTimes_, clockTimes_, presentTimes_, inView_, alive_;
    std::vector<double> drawCalls_, triangles_, vertices_, passes_, uploads_;
    /// Last: made after what it fills, and gone before it.
    FrameHook hook_{[this](const EndedFrame& ended) { onFrameStart(ended); }};
};

/// The game as `stravelle` starts it, four against four on the foundry, with the frame limit lifted: one minute of
/// fight from the first frame of the map. `ownMs` is the main thread's time outside the `Present` phase, where the
/// driver finishes drawing and swaps; `worstFrameMs` counts from the first frame of the map, `worstLaterMs` and
/// `laterOver25Ms` from one second after it. The goals are 100 fps, 3 ms of our own, no frame over 25 ms after the
/// first second, 300 MB and 3 s to the first map frame.
void eightPlayerFight(benchmark::State& state) {
    const std::string scriptFile = "/tmp/stravelle_fight_bench.input";
    std::ofstream(scriptFile) << fightScript();
    kestrum::LaunchOptions options;
    options.flags.commandLine = {"stravelle"};
    options.dataFolder = "/tmp/stravelle_fight_bench";
    // As `stravelle` starts with a match chosen: in the map tester, not at the first scene of the menus.
    options.scene = "tester";
    options.inputFile = scriptFile;
    options.uncapped = true;
    sizeFromEnvironment(options);
    for (auto _ : state) {
        const FightRecorder recorder;
        AssetFiles files(locateAssetsFolder());
        const detrix::GameContent content(files);
        const MatchChoice choice{some(fightMap()), some(std::string("TeamDeathmatch")), some(players), {}, {}};
        const auto match = checkMatchChoice(choice, choice, content);
        if (match.isLeft()) {
            state.SkipWithError(match.unsafeGetLeft().c_str());
            return;
        }
        const int status = kestrum::launch(options, [&match] {
            startUp();
            applyMatchChoice(match.unsafeGetRight());
        });
        if (status != 0) state.SkipWithError("The game ended with an error.");
        recorder.report(state);
    }
}

BENCHMARK(eightPlayerFight)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
} // namespace game
