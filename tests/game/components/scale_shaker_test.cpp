/*
 * Pins down the curve of a scale shake and who drives it. Every test starts a shake, then calls
 * update with times counted from that start and compares the local scale. Since one call covers
 * half the way to the target, the fixture repeats calls at one moment to read the target itself.
 */
#include "game/components/effects/scale_shaker.h"

#include "game/support/game_test.h"
#include "platform/engine/loop/time.h"

namespace game {
namespace {

class ScaleShakerTest : public GameTest {
protected:
    // Equal ends fix each magnitude, so the expected scales are exact.
    Handle<ScaleShaker> shaker =
        spawn("ScaleShaker: {magnitudeX: [1.5, 1.5], magnitudeY: [0.5, 0.5], timeFadeIn: 0.1, timeFadeOut: 0.3}")
            ->getComponent<ScaleShaker>();

    /// The scale after enough calls at `at` seconds into the shake to settle on its target there.
    Vector3 settledAt(float start, float at) {
        // 40 halvings leave about a trillionth of the distance, far below the tolerance of 1e-4.
        for (int i = 0; i < 40; ++i) shaker->update(start + at);
        return shaker->transform().localScale();
    }
};

TEST_F(ScaleShakerTest, ShrinksInTheFadeInSwellsInTheFadeOutAndRestsAfter) {
    step();
    shaker->shake();
    const float start = Time::time();
    EXPECT_TRUE(shaker->isShaking());
    // Halfway through the fade-in the full magnitude is taken off: y is 1 - 0.5, while x would be
    // 1 - 1.5 and is held at 0.
    const Vector3 shrunk = settledAt(start, 0.05f);
    EXPECT_NEAR(shrunk.x, 0, 1e-4) << "a magnitude above 1 stops at 0, never below";
    EXPECT_NEAR(shrunk.y, 0.5f, 1e-4);
    EXPECT_NEAR(settledAt(start, 0.1f).y, 1, 1e-4) << "half the period at the end of the fade-in";
    // 0.25 is the middle of the fade-out, 0.1 + 0.15, where the magnitude is added: 1 + 1.5 and 1
    // + 0.5.
    const Vector3 swollen = settledAt(start, 0.25f);
    EXPECT_NEAR(swollen.x, 2.5f, 1e-4);
    EXPECT_NEAR(swollen.y, 1.5f, 1e-4);
    shaker->update(start + 0.4f);
    EXPECT_EQ(shaker->transform().localScale(), Vector3::one) << "over after fade-in and fade-out";
}

TEST_F(ScaleShakerTest, EachCallMovesHalfwayAndTheEngineDoesNotMoveIt) {
    step();
    shaker->shake();
    const float start = Time::time();
    shaker->update(start + 0.05f);
    // The target is 0.5, and one call goes half the way there from 1.
    EXPECT_NEAR(shaker->transform().localScale().y, 0.75f, 1e-4);
    const Vector3 before = shaker->transform().localScale();
    step(3);
    EXPECT_EQ(shaker->transform().localScale(), before) << "only its view moves it on";
}

} // namespace
} // namespace game
