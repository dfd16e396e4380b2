/*
 * Puts the match's developer tools behind console pages and, in debug builds, behind keys.
 * Initialize registers the pages; each page's callback fills a registrar with buttons, toggles and
 * choices that reach their setting through getter and setter closures, so a page keeps no copy of
 * a value. The pages and the per-frame shortcut watcher meet in the handles of DevTools and in the
 * reactive display switches, so a change made by key is what the page reads next. Bot matches have
 * a page of their own, registered by whoever can start a match.
 */
#include "game/console/dconsole_game.h"

#include "core/data/key_code_with_modifiers.h"
#include "game/console/lag_simulation_window.h"
#include "game/console/take_screenshot.h"
#include "game/match/session/session_config.h"
#include "game/utils/dev_switches.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/input/input.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/system/application.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/layout/layout_group.h"
#include "platform/engine/ui/tools/runtime_inspector.h"
#include "platform/relay/client/relay_client.h"
#include "sim/state/frame.h"
#include "toolkit/async/async.h"
#include "toolkit/console/dconsole.h"
#include "toolkit/console/dconsole_registrar.h"
#include "toolkit/input/input_exts.h"
#include "toolkit/runtime.h"

namespace game {
namespace {

/// What the pages and the shortcuts share: the pages are built once a process.
struct DevTools {
    Handle<SceneNode> runtimeInspector;
    Handle<LagSimulationWindow> lagWindow;
};

DevTools& devTools() { return untilReset<DevTools>(); }

void toggleRuntimeInspector() {
    // Taken by reference, so that the assignments below change the shared handle and not a local
    // copy.
    auto& inspector = devTools().runtimeInspector;
    if (inspector) {
        destroy(inspector);
        // It lasts until the end of the frame; the next press makes a new one.
        inspector = nullptr;
        return;
    }
    inspector = instantiate(Resources::require<SceneNode>(RuntimeInspector::TEMPLATE_PATH));
    dontDestroyOnLoad(inspector);
    inspector->setActive(true);
}

bool lagWindowShown() { return static_cast<bool>(devTools().lagWindow); }

/// Replaces any window, with a new one when `on`.
void showLagWindow(bool on) {
    // Turning it on while a window is shown destroys the old one first, so no window is left
    // without a handle. Clearing the handle makes lagWindowShown answer false at once.
    auto& window = devTools().lagWindow;
    if (window) destroy(Handle<SceneNode>(&window->node()));
    window = nullptr;
    if (on) window = LagSimulationWindow::create();
}

/// A reference cell over a reactive switch.
Ref<bool> refOf(const RxRef<bool>& rx) {
    // Both closures hold their own copy of rx, so the cell does not depend on the reference passed
    // in staying alive.
    return Ref<>::a([rx] { return rx.value(); }, [rx](bool value) { rx.setValue(value); });
}

/// Every component of type `T`, by its type or an interface, on an active node.
template <class T>
int disableAll() {
    int disabled = 0;
    // The search goes over SceneComponent and filters by dynamic_cast because T may be an
    // interface that is not itself a component type.
    for (const auto& component : findObjectsOfType<SceneComponent>()) {
        if (dynamic_cast<T*>(component.get()) == nullptr) continue;
        component->setEnabled(false);
        ++disabled;
    }
    return disabled;
}

template <class A>
Ref<A> configRef(A lockstep::DeterministicSessionConfig::*member) {
    // The config is fetched once for a row, and both closures keep that same pointer: the value
    // shown and the value written belong to one object, even if deterministicConfig later returns
    // another.
    const auto config = DetrixSessionConfig::deterministicConfig();
    return Ref<>::a([config, member] { return (*config).*member; },
                    [config, member](A value) { (*config).*member = value; });
}

void registerGameTests(IDisposableTracker& tracker) {
    (void)DConsole::instance().registrarOnShow(tracker, "Game tests", [](DConsole&, DConsoleRegistrar& registrar) {
        registrar.registerToggle("Show FPS and Ping", refOf(DisplaySwitches::showGameStats()));
        (void)registrar.register_("Toggle Runtime Inspector", [] { toggleRuntimeInspector(); });
        registrar.registerToggle("Player UI", refOf(DisplaySwitches::showPlayerUI()));
        registrar.registerToggle("Game UI", refOf(DisplaySwitches::showGameUI()));
        registrar.registerToggle("Input UI", refOf(DisplaySwitches::showInputUI()));
        (void)registrar.register_("Disable layout groups", [] { return disableAll<LayoutGroup>(); });
        (void)registrar.register_("Disable layout controllers", [] { return disableAll<LayoutController>(); });
        (void)registrar.register_("Disable Glyphwork", [] { return disableAll<Text>(); });
    });
}

void registerDetrix(IDisposableTracker& tracker) {
    (void)DConsole::instance().registrarOnShow(tracker, "Detrix", [](DConsole&, DConsoleRegistrar& registrar) {
        using Config = lockstep::DeterministicSessionConfig;
        (void)registrar.register_("Frame size", [] { return DConsoleGame::frameSize(); });
        registrar.registerToggle("Show detrix stats", refOf(DisplaySwitches::showDetrixStats()));
        registrar.registerToggle("Run in background thread", configRef(&Config::runInBackgroundThread));
        registrar.registerEnum("Background thread priority", configRef(&Config::backgroundThreadPriority),
                               std::array{lockstep::ThreadPriority::Lowest, lockstep::ThreadPriority::BelowNormal,
                                          lockstep::ThreadPriority::Normal, lockstep::ThreadPriority::AboveNormal,
                                          lockstep::ThreadPriority::Highest});
        registrar.registerEnum("Simulation rate", configRef(&Config::simulationRate), std::array{30, 60});
        registrar.registerEnum("Send rate", configRef(&Config::inputPacking), std::array{1, 2});
        registrar.registerEnum("Checksum interval", configRef(&Config::checksumInterval), std::array{0, 1, 20, 60});
    });
}

void registerCorvexLag(IDisposableTracker& tracker) {
    (void)DConsole::instance().registrarOnShow(tracker, "Corvex Lag", [](DConsole&, DConsoleRegistrar& registrar) {
        // The getter looks at the handle itself, so the toggle stays right when Ctrl+Alt+1 opens
        // or closes the window.
        registrar.registerToggle("Lag simulation window", lagWindowShown, showLagWindow);
    });
}

/// Ctrl and Alt held, Shift left alone.
bool shortcut(KeyCode key) { return KeyCodeWithModifiers(key, false, true, true).getKeyDown(EngineInput()); }

/// The debug build's keys for the lag simulation and the simulation's statistics, in every frame.
void watchShortcuts() {
    // This comes first so that the window's own keys below work from the frame in which it opens
    // and stop in the frame in which it closes.
    if (shortcut(KeyCode::Alpha1)) showLagWindow(!lagWindowShown());
    if (lagWindowShown()) {
        // Null without a relay client; the window can be open all the same.
        if (auto* simulation = LagSimulationWindow::simulation()) {
            if (shortcut(KeyCode::Q)) simulation->enabled = !simulation->enabled;
            if (shortcut(KeyCode::W)) LagSimulationWindow::changeLag(*simulation, LagSimulationWindow::LAG_STEP_MS);
            if (shortcut(KeyCode::E)) LagSimulationWindow::changeLag(*simulation, -LagSimulationWindow::LAG_STEP_MS);
        }
    }
    if (shortcut(KeyCode::Alpha2)) {
        const auto& stats = DisplaySwitches::showDetrixStats();
        stats.setValue(!stats.value());
    }
}

} // namespace

std::string DConsoleGame::frameSize() {
    const std::size_t entities = sizeof(detrix::EntitySlots), globals = sizeof(detrix::Globals);
    return format("Entities {0}, Globals {1}, Both {2}", entities, globals, entities + globals);
}

void DConsoleGame::registerRunVsBots(IDisposableTracker& tracker, std::function<void(int bots)> startMatch) {
    (void)DConsole::instance().registrarOnShow(
        tracker, "Run VS Bots", [startMatch = std::move(startMatch)](DConsole&, DConsoleRegistrar& registrar) {
            (void)registrar.register_("1 vs 0", [startMatch] { startMatch(0); });
            // For perSide 3, botsFor gives 2 * 3 - 1 = 5 bots, which with the player make the six
            // of "3 vs 3". Each button captures startMatch and perSide by value, because it is
            // pressed after this loop has ended.
            for (const int perSide : BOT_MATCH_SIZES) {
                (void)registrar.register_(format("{0} vs {1}", perSide, perSide),
                                          [startMatch, perSide] { startMatch(botsFor(perSide)); });
            }
        });
}

void DConsoleGame::Initialize(IDisposableTracker& tracker) {
    if (!Application::isMobilePlatform()) (void)TakeScreenshot::create();
    registerGameTests(tracker);
    registerDetrix(tracker);
    registerCorvexLag(tracker);
    // A second call would start a second watcher, and both would see one press: Ctrl+Alt+1 would
    // open the window and close it again in the same frame.
    if (Application::isDebugBuild()) {
        // For the rest of the process.
        (void)ASync::EveryFrame([] {
            watchShortcuts();
            return true;
        });
    }
}

} // namespace game
