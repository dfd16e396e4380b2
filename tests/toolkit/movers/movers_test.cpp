/*
 * Drives movers, the camera view trigger and the camera offset event through simulated frames,
 * then checks positions and how often counting events fired. Most tests build a small scene from
 * text, activate the mover and advance time with step(). Several outcomes already happen inside
 * the enable, so what is set before activation matters as much as the number of frames. The last
 * test joins a mover, physics and a tag trigger in a loaded scene.
 */
#include "../code_events/code_events_fixture.h"
#include "platform/engine/scene/scene.h"
#include "toolkit/code_events/contact_triggers.h"
#include "toolkit/movers/camera_helpers.h"
#include "toolkit/movers/move_towards.h"

namespace vrk {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class Movers : public CodeEventsTest {
protected:
    // The mover starts inactive so that a test can choose the time scale and the moment of its
    // enable. The target lies 5 units from the origin, where the mover starts. Doubled braces are
    // literal in the format text, and braces inside the inserted mover text need no doubling.
    Handle<SceneNode> scene(std::string mover) {
        return spawn(format(R"(
children:
  Mover: {{active: false, {0}}}
  Target: {{position: [3, 4]}}
  Done: {{CountingEvent: }})",
                            mover));
    }
    static Vector3 at(Handle<SceneNode> root) { return root->find("Mover")->transform().position(); }
};

TEST_F(Movers, ATimedMoverLandsWhenItsTimeIsUp) {
    const auto root = scene("MoveTowardsTimed: {_target: Target, onFinish: [Done]}");
    root->find("Mover")->setActive(true);
    // Nine frames of 0.1 s cover nine tenths of the one second that the move takes, so x is 3 *
    // 0.9 = 2.7. The tenth frame lands it.
    step(9, 0.1f);
    EXPECT_NEAR(at(root).x, 2.7f, 1e-4);
    EXPECT_EQ(fired(root, "Done"), 0);
    step(1, 0.1f);
    EXPECT_EQ(at(root), Vector3(3, 4, 0));
    EXPECT_EQ(fired(root, "Done"), 1);
    // Further frames after the landing must not fire onFinish again.
    step(5);
    EXPECT_EQ(fired(root, "Done"), 1);
}

TEST_F(Movers, ATimedMoverWithNoTimeLeftLandsEvenInAFrameOfNoTime) {
    const auto root = scene("MoveTowardsTimed: {_target: Target, time: 0, onFinish: [Done]}");
    // With the scale at 0 the frame's time is 0 as well, so dividing it by the mover's time would
    // be 0/0. No step follows: the landing happens in the enable.
    Time::setTimeScale(0);
    root->find("Mover")->setActive(true);
    EXPECT_EQ(at(root), Vector3(3, 4, 0)) << "no 0/0, no NaN";
    EXPECT_EQ(fired(root, "Done"), 1);
}

TEST_F(Movers, AnAcceleratedMoverStopsOnTheTargetAndRestartsAfterADisable) {
    const auto root = scene("MoveTowardsAccelerated: {_target: Target, initialSpeed: 2, onFinish: [Done]}");
    const auto mover = root->find("Mover");
    mover->setActive(true);
    step(10, 0.1f);
    EXPECT_NEAR((at(root) - Vector3(0, 0, 0)).magnitude(), 2, 1e-4) << "2 units in a second";
    mover->setActive(false);
    mover->getComponent<MoveTowardsAccelerated>()->acceleration = 10;
    mover->setActive(true);
    // The speed is 2 + 10 * elapsed: 2 * 0.1 = 0.2 at elapsed 0, then 3 * 0.1 = 0.3 at elapsed
    // 0.1. Had the first second been kept, the speed would already start at 12.
    step(1, 0.1f);
    // 0.2 in the enable, at the last frame's time, and 0.3 in the next.
    EXPECT_NEAR(at(root).magnitude(), 2.5f, 1e-4) << "elapsed began again at 0";
    const auto component = mover->getComponent<MoveTowardsAccelerated>();
    component->setEnabled(false);
    step(3, 0.1f);
    EXPECT_NEAR(at(root).magnitude(), 2.5f, 1e-4) << "a disabled mover stands";
    component->setEnabled(true);
    // The remaining 2.5 units need at most six frames, as 0.2 + 0.3 + 0.4 + 0.5 + 0.6 + 0.7 = 2.7.
    // The surplus is cut off at the target.
    step(10, 0.1f);
    EXPECT_EQ(at(root), Vector3(3, 4, 0));
    EXPECT_EQ(fired(root, "Done"), 1);
}

TEST_F(Movers, AMoverWithinItsOffsetFinishesInsideTheEnableAndOneWithoutATargetSaysSo) {
    // The target is 5 units away and the offset 6, so the mover has arrived before it moves, and
    // no step is needed.
    const auto near = scene("MoveTowardsTimed: {_target: Target, offset: 6, onFinish: [Done]}");
    near->find("Mover")->setActive(true);
    EXPECT_EQ(fired(near, "Done"), 1);

    const auto lost = scene("MoveTowardsTimed: {onFinish: [Done]}");
    lost->find("Mover")->setActive(true);
    // Three frames with a missing target must give one error, not one per frame.
    step(3);
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("MoveTowardsTimed on 'Mover' has no target")));
    EXPECT_EQ(at(lost), Vector3());

    const auto mover = near->find("Mover")->getComponent<MoveTowardsTimed>();
    mover->offset = -1;
    mover->time = -2;
    // Validation raises negative offsets and times to 0.
    mover->onValidate();
    EXPECT_EQ(mover->offset, 0);
    EXPECT_EQ(mover->time, 0);
}

TEST_F(Movers, TheViewTriggerReportsRendersTwoUpdatesLate) {
    mountGameAssets();
    // The lamp has no renderer of its own and is seen through its child Bulb. Bare has none at
    // all, which costs it its component.
    const auto root = spawn(R"(
children:
  Eye: {position: [0, 0, -10], tag: MainCamera, Camera: {orthographic: true}}
  Side: {position: [100, 0, -10], Camera: {orthographic: true}}
  Lamp:
    EventInOutOfCameraView: {inCameraView: [In], outOfCameraView: [Out]}
    children: {Bulb: {SpriteRenderer: {sprite: art/white}}}
  In: {CountingEvent: }
  Out: {CountingEvent: }
  Bare: {EventInOutOfCameraView: })");
    std::vector<int> in;
    for (int frame = 1; frame <= 3; ++frame) {
        step();
        in.push_back(fired(root, "In"));
    }
    EXPECT_THAT(in, ElementsAre(0, 0, 1)) << "the algorithm's third update";
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("Can't find any renderers on Bare")));
    EXPECT_FALSE(root->find("Bare")->getComponent<EventInOutOfCameraView>());

    // At x = 100 the lamp leaves the main camera but stands before Side, which goes on rendering
    // it.
    root->find("Lamp")->transform().setPosition({100, 0, 0});
    std::vector<int> out;
    for (int frame = 1; frame <= 3; ++frame) {
        step();
        out.push_back(fired(root, "Out"));
    }
    EXPECT_THAT(out, ElementsAre(0, 0, 1))
        << "likewise the third update after the last render that saw it; another camera does not count";
}

TEST_F(Movers, CameraOffsetsAreAnnouncedAndTheirDataComparesByValue) {
    const auto node = spawn("MoveCameraOffsetOverTime: {_offset: [1, 2, 0], _duration: 0.5}");
    std::vector<CameraOffsetData> seen;
    // The event belongs to the type rather than to one component, so the subscriber learns the
    // values from the handle it is given.
    MoveCameraOffsetOverTime::onEvent_().subscribe(tracker, [&](const Handle<MoveCameraOffsetOverTime>& event) {
        seen.emplace_back(event->offset(), event->duration());
    });
    node->getComponent<MoveCameraOffsetOverTime>()->onEvent();
    ASSERT_THAT(seen, ElementsAre(CameraOffsetData({1, 2, 0}, 0.5f)));
    EXPECT_EQ(hashOf(seen[0]), hashOf(CameraOffsetData({1, 2, 0}, 0.5f)));
    EXPECT_NE(seen[0], CameraOffsetData({1, 2, 0}, 0.25f));
    EXPECT_THAT(toText(seen[0]), HasSubstr("CameraOffsetData(offset: "));
}

} // namespace
} // namespace vrk

namespace vrk {
namespace {

// Arrival is signalled in two ways: onFinish reaches the Dock's own CountingEvent, and the
// trigger, which wants the tag Cargo, reaches the Bell.
TEST_F(Movers, InALoadedSceneAMoverCarriesItsNodeToATriggerThatFiresOnArrival) {
    Resources::addFile("scenes/test/delivery", R"(
children:
  Crate:
    position: [-4, 0]
    tag: Cargo
    Rigidbody2D: {bodyType: Kinematic}
    BoxCollider2D: {size: [0.5, 0.5]}
    MoveTowardsAccelerated: {_target: Dock, initialSpeed: 1, acceleration: 2, onFinish: [Dock:CountingEvent]}
  Dock:
    position: [4, 0]
    BoxCollider2D: {isTrigger: true, size: [0.5, 0.5]}
    KestrumEventOnTagTriggerEnter: {tag: Cargo, codeEvents: [Dock/Bell]}
    CountingEvent:
    children: {Bell: {CountingEvent: }}
)");
    const auto scene = SceneManager::loadSceneNow("scenes/test/delivery");
    const auto find = [&](std::string_view path) { return findNode(path); };
    // After 2 s the crate has gone 2 + 4 = 6 units, from -4 to 2. Its right edge is at 2.25 and
    // the dock's left edge at 3.75, so the trigger is still untouched.
    step(60, 1 / 30.f);
    EXPECT_NEAR(find("Crate")->transform().position().x, 2, 0.1f) << "t + t² units after t seconds";
    EXPECT_EQ(find("Dock/Bell")->getComponent<CountingEvent>()->fired, 0);
    // 75 frames make 2.5 s, enough for 2.5 + 6.25 = 8.75 units, so the mover has to stop at 8.
    step(15, 1 / 30.f);
    EXPECT_EQ(find("Crate")->transform().position(), Vector3(4, 0, 0)) << "8 units in under 2.5 s";
    EXPECT_EQ(find("Dock")->getComponent<CountingEvent>()->fired, 1);
    EXPECT_EQ(find("Dock/Bell")->getComponent<CountingEvent>()->fired, 1);
    EXPECT_EQ(find("Crate")->scene().path(), scene->path());
}

} // namespace
} // namespace vrk
