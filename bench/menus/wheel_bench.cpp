// The wheel of fortune at 1920 by 1080 while its highlight steps round. Goal: 60 frames a second, under 4 ms of the
// main thread a frame.
#include <benchmark/benchmark.h>
#include <time.h>

#include "core/json/config.h"
#include "game/data/database/kestrum_db.h"
#include "game/start_up.h"
#include "menus/registration.h"
#include "menus/wheel/spin_wheel_screen.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/render/graphics.h"
#include "platform/engine/window/window.h"

namespace menus {
namespace {

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000 + static_cast<double>(now.tv_nsec) / 1e6;
}

/// One frame while the highlight runs: a spin of an hour, so that it never stops.
void wheelSpinningFrame(benchmark::State& state) {
    FrameLoop::reset();
    game::registerTypes();
    Resources::mount(Resources::findAssetsFolder());
    registerMenuTypes();
    KestrumDB::Init();
    const Window window({.width = 1920, .height = 1080, .offscreen = true});
    const auto json = format(R"({{"state": {{
        "user": {{"nickname": "Kestrel", "softCurrency": 1200, "hardCurrency": 40, "availableAdSpins": 1,
                 "skinTokens": 5, "researchTokens": 12, "character": "{0}",
                 "chestKeys": {{"poolKeys": 0, "spinKeys": 7, "lastChestKeysChange": 0}}, "nextOffersRefresh": 0,
                 "dailyQuestRefresh": 0, "doublers": 2,
                 "dailyQuests": {{"e": [null, 0, 0], "m": [null, 0, 0], "h": [null, 0, 0]}}, "tutorialsPassed": 0,
                 "claimedRewards": [], "mmr": 1000, "expandedStorageLevel": 0, "campaignStage": 0}},
        "upgradables": [], "technologies": [], "selectedStartingWeapons": {{}}, "skinParts": {{}}}}}})",
                             GameConfigAsset::instance()->charactersData.characters.at(0)->guid.asString());
    const RxRef<std::shared_ptr<GameState>> gameState(
        Config::parseJson(json).rightOrThrow().get("state", GameState::parser(MMR{1000})),
        [](const auto&, const auto&) { return false; });
    const auto screen = instantiate(Resources::require<SceneNode>("templates/menus/wheel/spin_wheel_screen"))
                            ->getComponent<SpinWheelScreen>();
    screen->duration = {qel::lib::Duration(3600000), qel::lib::Duration(3600000)};
    using T = WofRewardType;
    const Same8<WofReward> rewards{{T::SoftCurrency, 150}, {T::ResearchToken, 2},  {T::Doubler, 1},
                                   {T::SkinToken, 3},      {T::SoftCurrency, 400}, {T::ResearchToken, 5},
                                   {T::SkinToken, 8},      {T::SoftCurrency, 1000}};
    DisposableTracker tracker;
    const EventStream events{.push = [](const ScreenEventPtr&) { return true; },
                             .forcePush = [](const ScreenEventPtr&) {},
                             .blockEvents = AtLeastOne()};
    SpinWheelScreen::Init wheel(
        screen, tracker, events,
        SpinWheelSession{gameState, RxVal<ChestKeys>::constant(ChestKeys{7}), ChestKeys{3}, rewards,
                         RxVal<bool>::constant(true), RxVal<bool>::constant(true),
                         RxVal<Option<SpinWheelOfFortuneTutorial>>::constant(None), RxRef<Option<UiTutorial>>(None)},
        {}, RxRef<std::uint32_t>(0), *GameConfigAsset::instance());
    FrameLoop::stepFrames(2);
    wheel.spin({Same8<>::Index::_4, true, EventCallback<bool>([](bool) {})});
    FrameLoop::stepFrames(3);
    const double before = threadCpuMs();
    for (auto _ : state) FrameLoop::step();
    state.counters["mainThreadMs"] = (threadCpuMs() - before) / static_cast<double>(state.iterations());
    state.counters["drawCalls"] = Graphics::stats().drawCalls;
    tracker.Dispose();
}
BENCHMARK(wheelSpinningFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

} // namespace
} // namespace menus
