/*
 * Gives the armory tests a logged-in session, a way to open a screen template and click its nodes,
 * and a list of the events those clicks cause. Menu types are registered before a test opens a
 * template. A test wires a screen to the event stream, clicks, then reads the recorded events or
 * logs in again to compare the server's state.
 */
#pragma once

#include "menus/framework/screen_events.h"
#include "menus/registration.h"
#include "online/session/session_fixture.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/ui/events/pointer_event.h"
#include "toolkit/components/pointer_forwarders.h"

namespace menus::testing {

/// A fresh account on a local server, the menus' components, and an event stream that records what it is given.
class ArmoryFixture : public online::SessionFixture {
protected:
    ArmoryFixture() {
        registerMenuTypes();
        globalSession = makeSession();
        session = loggedIn(*globalSession);
    }
    ~ArmoryFixture() override {
        // The tracker goes first, so what the screens tied to it ends while the session still
        // exists.
        tracker.Dispose();
        if (session) session->Dispose();
    }

    template <class Component>
    Handle<Component> open(const std::string& templatePath) {
        return instantiate(Resources::require<SceneNode>(templatePath))->template getComponent<Component>();
    }

    static void click(Handle<SceneNode> node) {
        PointerEventData click;
        node->getComponent<UIClickForwarder>()->handlePointerClick(click);
    }

    std::vector<std::string> handledTexts() const {
        std::vector<std::string> texts;
        for (const auto& event : handled) texts.push_back(screenEventText(*event));
        return texts;
    }

    /// Logs in again, as after a restart, and answers the state that the server kept.
    std::shared_ptr<GameState> stateAfterNewLogin() {
        // Drained before the second login, so that actions still on their way are not missed in
        // the state read below.
        drain(*session);
        auto again = makeSession();
        const auto fresh = loggedIn(*again);
        auto state = fresh->gameState();
        // The shared pointer keeps the state readable after its session is disposed.
        fresh->Dispose();
        return state;
    }

    // Declared before the session made from it, so it is destroyed after it.
    std::unique_ptr<Session> globalSession;
    LoggedInSessionPtr session;
    std::vector<ScreenEventPtr> handled;
    // Both callbacks capture this, so the stream must not be used after the fixture is gone.
    EventStream events{.push =
                           [this](const ScreenEventPtr& event) {
                               handled.push_back(event);
                               return true;
                           },
                       .forcePush = [this](const ScreenEventPtr& event) { handled.push_back(event); },
                       .blockEvents = AtLeastOne()};
};

} // namespace menus::testing
