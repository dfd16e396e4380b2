/*
 * Checks which colliders a circle query finds, and how many, as place, layers, buffer and active
 * state change.
 */
#include "platform/engine/physics/collider_2d.h"

#include "platform/engine/support/engine_test.h"

namespace kestrum {
namespace {

using Collider2DTest = EngineTest;

TEST_F(Collider2DTest, OverlapHeedsShapeLayerAndRoom) {
    const auto root = spawn(R"(
children:
  Plank: {rotation: 90, BoxCollider2D: {size: [10, 1]}}
  Disc: {position: [0, 7], scale: 2, layer: 3, CircleCollider2D: {radius: 1}}
)");
    std::array<Handle<Collider2D>, 4> found;
    const auto all = LayerMask::everything();
    // Turned upright, the plank is only 0.5 to each side of x 0; lying flat it would reach x 5 and
    // be hit.
    EXPECT_EQ(Physics2D::overlapCircle({4, 0}, 1, found, all), 0);
    // The circle spans y 3.5 to 5.5: the plank ends at 5, where the disc, its radius scaled to 2,
    // begins.
    EXPECT_EQ(Physics2D::overlapCircle({0, 4.5f}, 1, found, all), 2);
    EXPECT_EQ(Physics2D::overlapCircle({0, 4.5f}, 1, std::span(found).first(1), all), 1);
    ASSERT_EQ(Physics2D::overlapCircle({0, 4.5f}, 1, found, LayerMask::only(3)), 1);
    EXPECT_EQ(found[0]->name(), "Disc");
    root->setActive(false);
    EXPECT_EQ(Physics2D::overlapCircle({0, 4.5f}, 1, found, all), 0);
}

} // namespace
} // namespace kestrum
