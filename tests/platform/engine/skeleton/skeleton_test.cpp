/*
 * Plays small skeleton animations on an arm and a hand and checks the resulting pose, the mixing
 * of tracks and the events. The fixture spawns the skeleton from YAML, and the tests set
 * animations on `state`, step time and read `arm` or the node that follows the hand.
 */
#include "platform/engine/skeleton/skeleton_animation.h"
#include "platform/engine/support/engine_test.h"

namespace kestrum {
namespace {

class SkeletonTest : public EngineTest {
protected:
    Handle<SceneNode> root = spawn(R"(
SkeletonAnimation:
  skeletonData:
    bones:
      arm: {position: [0, 1]}
      hand: {parent: arm, position: [2, 0]}
    animations:
      swing: {bones: {arm: {rotation: [0, 90, 0], x: [1]}}, events: {step: [0, 0.5]}}
      point: {bones: {arm: {rotation: [40]}}}
children:
  Hand: {BoneFollower: {bone: hand}}
)");
    // Members initialise in declaration order and each one here needs the one before, so they must
    // not be rearranged.
    Handle<SkeletonAnimation> animation = root->getComponent<SkeletonAnimation>();
    AnimationState& state = animation->state();
    Bone& arm = animation->skeleton().bone("arm");
};

TEST_F(SkeletonTest, FollowersRideOnThePoseThatTheHookAddsTo) {
    state.setAnimation(0, "swing", true);
    animation->onLocalPose.add([&] { arm.rotation += 90; });
    step(2, 0.25f);
    const auto& hand = root->find("Hand")->transform();
    // At 0.5 seconds the arm is at 90 and the hook adds 90. Turned by 180, the hand's offset of 2
    // from x = 1 ends at -1. The hook's += does not build up over the two frames.
    EXPECT_NEAR(hand.position().x, -1, 1e-4);
    EXPECT_NEAR(hand.position().y, 1, 1e-4);
    EXPECT_NEAR(hand.right().x, -1, 1e-4);
}

TEST_F(SkeletonTest, AHigherTrackMixesInOverItsOwnKeysAndLeavesWhenEmptied) {
    state.setAnimation(0, "swing", true)->timeScale = 0;
    step();
    state.setAnimation(1, "swing", false)->timeScale = 0;
    step();
    state.setAnimation(1, "point", false)->mixDuration = 0.5f;
    state.addEmptyAnimation(1, 0, 1);
    step(1, 0.25f);
    // Halfway through the mix of 0.5 seconds, the arm is halfway from 0 to 40. "point" has no key
    // for x, so that stays at 1.
    EXPECT_FLOAT_EQ(arm.rotation, 20);
    EXPECT_FLOAT_EQ(arm.position.x, 1);
    step(3, 0.25f);
    EXPECT_EQ(state.current(1), nullptr);
    EXPECT_FLOAT_EQ(arm.rotation, 0);
}

TEST_F(SkeletonTest, EventsComeOnceInEachRoundWhileEnabled) {
    int steps = 0;
    state.onEvent.add([&](const std::string&) { ++steps; });
    state.setAnimation(0, "swing", true);
    step(8, 0.25f);
    // Two seconds make two rounds, with events at 0 and 0.5 in each.
    EXPECT_EQ(steps, 4);
    animation->setEnabled(false);
    step(8, 0.25f);
    EXPECT_EQ(steps, 4);
    EXPECT_THROW(state.setAnimation(0, "dance", true), KeyNotFoundException);
}

} // namespace
} // namespace kestrum
