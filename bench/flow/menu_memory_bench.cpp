// The memory of the menu scene at 1920x1080: the process's resident memory on an empty scene, signed in to a local
// server in this process, against the same once the main scene shows its main screen, and once it has gone again:
//
//     SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy build/release/bin/flow_bench --benchmark_filter=menuSceneMemory
//
// The goal: the menu scene under 200 MB, at its peak too, and the empty scene's memory again once it has gone. The main
// scene is then loaded and left a second time, which tells what its first visit started for good from what each visit
// leaves. The main screen's last frame is kept in /tmp/stravelle_flow_bench_menu.png.
#include <cstdio>

#include <benchmark/benchmark.h>

#include "in_process_game.h"
#include "platform/engine/render/graphics.h"

namespace flow {
namespace {

/// Frames on a scene before its memory is read, so that what its start began has settled.
constexpr int settleFrames = 120;
constexpr double timeoutSeconds = 60;

class MenuSceneMemory {
public:
    /// On the empty scene, signed in; the main scene is loaded once its memory is read.
    void onFrame() {
        if (Seconds(Clock::now() - begun_).count() > timeoutSeconds) {
            error_ = format("Stayed longer than {0} s in step {1}.", timeoutSeconds, static_cast<int>(step_));
            kestrum::Application::quit();
            return;
        }
        switch (step_) {
            case Step::Empty:
                if (++settled_ < settleFrames) break;
                beforeMB_ = processMegabytes();
                beforeAnonMB_ = processMegabytes("RssAnon:");
                SceneManager::loadScene(MainEntryPoint::SCENE_NAME.name);
                next(Step::Menu);
                loadedAt_ = begun_;
                break;
            case Step::Menu: {
                const auto entry = mainEntryPoint();
                if (builtSeconds_ == 0 && entry.get() && entry->menuController())
                    builtSeconds_ = Seconds(Clock::now() - loadedAt_).count();
                auto* controller = settledController();
                if (!controller || activeScreenType(*controller) != some(GameScreenType::Main) ||
                    controller->waitingForServer.activated().value()) {
                    settled_ = 0;
                    break;
                }
                // The login of the scene's start is part of its load.
                if (settled_++ == 0 && !secondVisit_) startSeconds_ = Seconds(Clock::now() - loadedAt_).count();
                if (settled_ < settleFrames) break;
                if (secondVisit_) {
                    SceneManager::loadScene("scenes/empty");
                    next(Step::EmptyAgain);
                    break;
                }
                withMenuMB_ = processMegabytes();
                // The picture's own buffers come after, so the scene's load and stay are read apart from them.
                menuPeakMB_ = processMegabytes("VmHWM:");
                kestrum::Graphics::captureScreenshot("/tmp/stravelle_flow_bench_menu.png");
                next(Step::Shot);
                break;
            }
            case Step::Shot:
                // The picture is taken as the frame is drawn.
                if (++settled_ < 2) break;
                SceneManager::loadScene("scenes/empty");
                next(Step::EmptyAgain);
                break;
            case Step::EmptyAgain:
                if (mainEntryPoint().get() || ++settled_ < settleFrames) break;
                if (secondVisit_) {
                    afterSecondMB_ = processMegabytes();
                    kestrum::Application::quit();
                    break;
                }
                afterMB_ = processMegabytes();
                afterAnonMB_ = processMegabytes("RssAnon:");
                peakMB_ = processMegabytes("VmHWM:");
                secondVisit_ = true;
                SceneManager::loadScene(MainEntryPoint::SCENE_NAME.name);
                next(Step::Menu);
                break;
        }
    }

    void report(benchmark::State& state) const {
        if (!error_.empty()) state.SkipWithError(error_.c_str());
        std::fprintf(stderr,
                     "the main scene's load, its login included, to its menu controller built: %.3f s, started at the "
                     "main screen after the first transition: %.3f s\n",
                     builtSeconds_, startSeconds_);
        std::fprintf(stderr, "resident memory on the empty scene, signed in: %.1f MB\n", beforeMB_);
        std::fprintf(stderr,
                     "with the menu scene at its main screen: %.1f MB (the menu scene's share: %.1f MB, goal: under "
                     "200 MB)\n",
                     withMenuMB_, withMenuMB_ - beforeMB_);
        std::fprintf(stderr, "the peak before the main screen's picture is taken: %.1f MB\n", menuPeakMB_);
        std::fprintf(stderr, "on the empty scene again: %.1f MB; the process's peak: %.1f MB\n", afterMB_, peakMB_);
        std::fprintf(
            stderr,
            "of which anonymous, which the process can give back, beside the pages mapped from files: %.1f MB on the "
            "empty scene, %.1f MB once the menu has gone\n",
            beforeAnonMB_, afterAnonMB_);
        std::fprintf(stderr, "on the empty scene after a second visit of the menu scene: %.1f MB\n", afterSecondMB_);
        state.counters["loadToBuiltS"] = builtSeconds_;
        state.counters["loadToStartS"] = startSeconds_;
        state.counters["emptyMB"] = beforeMB_;
        state.counters["menuMB"] = withMenuMB_;
        state.counters["menuShareMB"] = withMenuMB_ - beforeMB_;
        state.counters["menuPeakMB"] = menuPeakMB_;
        state.counters["emptyAgainMB"] = afterMB_;
        state.counters["emptyAnonMB"] = beforeAnonMB_;
        state.counters["emptyAgainAnonMB"] = afterAnonMB_;
        state.counters["emptyAfterTwoMB"] = afterSecondMB_;
        state.counters["peakMB"] = peakMB_;
    }

private:
    enum class Step { Empty, Menu, Shot, EmptyAgain };

    void next(Step step) {
        step_ = step;
        settled_ = 0;
        begun_ = Clock::now();
    }

    Step step_ = Step::Empty;
    int settled_ = 0;
    Clock::time_point begun_ = Clock::now(), loadedAt_;
    double builtSeconds_ = 0, startSeconds_ = 0;
    double beforeMB_ = 0, withMenuMB_ = 0, menuPeakMB_ = 0, afterMB_ = 0, peakMB_ = 0, afterSecondMB_ = 0;
    double beforeAnonMB_ = 0, afterAnonMB_ = 0;
    /// Set once the main scene has gone the first time: its second visit takes no figures but the last.
    bool secondVisit_ = false;
    std::string error_;
};

void menuSceneMemory(benchmark::State& state) {
    runGames(state, "stravelle_flow_bench_memory", {.width = 1920, .height = 1080}, [] { return MenuSceneMemory(); });
}

BENCHMARK(menuSceneMemory)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
} // namespace flow
