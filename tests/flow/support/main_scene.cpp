/*
 * Looks into the running main scene for tests, from the active scene to its entry point and on to
 * the menu controller. A missing link is passed on as null or false, so the state checks can be
 * polled from before the scene or the login is there.
 */
#include "flow/support/main_scene.h"

#include "online/records/state/game_state.h"
#include "platform/engine/scene/scene.h"

namespace flow::testing {

Handle<MainEntryPoint> mainSceneObject() {
    const Handle<Scene> scene = SceneManager::activeScene();
    return scene ? SceneExts::findComponentOnRootSceneNodes<MainEntryPoint>(*scene).fold(
                       [](const auto&) { return Handle<MainEntryPoint>(); },
                       [](Handle<MainEntryPoint> found) { return found; })
                 : Handle<MainEntryPoint>();
}

MainEntryPoint::Init* menuControllerOrNull() {
    const auto found = mainSceneObject();
    return found.get() ? found->menuController() : nullptr;
}

bool screenTransitionRunning() {
    const auto found = mainSceneObject();
    // A scene without its entry point or its transitions counts as no transition running.
    return found.get() && found->screenTransitions.get() && found->screenTransitions->inTransition();
}

bool menuStarted() {
    const auto* controller = menuControllerOrNull();
    return controller && controller->started() && !screenTransitionRunning();
}

GameScreenType activeScreenType(const MainEntryPoint::Init& controller) {
    // Needs a controller that already has an active screen, as it has once menuStarted() holds.
    return controller.activeScreen().value().get()->screenType();
}

std::string creditOf(const online::GameState& state) {
    std::uint64_t xp = 0;
    // Summed over everything owned: 100 and 250 give xp 350, whichever item earned it.
    for (const auto& [guid, upgradable] : state.upgradables()) xp += upgradable.xp.value;
    const auto& user = *state.user();
    return format("tokens {0}, xp {1}, rating {2}", user.researchTokens, xp, user.mmr.mmr);
}

} // namespace flow::testing
