#pragma once

#include "flow/registration.h"
#include "flow/support/main_scene.h"
#include "online/records/state/game_state.h"
#include "online/session/session_fixture.h"
#include "platform/engine/scene/scene.h"

namespace flow::testing {

/// The main scene over a local server, with the process's session logged in to it as after the first scene.
class MainScreenTest : public online::SessionFixture {
protected:
    MainScreenTest() {
        registerFlowTypes();
        startServer();
        online::GlobalSession::maybeSession() = makeSession();
        PendingActionSlot::maybePendingAction() = None;
        MainEntryPoint::shouldStartNewSession() = false;
    }
    ~MainScreenTest() override {
        online::GlobalSession::maybeSession().reset();
        PendingActionSlot::maybePendingAction() = None;
    }

    /// Loads the scene for a player past the intro with a nickname, until the menu has started at its main screen.
    MainEntryPoint::Init& loadAsReturningPlayer() {
        const auto session = loggedIn(*online::GlobalSession::maybeSession());
        session->editState([](online::GameState& state) {
            state.user()->tutorialsPassed = TutorialsPassed::Intro;
            state.user()->nickname = some(std::string("Tester"));
        });
        SceneManager::loadScene(MainEntryPoint::SCENE_NAME.name);
        stepUntil(menuStarted);
        return *menuControllerOrNull();
    }
    /// As `loadAsReturningPlayer`, and closes the invitation to the community that a first start shows.
    MainEntryPoint::Init& loadMainScreen() {
        auto& controller = loadAsReturningPlayer();
        EXPECT_EQ(activeScreenType(controller), GameScreenType::Main);
        (void)controller.closePopup();
        step(30);
        return controller;
    }
};

} // namespace flow::testing
