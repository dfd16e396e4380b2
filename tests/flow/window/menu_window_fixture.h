#pragma once

// The game's main scene in a real window over a local server of this process, driven by real clicks and keys
// (xdotool). Tests built on it run only with a display and xdotool, or under STRAVELLE_WINDOW_TESTS=xvfb
// (menus/support/window_input.h). With WINDOW_TEST_SHOTS set to a folder, the window is saved there after every step.
// WINDOW_TEST_SIZE=WxH opens the window at that size (and the virtual display; give another display the same size).

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "flow/scene/menu_controller.h"
#include "menus/support/window_input.h"
#include "online/session/test_server.h"
#include "server/store/player_state.h"

namespace flow::testing {

using menus::testing::WindowStep;

/// A player of the local server who has passed the intro and has a nickname, so that the menu starts at the main
/// screen. The account is made in the server's own store before the game starts: a test gives it currencies, levels
/// and the like there, and the game's login reads them as it would read any account.
class MenuWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Changes the stored account; before `run`, or between two logins.
    void editAccount(const std::function<void(server::PlayerState&)>& change);
    /// Sets one of the account's server-stored integer preferences, such as a counter.
    void setAccountPreference(const std::string& name, std::int32_t value);
    /// The stored account as the server has it now.
    server::PlayerState storedAccount();
    /// Takes the account past the menu's own highlights of the wheel, the daily mission and the armory, which would
    /// hold back other clicks, and past the feedback question.
    void passMenuHighlights();

    /// Starts the game in a window at the main scene, as after the first scene: its session logs in to the account
    /// and the menu starts. `steps` play from the first frame, each once it is ready; the run ends after the last
    /// or after `limit`, and fails the test when a step was never reached.
    void run(std::vector<WindowStep> steps, std::chrono::seconds limit = std::chrono::seconds(120));
    /// Runs in `run` with the game's assets loaded, before the login: where the account's changes need the assets.
    std::function<void()> beforeLogin;

    // ---- During a run ----
    /// The menu controller; throws before the login.
    static MainEntryPoint::Init& controller();
    static LoggedInSession& session();
    /// The menu is started, no screen transition runs, nothing waits for the server, no event was handled in this
    /// frame and no list glides to a tab's section: a click now reaches what shows.
    static bool menuSettled();
    /// Settled at a screen of this type, with no popup over it.
    static bool showing(GameScreenType type);
    /// The active screen as its runtime type, or null.
    template <class A>
    static std::shared_ptr<A> activeScreenAs() {
        const auto& active = controller().activeScreen().value();
        return active.isSome() ? std::dynamic_pointer_cast<A>(active.get()) : nullptr;
    }
    /// The active popup is `popup`.
    static bool popupIs(const std::shared_ptr<IPopup>& popup);
    /// The message of the message popup that shows, settled; empty when none shows.
    static std::string messageShown();

    /// The first node called `name` below `under` (itself included) that is active in the hierarchy; null for none.
    static Handle<SceneNode> findActive(Handle<SceneNode> under, std::string_view name);
    template <class A>
    static Handle<SceneNode> nodeOf(const Handle<A>& component) {
        return component.get() ? Handle<SceneNode>(&component->node()) : Handle<SceneNode>();
    }
    /// Whether the control shows: active in the hierarchy and laid out inside the window.
    static bool clickable(Handle<SceneNode> control);
    /// Whether the control's centre lies inside `area`'s rectangle, such as a scroll view's window.
    static bool inside(Handle<SceneNode> control, Handle<SceneNode> area);
    /// A step that clicks `control` (looked up when ready) once the menu is settled, `also` holds and the control
    /// shows.
    static WindowStep click(std::string what, std::function<Handle<SceneNode>()> control,
                            std::function<bool()> also = {});
    /// A step that turns the wheel over `area` a notch at a time (forwards, or backwards for negative `direction`)
    /// until `target` lies inside it; both are looked up each time.
    static WindowStep scrollUntilInside(std::string what, std::function<Handle<SceneNode>()> area,
                                        std::function<Handle<SceneNode>()> target, int direction = 1);
    /// A step that clicks `control` whenever it shows, at most every half second, until `done`: for a control whose
    /// first click may come before it can take one, such as under a loading screen fading out. Only for a control
    /// that a second click leaves as the first did.
    static WindowStep clickUntil(std::string what, std::function<Handle<SceneNode>()> control,
                                 std::function<bool()> done);
    /// A step that only waits for `ready`.
    static WindowStep waitFor(std::string what, std::function<bool()> ready);

    /// A fresh session against the same server with the same login token, as the game's next start would make,
    /// logging in now; its outcome shows in `newLogin` once complete.
    void startNewLogin();
    std::unique_ptr<online::Session> newSession;
    Option<Future<LoginOutcome>> newLogin;

    std::unique_ptr<online::TestServer> server;
    std::string userId;
    /// The saved screenshots' names start with this.
    std::string shotPrefix;
};

} // namespace flow::testing
