#pragma once

#include "flow/registration.h"
#include "flow/scene/menu_controller.h"
#include "flow/support/main_scene.h"
#include "online/records/state/game_state.h"
#include "online/session/session_fixture.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/scene/scene.h"

namespace flow::testing {

/// The main scene of the game over a local server: the process's session logs in to it, and the scene finds that
/// login as it would after the first scene.
class MenuFlowTest : public online::SessionFixture {
protected:
    MenuFlowTest() {
        registerFlowTypes();
        startServer();
        online::GlobalSession::maybeSession() = makeSession();
        PendingActionSlot::maybePendingAction() = None;
        MainEntryPoint::shouldStartNewSession() = false;
    }
    ~MenuFlowTest() override {
        Time::setTimeScale(1);
        online::GlobalSession::maybeSession().reset();
        PendingActionSlot::maybePendingAction() = None;
    }

    Session& global() { return *online::GlobalSession::maybeSession(); }

    /// Logged in, with the intro tutorial passed, so that the menu starts normally.
    LoggedInSessionPtr logInPastTheIntro() {
        const auto session = loggedIn(global());
        session->editState([](online::GameState& state) { state.user()->tutorialsPassed = TutorialsPassed::Intro; });
        return session;
    }

    /// Loads the main scene and steps until its menu controller has started a screen.
    MainEntryPoint::Init& loadMainScene() {
        SceneManager::loadScene(MainEntryPoint::SCENE_NAME.name);
        stepUntil(menuStarted);
        return *controllerOrNull();
    }

    static Handle<MainEntryPoint> component() { return mainSceneObject(); }
    static MainEntryPoint::Init* controllerOrNull() { return menuControllerOrNull(); }
    static bool transitionRunning() { return screenTransitionRunning(); }
    static GameScreenType activeType(const MainEntryPoint::Init& controller) { return activeScreenType(controller); }
};

} // namespace flow::testing
