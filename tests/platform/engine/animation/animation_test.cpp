/*
 * Plays a keyed timeline on a small spawned scene in steps of chosen length, and checks the pose
 * left on the nodes after a held end, a loop and a stop. A camera shake is checked by its extremes
 * over many frames.
 */
#include "platform/engine/animation/camera_shaker.h"
#include "platform/engine/animation/timeline.h"
#include "platform/engine/audio/audio_source.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/render/components/sprite_renderer.h"
#include "platform/engine/support/engine_test.h"

namespace kestrum {
namespace {

class Timelines : public EngineTest {
protected:
    // Tracks name nodes by path from the root. The sound outlasts the one-second curves without
    // lengthening the timeline.
    Handle<SceneNode> root = spawn(R"(
TimelinePlayer:
  asset:
    tracks:
      - {node: Lamp, x: [[0, 0], [1, 10]], alpha: [[0, 1], [1, 0]]}
      - {node: Lamp/Spark, active: [[0.4, 0.6]]}
      - {sounds: [{at: 0.5, clip: {layers: [{wave: Square, duration: 5}]}}]}
AudioSource:
children:
  Lamp: {position: [0, 3], SpriteRenderer: , children: {Spark: }}
)");
    TimelinePlayer& player = *root->getComponent<TimelinePlayer>();
    SceneNode& lamp = *root->find("Lamp");
};

TEST_F(Timelines, AHeldTimelineEndsExactlyAndThenLeavesTheNodesAlone) {
    player.play();
    EXPECT_FALSE(lamp.find("Spark")->activeSelf());
    // At 0.45 s x is 4.5, Spark is inside its span and the sound is not yet due.
    step(3, 0.15f);
    EXPECT_NEAR(lamp.transform().localPosition().x, 4.5, 1e-4);
    EXPECT_EQ(lamp.transform().localPosition().y, 3);
    EXPECT_TRUE(lamp.find("Spark")->activeSelf());
    EXPECT_FALSE(root->getComponent<AudioSource>()->isPlaying());
    // Another 0.75 s would reach 1.2 s, so the time must be clamped.
    step(5, 0.15f);
    EXPECT_EQ(player.time(), player.duration());
    EXPECT_EQ(lamp.getComponent<SpriteRenderer>()->color.a, 0);
    EXPECT_TRUE(root->getComponent<AudioSource>()->isPlaying());

    // Moved after the end, the lamp must not be pulled back to x 10.
    lamp.transform().setLocalPosition({});
    step();
    EXPECT_EQ(lamp.transform().localPosition().x, 0);
}

TEST_F(Timelines, ALoopWrapsOnItsOwnClockAndStoppingKeepsThePose) {
    Time::setTimeScale(0);
    player.play(player.asset, TimelineWrapMode::Loop);
    step(2, 0.25f);
    EXPECT_EQ(player.time(), 0);
    player.clock = TimelineClock::Unscaled;
    // Five quarters of a second wrap to 0.25 s, where x is 2.5.
    step(5, 0.25f);
    player.stop();
    step();
    EXPECT_NEAR(lamp.transform().localPosition().x, 2.5, 1e-4);

    player.asset->tracks[0].node = "Candle";
    EXPECT_ANY_THROW(player.evaluate());
}

TEST_F(EngineTest, AShakeStaysWithinItsMagnitudeAndComesBackToRest) {
    const Handle<SceneNode> rig = spawn("CameraShaker: {positionInfluence: 1}");
    rig->getComponent<CameraShaker>()->shakeOnce(2, 12, 0, 0.5f);
    float least = 0, most = 0;
    for (int frame = 0; frame < 32; ++frame) {
        step();
        least = std::min(least, rig->transform().localPosition().x);
        most = std::max(most, rig->transform().localPosition().x);
    }
    // Accepts -2 to -0.2, so a rig that never moved fails too.
    EXPECT_THAT(least, testing::FloatNear(-1.1f, 0.9f));
    EXPECT_THAT(most, testing::FloatNear(1.1f, 0.9f));
    EXPECT_EQ(rig->transform().localPosition(), Vector3());
}

} // namespace
} // namespace kestrum
