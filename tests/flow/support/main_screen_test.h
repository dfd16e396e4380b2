#pragma once

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "flow/registration.h"
#include "flow/support/main_scene.h"
#include "online/records/state/game_state.h"
#include "online/session/session_fixture.h"
#include "platform/engine/scene/scene.h"

namespace flow::testing {

/// Sessions over a local server, and the main scene that their player comes to.
class MainSceneFixture : public online::SessionFixture {
protected:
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

    /// Frames until `done`, for at most `seconds` of real time: false when it is not by then. A match or a reward
    /// sequence runs for seconds of it, and more on a busy machine.
    static bool stepUntilWithin(double seconds, const std::function<bool()>& done) {
        return stepUntilWithin(seconds, {1 / 60.f}, done);
    }
    /// The same with frames of these lengths in turn, in seconds.
    static bool stepUntilWithin(double seconds, const std::vector<float>& frameSeconds,
                                const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (std::size_t frame = 0; !done(); ++frame) {
            if (std::chrono::steady_clock::now() >= until) return false;
            step(1, frameSeconds[frame % frameSeconds.size()]);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
};

/// The main scene over a local server, with the process's session logged in to it as after the first scene.
class MainScreenTest : public MainSceneFixture {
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
