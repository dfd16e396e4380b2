/*
 * Fills two debug console pages with switches for a running match and a button for a match of
 * bots. The first component to start claims a process-wide flag, keeps its node across scene loads
 * and hands the console callbacks that build the pages. The toggles reach their targets in two
 * ways: component toggles sweep the components found at the change, while the others read and
 * write a shared switch directly. A separate component marks a stored list of UI graphics dirty on
 * each update.
 */
#include "game/devtools/render_optimization_test.h"

#include "game/entry/main_entry_point.h"
#include "game/match/controller/game_controller.h"
#include "game/match/session/detrix_runner.h"
#include "game/match/world/team_components.h"
#include "game/rendering/rendering_optimization.h"
#include "game/sounds/sound_system.h"
#include "game/tester/bot_tests.h"
#include "game/utils/dev_switches.h"
#include "platform/engine/particles/particle_system.h"
#include "platform/engine/render/components/inert_settings.h"
#include "platform/engine/render/components/sprite_renderer.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/skeleton/skeleton_animation.h"
#include "platform/engine/ui/graphics/graphic.h"
#include "records/game_events.h"
#include "toolkit/console/dconsole.h"

namespace game {
namespace {

// Adapts a reactive switch to the getter and setter pair that a toggle takes. Both closures hold
// their own copy of `rx`, so they stay usable after the caller's variable is gone; writing goes
// through setValue, which is what lets subscribers hear the change.
Ref<bool> refOf(const RxRef<bool>& rx) {
    return Ref<>::a([rx] { return rx.value(); }, [rx](bool value) { rx.setValue(value); });
}

} // namespace

bool& RenderOptimizationTest::initialized() {
    static bool registered = false;
    return registered;
}

void RenderOptimizationTest::test() {
    const auto scene = SceneManager::activeScene();
    if (scene) RenderingOptimization::optimizeScene(*scene, fillMaterial, spriteMaterial);
}

void RenderOptimizationTest::setBackgrounds(bool active) {
    for (const auto& event : GameModeCodeEvent::instances().snapshot()) event->setBackgroundEnabled(active);
}

// The template's body is in this source file, so only code here can instantiate it; a call from
// another file would compile but not link.
template <class C>
void RenderOptimizationTest::register_(const std::string& label, std::function<void(bool, C&)> act,
                                       DConsoleRegistrar& registrar) {
    // Each call makes a new switch that starts at true without looking at the components, so a
    // toggle can read on while its components are off.
    const RxRef<bool> on(true);
    // Only what is there at the change; later components keep their own state.
    (void)on.subscribeWithoutEmit(*registrar.tracker, [act](bool value) {
        // The search is repeated at each change, so the toggle holds no handles to components of a
        // scene that has since gone.
        for (const auto& component : findObjectsOfType<C>()) act(value, *component);
    });
    registrar.registerToggle(label, refOf(on));
}

void RenderOptimizationTest::registerRenderingTest(DConsoleRegistrar& registrar) {
    (void)registrar.register_("Migrate", [this] { test(); });
    register_<SpriteShapeRenderer>(
        "Terrains", [](bool on, SpriteShapeRenderer& c) { c.setEnabled(on); }, registrar);
    register_<SpriteRenderer>(
        "Sprites", [](bool on, SpriteRenderer& c) { c.setEnabled(on); }, registrar);
    register_<ParticleSystem>(
        "Particles", [](bool on, ParticleSystem& c) { c.setEnabled(on); }, registrar);
    register_<SkeletonAnimation>(
        "Skeletons", [](bool on, SkeletonAnimation& c) { c.setEnabled(on); }, registrar);
    (void)registrar.register_("Clear skeletons", [] {
        // Runs initialize() on each skeleton found at the press; unlike the toggles above it
        // leaves no state behind to switch back.
        for (const auto& skeleton : findObjectsOfType<SkeletonAnimation>()) skeleton->initialize();
    });
    registrar.registerToggle("Run game controller update", refOf(RenderingSwitches::runGameControllerDtxUpdate()));
    registrar.registerToggle("Enable main camera", refOf(RenderingSwitches::enableMainCamera()));
    registrar.registerToggle("Ease clear of controls", refOf(RenderingSwitches::easeClearOfControls()));
    registrar.registerToggle(
        "Run simulation",
        [] {
            // The runner is looked up at each read and each write, not captured, so the toggle
            // acts on whichever one is the default at that moment. With none, reading the toggle
            // throws just as setting it does.
            const auto runner = DetrixRunner::Default();
            if (!runner) throw InvalidOperationException("No simulation runner");
            return runner->runUpdate;
        },
        [](bool value) {
            const auto runner = DetrixRunner::Default();
            if (!runner) throw InvalidOperationException("No simulation runner");
            runner->runUpdate = value;
        });
    registrar.registerToggle("Run projectiles",
                             Ref<>::a([] { return GameController::Init::runProjectilesController(); },
                                      [](bool v) { GameController::Init::runProjectilesController() = v; }));
    registrar.registerToggle("Sound System",
                             Ref<>::a([] { return SoundSystem::enabled; }, [](bool v) { SoundSystem::enabled = v; }));
    (void)registrar.register_("Enable Backgrounds", [] { setBackgrounds(true); });
    (void)registrar.register_("Disable Backgrounds", [] { setBackgrounds(false); });
}

void RenderOptimizationTest::runHeadless() {
    if (!map) throw InvalidOperationException("The rendering test names no map");
    // Eight bots in all, by themselves, through a dispatcher that is undone however the match ends.
    const auto dispatcher = std::make_shared<qel::replays::ThreadSafeGameEventsDispatcher>();
    // A destructor does the clean-up so that it also happens when testBots throws. It holds a
    // reference only: `dispatcher` is declared earlier and is therefore destroyed later.
    const struct DisposeAtEnd {
        qel::replays::ThreadSafeGameEventsDispatcher& dispatcher;
        ~DisposeAtEnd() { dispatcher.Dispose(); }
    } disposeAtEnd{*dispatcher};
    (void)BotTests::testBots(BotTests::Args{map, gameMode, 4, dispatcher}, 0xFFFF, 0xFFFF, Rng::nowSeed().seed());
}

void RenderOptimizationTest::start() {
    // exchange returns the old value: the first instance gets false and goes on, a second gets
    // true and leaves without registering the pages again.
    if (std::exchange(initialized(), true)) return;
    // The callbacks below capture `this` and are registered with a tracker that is not disposed,
    // so the node has to outlive the scene. Without this call a scene load would leave the console
    // with a dangling pointer.
    dontDestroyOnLoad(Handle<SceneNode>(&node()));
    MainEntryPoint::initInput();
    auto& tracker = NeverDisposeDisposableTracker::instance();
    (void)DConsole::instance().registrarOnShow(tracker, "Rendering Test",
                                               [this](DConsole&, DConsoleRegistrar& r) { registerRenderingTest(r); });
    (void)DConsole::instance().registrarOnShow(tracker, "Headless", [this](DConsole&, DConsoleRegistrar& r) {
        (void)r.register_("Run test", [this] { runHeadless(); });
    });
}

// Replaces the stored list with what is there now; graphics added later are not in it until the
// next call.
void TestDirtyGraphics::collect() { graphics = node().getComponentsInChildren<Graphic>(true); }

void TestDirtyGraphics::update() {
    for (const auto& graphic : graphics) {
        // The list is not refreshed between frames, so a handle may have gone empty since it was
        // collected.
        if (!graphic) continue;
        // The four flags are independent: with `material` and `layout` set, a graphic gets both
        // marks in the same frame.
        if (all) graphic->setAllDirty();
        if (material) graphic->setMaterialDirty();
        if (layout) graphic->setLayoutDirty();
        if (vertices) graphic->setVerticesDirty();
    }
}

} // namespace game
