#pragma once

#include "game/support/game_test.h"
#include "menus/framework/screen_events.h"
#include "menus/registration.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/ui/events/pointer_event.h"
#include "toolkit/components/pointer_forwarders.h"

namespace menus::testing {

/// The game's assets and the menus' components, a menu template instantiated on demand, and an event stream in
/// front of a handler that records what it is given and answers `accept`. `nextFrame` moves the stream's frame.
class MenuTest : public game::GameTest {
protected:
    MenuTest() { registerMenuTypes(); }

    template <class Component>
    Handle<Component> open(const std::string& templatePath) {
        const auto root = instantiate(Resources::require<SceneNode>(templatePath));
        return root->template getComponent<Component>();
    }

    static void click(Handle<SceneNode> node) {
        PointerEventData click;
        node->getComponent<UIClickForwarder>()->handlePointerClick(click);
    }

    void nextFrame() { ++frame; }

    /// The text forms of the events handled, in order.
    std::vector<std::string> handledTexts() const {
        std::vector<std::string> texts;
        for (const auto& event : handled) texts.push_back(screenEventText(*event));
        return texts;
    }

    int frame = 1;
    bool accept = true;
    RxRef<bool> waiting{false};
    std::vector<ScreenEventPtr> handled;
    /// Runs inside the handler, as the menu's handling of the event.
    std::function<void(const ScreenEventPtr&)> onHandled;
    ScreenEventGate gate{[this](const ScreenEventPtr& event) {
                             handled.push_back(event);
                             if (onHandled) onHandled(event);
                             return accept;
                         },
                         AtLeastOne(), waiting, [this] { return frame; }};
    EventStream events = gate.stream();
};

} // namespace menus::testing
