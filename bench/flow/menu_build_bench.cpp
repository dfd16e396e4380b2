// The main thread's busiest frames as the main scene loads and builds its menu, signed in to a local server in this
// process: from the empty scene, the scene loaded in steps as the first scene loads it, its login, the frame that
// builds the menu controller and the main screen's first frames, until the main screen has stood settled a while;
// then the empty scene again and another visit:
//
//     SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy build/release/bin/flow_bench --benchmark_filter=menuBuild
//
// For each visit it prints the processor time of the frame that built the menu controller and of the busiest frame
// of the visit, with how many frames after the load that one came (goal: under 25 ms), and the frames that showed the
// scene and made a drawing program, which the driver compiles in that frame. MENU_VISITS sets their number
// (default 3): the first makes the scene's pictures and templates, the later ones find what stays made. MENU_SIZE sets
// the window (default 1280x720); the engine starts once a process, so each size is a run of its own.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "../support/frame_hook.h"
#include "../support/process_stats.h"
#include "flow/startup/main_scene_load.h"
#include "in_process_game.h"
#include "platform/engine/render/device/graphics_device.h"

namespace flow {
namespace {

/// Frames on a settled main screen, and on the empty scene, before the next step.
constexpr int settleFrames = 120;
constexpr double timeoutSeconds = 90;

/// Main-thread processor seconds of a frame above which the visit lists it.
constexpr double overBudget = 0.025;

std::size_t programCount() {
    const auto* device = kestrum::GraphicsDevice::current();
    return device ? device->programCount() : 0;
}

struct Visit {
    /// Main-thread processor seconds.
    double buildFrame = 0, busiest = 0;
    int busiestAt = 0, builtAt = 0;
    /// Each frame over budget, with how many frames after the load it came.
    std::vector<std::pair<int, double>> over;
    /// Each frame that showed the scene and made drawing programs, with how many.
    std::vector<std::pair<int, std::size_t>> programsShown;
};

class MenuBuild {
public:
    explicit MenuBuild(int visits) : visits_(visits) {}

    void onFrame() {
        const double now = bench::threadCpuSeconds();
        const double cpu = now - std::exchange(lastCpu_, now);
        if (Seconds(Clock::now() - begun_).count() > timeoutSeconds) {
            error_ = format("Visit {0} stayed longer than {1} s in step {2}.", done_.size() + 1, timeoutSeconds,
                            static_cast<int>(step_));
            kestrum::Application::quit();
            return;
        }
        switch (step_) {
            case Step::Empty:
                if (mainEntryPoint().get() || ++settled_ < settleFrames) break;
                if (static_cast<int>(done_.size()) == visits_) {
                    kestrum::Application::quit();
                    break;
                }
                loading_ = loadMainSceneHeld();
                loading_->allowSceneActivation = true;
                visit_ = {};
                frames_ = 0;
                programs_ = programCount();
                next(Step::Menu);
                break;
            case Step::Menu: {
                // `cpu` is the frame that has just ended, the first of them the one that started the load.
                ++frames_;
                if (cpu > overBudget) visit_.over.emplace_back(frames_, cpu);
                // Activated in its update, the scene was drawn in the frame that has just ended.
                const auto programs = programCount();
                const auto before = std::exchange(programs_, programs);
                if (programs > before && loading_->isDone())
                    visit_.programsShown.emplace_back(frames_, programs - before);
                if (cpu > visit_.busiest) {
                    visit_.busiest = cpu;
                    visit_.busiestAt = frames_;
                }
                const auto entry = mainEntryPoint();
                if (visit_.builtAt == 0 && entry.get() && entry->menuController()) {
                    visit_.builtAt = frames_;
                    visit_.buildFrame = cpu;
                }
                auto* controller = settledController();
                if (!controller || activeScreenType(*controller) != some(GameScreenType::Main) ||
                    controller->waitingForServer.activated().value()) {
                    settled_ = 0;
                    break;
                }
                if (++settled_ < settleFrames) break;
                done_.push_back(visit_);
                SceneManager::loadScene("scenes/empty");
                next(Step::Empty);
                break;
            }
        }
    }

    void report(benchmark::State& state) const {
        if (!error_.empty()) state.SkipWithError(error_.c_str());
        std::fprintf(stderr, "%-6s %-32s %s\n", "visit", "menu controller's build frame", "busiest frame of the visit");
        double busiest = 0, build = 0;
        std::size_t programsShown = 0;
        for (std::size_t i = 0; i < done_.size(); ++i) {
            const auto& visit = done_[i];
            std::fprintf(stderr, "%-6zu %6.1f ms, frame %-17d %6.1f ms, frame %d\n", i + 1, visit.buildFrame * 1e3,
                         visit.builtAt, visit.busiest * 1e3, visit.busiestAt);
            for (const auto& [frame, seconds] : visit.over)
                std::fprintf(stderr, "       over 25 ms: frame %d, %.1f ms\n", frame, seconds * 1e3);
            for (const auto& [frame, made] : visit.programsShown) {
                std::fprintf(stderr, "       shown and made %zu drawing programs: frame %d\n", made, frame);
                programsShown += made;
            }
            busiest = std::max(busiest, visit.busiest);
            build = std::max(build, visit.buildFrame);
        }
        std::fprintf(stderr, "the busiest frame of all visits: %.1f ms (goal: under 25 ms)\n", busiest * 1e3);
        state.counters["buildFrameMs"] = build * 1e3;
        state.counters["busiestFrameMs"] = busiest * 1e3;
        state.counters["programsInShownFrames"] = static_cast<double>(programsShown);
        if (!done_.empty()) state.counters["firstVisitBusiestMs"] = done_.front().busiest * 1e3;
    }

private:
    enum class Step { Empty, Menu };

    void next(Step step) {
        step_ = step;
        settled_ = 0;
        begun_ = Clock::now();
    }

    int visits_;
    Step step_ = Step::Empty;
    int settled_ = 0, frames_ = 0;
    std::size_t programs_ = 0;
    std::shared_ptr<AsyncOperation> loading_;
    Clock::time_point begun_ = Clock::now();
    double lastCpu_ = bench::threadCpuSeconds();
    Visit visit_;
    std::vector<Visit> done_;
    std::string error_;
};

void menuBuild(benchmark::State& state) {
    int width = 1280, height = 720;
    if (const char* size = std::getenv("MENU_SIZE")) std::sscanf(size, "%dx%d", &width, &height);
    state.SetLabel(format("{0}x{1}", width, height));
    runGames(state, "stravelle_flow_bench_build", {.width = width, .height = height},
             [] { return MenuBuild(bench::settingFromEnvironment("MENU_VISITS", 3)); });
}

BENCHMARK(menuBuild)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
} // namespace flow
