/*
 * Turns a timeline player into a tween and drives its manager by hand, checking that pose and
 * clock then follow the manager's updates and not the running scene.
 */
#include "game/utils/playable_director_utils.h"

#include "game/support/game_test.h"
#include "platform/engine/animation/timeline.h"
#include "platform/engine/scene/transform.h"

namespace game {
namespace {

TEST_F(GameTest, ATimelineTurnedIntoATweenShowsItsFirstPoseAndFollowsTheManager) {
    // The x keys are 0 at time 0 and 10 at time 2, so half way, at time 1, x is 5.
    Resources::addFile("timelines/slide", "type: TimelineAsset\ntracks:\n  - {node: Box, x: [[0, 0, 0], [2, 10, 0]]}");
    // Box starts at x 4, off the timeline's first key, so reading 0 before play proves that
    // toTween applied the first pose itself.
    const auto root = spawn("children: {Box: {position: [4, 0]}}");
    const auto director = root->addComponent<TimelinePlayer>();
    director->asset = Resources::require<TimelineAsset>("timelines/slide");
    director->playOnAwake = true;
    Transform& box = root->find("Box")->transform();

    const auto manager = PlayableDirectorUtils::toTween(director);
    EXPECT_EQ(director->clock, TimelineClock::Manual);
    EXPECT_FALSE(director->playOnAwake);
    EXPECT_FALSE(director->isPlaying());
    EXPECT_FLOAT_EQ(box.localPosition().x, 0);

    manager->play();
    manager->update(1);
    EXPECT_DOUBLE_EQ(director->time(), 1);
    EXPECT_NEAR(box.localPosition().x, 5, 0.01f);
    // Five more units would reach 6, but the time stops at the timeline's end, 2.
    manager->update(5);
    EXPECT_DOUBLE_EQ(director->time(), 2);
    EXPECT_NEAR(box.localPosition().x, 10, 0.01f);

    // Played backwards it returns to the start; the player itself never moves on.
    manager->play(false);
    manager->update(2);
    EXPECT_DOUBLE_EQ(director->time(), 0);
    step(3);
    EXPECT_DOUBLE_EQ(director->time(), 0);
}

} // namespace
} // namespace game
