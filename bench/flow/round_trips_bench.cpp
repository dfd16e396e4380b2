// Round trips between the menu and a match in one process, as a player makes them: Play on the main screen (a match
// against bots after the local server's short wait, shortened to MATCH_SECONDS, default 10), the victory screen's
// exit button once it shows, the main menu with its reward sequence, and back on the main screen. For each it prints
// the time from the exit to the reward sequence's start and the resident memory once the main screen shows again:
//
//     SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy build/release/bin/flow_bench --benchmark_filter=roundTrips
//
// ROUND_TRIPS sets their number (default 10). The goals: the exit to the rewards in under 1.5 s, and the memory after
// the tenth within 10% of that after the second. The first trip's match, eight seconds after Play, and the main screen
// after it are kept in /tmp/stravelle_flow_bench_trip_match.png and /tmp/stravelle_flow_bench_trip_menu.png.
#include <algorithm>
#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>

#include "../support/process_stats.h"
#include "game/match/hud/match_windows.h"
#include "in_process_game.h"
#include "menus/framework/screen_events.h"
#include "platform/engine/render/graphics.h"

namespace flow {
namespace {

/// Frames on the main screen before its memory is read, so that what its entry started has settled.
constexpr int settleFrames = 120;
/// How far into the first match its picture is taken.
constexpr double matchShotSeconds = 8;
/// The longest that one step of a round trip may take.
constexpr double stepTimeoutSeconds = 180;

/// The finish screen's exit button, once it shows: the victory screen's, or the small window's of a lone player.
Handle<SceneNode> shownExitButton() {
    if (const auto victory = kestrum::findObjectOfType<game::VictoryScreen>();
        victory && victory->exitGame.get() && victory->exitGame->activeInHierarchy())
        return victory->exitGame;
    if (const auto window = kestrum::findObjectOfType<game::OldFinishedGameWindow>();
        window && window->exitGame.get() && window->exitGame->activeInHierarchy())
        return window->exitGame;
    return {};
}

struct Trip {
    double exitToRewardsSeconds = 0, residentMB = 0, heapMB = 0;
};

class RoundTrips {
public:
    explicit RoundTrips(int trips) : trips_(trips) {}

    void onFrame() {
        const auto now = Clock::now();
        if (Seconds(now - stepBegun_).count() > stepTimeoutSeconds) {
            error_ = format("Round trip {0} stayed longer than {1} s in step {2}.", done_.size() + 1,
                            stepTimeoutSeconds, static_cast<int>(step_));
            kestrum::Application::quit();
            return;
        }
        switch (step_) {
            case Step::LoadMenu:
                SceneManager::loadScene(MainEntryPoint::SCENE_NAME.name);
                next(Step::OnMainScreen, now);
                break;
            case Step::OnMainScreen: {
                auto* controller = settledController();
                if (!controller || activeScreenType(*controller) != some(GameScreenType::Main) ||
                    controller->waitingForServer.activated().value()) {
                    settled_ = 0;
                    break;
                }
                if (++settled_ < settleFrames) break;
                if (afterMatch_) {
                    done_.back().residentMB = processMegabytes();
                    done_.back().heapMB = heapInUseMegabytes();
                    if (done_.size() == 1)
                        kestrum::Graphics::captureScreenshot("/tmp/stravelle_flow_bench_trip_menu.png");
                }
                if (static_cast<int>(done_.size()) == trips_) {
                    kestrum::Application::quit();
                    break;
                }
                // What the Play button pushes while no campaign stage is chosen.
                (void)controller->handleEventForced(makeEvent<ScreenEvents::StartGame>(Option<CampaignStage>()));
                next(Step::Playing, now);
                break;
            }
            case Step::Playing:
                if (done_.empty() && !matchShot_ && Seconds(now - stepBegun_).count() > matchShotSeconds) {
                    kestrum::Graphics::captureScreenshot("/tmp/stravelle_flow_bench_trip_match.png");
                    matchShot_ = true;
                }
                if (const auto exit = shownExitButton()) {
                    click(exit);
                    exitAt_ = now;
                    next(Step::Returning, now);
                }
                break;
            case Step::Returning: {
                const auto entry = mainEntryPoint();
                auto* controller = entry.get() ? entry->menuController() : nullptr;
                if (controller && activeScreenType(*controller) == some(GameScreenType::MatchRewards)) {
                    done_.push_back({Seconds(now - exitAt_).count(), 0});
                    afterMatch_ = true;
                    next(Step::OnMainScreen, now);
                }
                break;
            }
        }
    }

    void report(benchmark::State& state) const {
        if (!error_.empty()) state.SkipWithError(error_.c_str());
        std::fprintf(stderr, "%-11s %-28s %-27s %s\n", "round trip", "victory exit to rewards (s)",
                     "resident memory after (MB)", "allocated after (MB)");
        std::vector<double> waits;
        for (std::size_t i = 0; i < done_.size(); ++i) {
            std::fprintf(stderr, "%-11zu %-28.3f %-27.1f %.1f\n", i + 1, done_[i].exitToRewardsSeconds,
                         done_[i].residentMB, done_[i].heapMB);
            waits.push_back(done_[i].exitToRewardsSeconds);
        }
        if (waits.empty()) return;
        std::ranges::sort(waits);
        const double median =
            waits.size() % 2 ? waits[waits.size() / 2] : (waits[waits.size() / 2 - 1] + waits[waits.size() / 2]) / 2;
        std::fprintf(stderr, "victory exit to rewards: least %.3f s, median %.3f s, most %.3f s (goal: under 1.5 s)\n",
                     waits.front(), median, waits.back());
        state.counters["exitToRewardsMedianS"] = median;
        state.counters["exitToRewardsMostS"] = waits.back();
        if (done_.size() >= 2 && done_[1].residentMB > 0) {
            const double last = done_.back().residentMB, second = done_[1].residentMB;
            std::fprintf(stderr,
                         "memory after round trip %zu: %.1f MB, after the second: %.1f MB, ratio %.3f (goal: at most "
                         "1.10)\n",
                         done_.size(), last, second, last / second);
            state.counters["memoryRatio"] = last / second;
        }
    }

private:
    enum class Step { LoadMenu, OnMainScreen, Playing, Returning };

    void next(Step step, Clock::time_point now) {
        step_ = step;
        stepBegun_ = now;
        settled_ = 0;
    }

    int trips_;
    Step step_ = Step::LoadMenu;
    Clock::time_point stepBegun_ = Clock::now(), exitAt_;
    int settled_ = 0;
    bool afterMatch_ = false, matchShot_ = false;
    std::vector<Trip> done_;
    std::string error_;
};

void roundTrips(benchmark::State& state) {
    server::MatchmakingOptions matchmaking;
    matchmaking.botMatchWait = std::chrono::milliseconds(300);
    matchmaking.timeLimitFrames = 60 * bench::settingFromEnvironment("MATCH_SECONDS", 10);
    runGames(state, "stravelle_flow_bench", {.matchmaking = matchmaking},
             [] { return RoundTrips(bench::settingFromEnvironment("ROUND_TRIPS", 10)); });
}

BENCHMARK(roundTrips)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
} // namespace flow
