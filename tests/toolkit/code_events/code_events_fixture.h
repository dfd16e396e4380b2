/*
 * Provides the event components and base class for tests that build node trees from text. The
 * constructor registers the types and the "count" action first, so that a spawned tree can name
 * them.
 */
#pragma once

#include "platform/engine/content/registration.h"
#include "toolkit/code_events/code_event.h"
#include "toolkit/support/toolkit_test.h"

namespace vrk {

/// Counts its firings, and throws on request.
class CountingEvent final : public CodeEvent {
public:
    bool throws = false;
    QEL_FIELDS(throws)

    int fired = 0;
    std::function<void()> onFire;

    void onEvent() override {
        // Counted before the hook and the throw, so a failing event still shows as fired, and a
        // hook can use the new count to stop its own recursion.
        ++fired;
        if (onFire) onFire();
        if (throws) fail<InvalidOperationException>("{0} failed on purpose", node().name());
    }
};

/// Remembers the nodes that it was given.
class WitnessEvent final : public CodeEventSceneNode {
public:
    std::vector<Handle<SceneNode>> seen;

    void onEvent(Handle<SceneNode> sceneNode) override { seen.push_back(sceneNode); }
};

class CodeEventsTest : public ToolkitTest {
protected:
    CodeEventsTest() {
        registerObjectTypes<CountingEvent, WitnessEvent>();
        KestrumEventActions::define<CountingEvent>("count", &CountingEvent::invoke);
    }

    static int fired(Handle<SceneNode> root, std::string_view path) {
        return root->find(path)->getComponent<CountingEvent>()->fired;
    }
};

} // namespace vrk
