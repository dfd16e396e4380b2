// The skill tree screen at 1920 by 1080: opening it for a weapon, and a frame while it shows. Goals: under 100 ms to
// open, under 4 ms of the main thread a frame.
#include <benchmark/benchmark.h>
#include <time.h>

#include "core/json/config.h"
#include "game/start_up.h"
#include "menus/registration.h"
#include "menus/skills/skill_tree_screen.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/render/graphics.h"
#include "platform/engine/window/window.h"
#include "progression/data/database/kestrum_db.h"

namespace menus {
namespace {

// Both benchmarks build one of these first, before the window and the screen, so the types are
// registered and the assets mounted by the time a template is required. It holds the weapon, the
// player's state and the event sinks that `open` hands to the screen.
struct World {
    World() {
        FrameLoop::reset();
        game::registerTypes();
        Resources::mount(Resources::findAssetsFolder());
        registerMenuTypes();
        KestrumDB::Init();
        // The screen set loads the template once, with the menu.
        Resources::require<SceneNode>("templates/menus/skills/skill_tree_screen");
        weapon = Resources::require<RangedWeaponDataAsset>("db/weapons/shotgun");
        const TechnologyFor owner{Either<Handle<CharacterDataAsset>, Handle<RangedWeaponDataAsset>>::Right(weapon)};
        // Doubled braces are `format`'s escape for one literal brace, so `{{"e": [null, 0, 0]`
        // comes out as `{"e": [null, 0, 0]`. The weapon's guid is the only argument and fills both
        // places marked `{0}`.
        const auto json = format(R"({{"state": {{
            "user": {{"nickname": "Kestrel", "softCurrency": 1200, "hardCurrency": 40, "availableAdSpins": 0,
                     "skinTokens": 5, "researchTokens": 12, "character": "{0}",
                     "chestKeys": {{"poolKeys": 0, "spinKeys": 0, "lastChestKeysChange": 0}}, "nextOffersRefresh": 0,
                     "dailyQuestRefresh": 0, "doublers": 0,
                     "dailyQuests": {{"e": [null, 0, 0], "m": [null, 0, 0], "h": [null, 0, 0]}},
                     "tutorialsPassed": 0, "claimedRewards": [], "mmr": 1000, "expandedStorageLevel": 0,
                     "campaignStage": 0}},
            "upgradables": [{{"guid": "{0}", "xp": 300, "unlocked": true}}],
            "technologies": [], "selectedStartingWeapons": {{}}, "skinParts": {{}}}}}})",
                                 owner.upgradableGuid().asString());
        state.setValue(Config::parseJson(json).rightOrThrow().get("state", GameState::parser(MMR{1000})));
        // Has to follow `setValue`, since `state` holds a null pointer until then. The JSON lists
        // no technologies, so this is the one unlocked here.
        state.value()->unlockTechnology(owner.technologies().levels[0].slot2, true);
    }

    // Built afresh for each `open`. Edits from the tree go straight into the `GameState` that
    // `state` points to, without a `setValue` here, and queued actions are dropped.
    SkillTreeScreenSession session() const {
        // The callback captures this copy instead of `this`; its shared pointer leads to the same
        // `GameState`.
        const auto cell = state;
        return {
            .gameStateRx = state,
            .technologyCostLadder = {NonEmpty<>::toNonEmpty(ImmutableArray<UnlockCostResearchTokens>{{5}}).get()},
            .technologyLevelLadder = {NonEmpty<>::toNonEmpty(ImmutableArray<Level>{Level(0), Level(2)}).get()},
            .research = {RxVal<Option<ResearchTalentTutorial>>::constant(None), RxRef<Option<UiTutorial>>(None)},
            .tree = {.techsCanBeAdditive = {false},
                     .techsCanBeAdditiveCampaign = {true},
                     .researchTalentTutorialOpt = RxVal<Option<ResearchTalentTutorial>>::constant(None),
                     .activeUiTutorialOpt = RxRef<Option<UiTutorial>>(None),
                     .editState = [cell](const std::function<void(GameState&)>& edit) { edit(*cell.value()); },
                     .queueAction = [](SessionActionPtr) {}},
            .setTechnologiesNotificationSeen = nullptr,
        };
    }

    // The caller keeps the returned pointer for as long as the tree is to show; `openSkillTree`
    // resets it to end one showing before the next.
    std::shared_ptr<SkillTreeScreen::Init> open(Handle<SkillTreeScreen> screen) const {
        return SkillTreeScreen::Init::applyWeapon(screen, events, session(), weapon, true, RxRef<bool>(false),
                                                  RxVal<bool>::constant(false));
    }

    Handle<RangedWeaponDataAsset> weapon;
    // Null until the constructor fills it. The function answers false for every pair, so it never
    // reports two states as equal.
    RxRef<std::shared_ptr<GameState>> state{nullptr, [](const auto&, const auto&) { return false; }};
    EventStream events{.push = [](const ScreenEventPtr&) { return true; },
                       .forcePush = [](const ScreenEventPtr&) {},
                       .blockEvents = AtLeastOne()};
};

/// From a click on a weapon's tile to the first drawn frame of its tree: the screen's runtime part, the buttons and
/// their icons, and that frame's layout and drawing.
void openSkillTree(benchmark::State& state) {
    const World world;
    const Window window({.width = 1920, .height = 1080, .offscreen = true});
    // Instantiated once, outside the timed loop, so an iteration measures only opening the tree on
    // an existing screen.
    const auto screen = instantiate(Resources::require<SceneNode>("templates/menus/skills/skill_tree_screen"))
                            ->getComponent<SkillTreeScreen>();
    FrameLoop::stepFrames(2);
    for (auto _ : state) {
        auto shown = world.open(screen);
        FrameLoop::step();
        // Letting go of the tree and the frame after it are left out of the time, and each
        // iteration starts from a screen whose last showing was released.
        state.PauseTiming();
        shown.reset();
        FrameLoop::step();
        state.ResumeTiming();
    }
}
BENCHMARK(openSkillTree)->Unit(benchmark::kMillisecond)->UseRealTime();

// Counts only time the calling thread spends on a processor, not time it sleeps or waits: 2 s and
// 500000000 ns give 2500.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000 + static_cast<double>(now.tv_nsec) / 1e6;
}

/// One frame while the tree shows, and while its roulette runs; `mainThreadMs` is this thread's processor time a frame.
void skillTreeFrame(benchmark::State& state) {
    const World world;
    const Window window({.width = 1920, .height = 1080, .offscreen = true});
    const auto screen = instantiate(Resources::require<SceneNode>("templates/menus/skills/skill_tree_screen"))
                            ->getComponent<SkillTreeScreen>();
    const auto shown = world.open(screen);
    if (state.range(0) == 1) {
        // Set before the animation starts, and large so that the roulette keeps running through
        // the measured frames.
        screen->skillTree->animationSteps = 1000000;
        shown->tree()->playRandomUnlockAnimation("none", [] {});
    }
    // These frames take the first layout and drawing, and come before `before` is read so that
    // they stay out of the average.
    FrameLoop::stepFrames(3);
    const double before = threadCpuMs();
    for (auto _ : state) FrameLoop::step();
    // The loop has ended, so `iterations()` is the number of frames stepped: 600 ms over 200
    // frames gives 3.
    state.counters["mainThreadMs"] = (threadCpuMs() - before) / static_cast<double>(state.iterations());
    // From the last frame alone, not an average.
    state.counters["drawCalls"] = Graphics::stats().drawCalls;
}
// Argument 0 is the still tree, 1 the roulette. The CPU column covers all the process's threads,
// unlike `mainThreadMs`.
BENCHMARK(skillTreeFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

} // namespace
} // namespace menus
