/*
 * Drives a state machine through its parameters over many frames, and tells which states played
 * from the timeline events recorded by a listener on the same node.
 */
#include "platform/engine/animation/animator.h"

#include "platform/engine/support/engine_test.h"

namespace kestrum {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::ThrowsMessage;

struct Ear : SceneComponent, TimelineEventHandler {
    void onTimelineEvent(const std::string& id) override { heard.push_back(id); }
    std::vector<std::string> heard;
};

using AnimatorTests = EngineTest;

TEST_F(AnimatorTests, ParametersChooseTimelinesAndATriggerServesOnce) {
    const auto door = spawn(R"(
Animator:
  parameters: [[locked, Bool, 1], [knock, Trigger], [keys, Int, 3]]
  states:
    - name: shut
      transitions:
        - {to: open, when: [[locked, Clear], [keys, Above, 4]]}
        - {to: rattling, when: [[knock]]}
    - name: rattling
      wrapMode: Loop
      timeline: {length: 0.5, tracks: [{events: [[0.3, rattle]]}]}
      transitions: [{to: shut, atEnd: true}]
    - {name: open, timeline: {tracks: [{y: [[0, 0], [0.5, 2]], events: [[0.5, opened]]}]}}
)");
    Animator& animator = *door->getComponent<Animator>();
    const auto& heard = door->addComponent<Ear>()->heard;
    // With keys at 3, open fails its Above 4 condition even when unlocked, so the knock leads to
    // rattling. That looping state is left at the end of a pass, and a single rattle shows the
    // trigger was used up.
    animator.setTrigger("knock");
    animator.setBool("locked", false);
    step(120);
    EXPECT_THAT(heard, ElementsAre("rattle"));

    // Five keys meet the condition, and the event at the timeline's very end still fires.
    animator.setInteger("keys", animator.getInteger("keys") + 2);
    step(120);
    EXPECT_THAT(heard, ElementsAre("rattle", "opened"));
    EXPECT_EQ(door->transform().localPosition().y, 2);
    // An Int parameter is not found when set as a float.
    EXPECT_THROW(animator.setFloat("keys", 1), KeyNotFoundException);
}

TEST_F(AnimatorTests, ATransitionToNowhereIsRefusedOnLoading) {
    EXPECT_THAT([&] { spawn("Animator: {states: [{name: shut, transitions: [{to: ajar}]}]}"); },
                ThrowsMessage<Exception>(HasSubstr("no state 'ajar'")));
}

} // namespace
} // namespace kestrum
