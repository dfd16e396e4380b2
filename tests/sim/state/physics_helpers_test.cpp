/*
 * Pins the geometry of normals, ray exits and closest points, and what impulses and forces do to a
 * DynamicBody. The shape tests share one constant box with half extents 2 and 1, so its edges lie
 * at x = ±2 and y = ±1. The body tests build their own bodies and check velocity, spin or stored
 * force after the call.
 */
#include <gmock/gmock.h>

#include "sim/state/helpers/body_exts.h"
#include "sim/state/helpers/shape_exts.h"

namespace detrix {
namespace {

const DynamicShape box = DynamicShape::createBox({2, 1});

TEST(ShapeHelpers, NormalsPickTheNearestEdge) {
    EXPECT_EQ(DynamicShapeExts::normal(box, {2, 0}), FPVector2::right);
    // This corner lies on the right and the top edge alike; the top one wins.
    EXPECT_EQ(DynamicShapeExts::normal(box, {2, 1}), FPVector2::up);
    // Of two edges equally near, the earlier one: left before bottom.
    EXPECT_EQ(DynamicShapeExts::normal(box, {-2, -1}), FPVector2::left);
    // The quarter turn brings the box's right edge to the top: world (10, 2) is local (2, 0),
    // whose normal, right, turns into up.
    EXPECT_EQ(DynamicShapeExts::normal(box, {{10, 0}, FP::piOver2}, {10, 2}), FPVector2::up);
    EXPECT_THROW(DynamicShapeExts::normal(DynamicShape(), {}), ArgumentOutOfRangeException);

    PolygonCollider triangle;
    triangle.vertices = {{0, 0}, {4, 0}, {0, 4}};
    triangle.loaded();
    EXPECT_EQ(DynamicShapeExts::polygonNormal(triangle, {0, 2}), FPVector2::left);
}

TEST(ShapeHelpers, ExitsAndClosestPoints) {
    const Transform2D at{{10, 0}};
    EXPECT_EQ(DynamicShapeExts::raycastExit(box, at, {10, 0}, {6, 0}), some(FPVector2(8, 0)));
    EXPECT_EQ(DynamicShapeExts::raycastExit(box, at, {10, 0}, {10, -4}), some(FPVector2(10, -1)));
    // The ray stops at x = 11, before the edge at 12, so it never leaves the box.
    EXPECT_TRUE(DynamicShapeExts::raycastExit(box, at, {10, 0}, {11, 0}).isNone());
    EXPECT_EQ(DynamicShapeExts::closestPoint(box, {1, 0.5_fp}), FPVector2(1, 1));
    // Equally near the bottom and the top edge: the bottom one comes first.
    EXPECT_EQ(DynamicShapeExts::closestPoint(box, {0, 0}), FPVector2(0, -1));
    EXPECT_EQ(DynamicShapeExts::closestPoint(DynamicShape::createCircle(2), {0, 5}), FPVector2(0, 2));
}

TEST(BodyHelpers, ASmartImpulseIsCappedOnlyForABodyThatWouldGetTooFast) {
    const auto gain = [](FP speed) {
        DynamicBody body{.velocity = {speed, 0}, .inverseMass = FP(1) / 128};
        EXPECT_TRUE(DynamicBodyExts::addSmartImpulse(body, {1280, 0}));
        return (body.velocity.x - speed).asDouble();
    };
    EXPECT_EQ(gain(0), 10);
    // Uncapped, the same gain of 1280 / 128 = 10 would end at 25.6; only about half of it is
    // granted.
    EXPECT_NEAR(gain(15.6_fp), 5, 0.01);

    DynamicBody body{.inverseMass = 1};
    EXPECT_TRUE(DynamicBodyExts::addSmartImpulse(body, {}));
}

TEST(BodyHelpers, AnOffCentreImpulseSplitsIntoPushAndTurn) {
    DynamicBody body{.inverseMass = 2, .inverseInertia = 2};
    // Along the offset, 3 goes whole into the push. Across it, 4 gives 2 to the push and 2 to the
    // turn.
    DynamicBodyExts::addEfkaImpulseIgnoreMass(body, {3, 4}, {1, 0});
    EXPECT_EQ(body.velocity, FPVector2(3, 2));
    EXPECT_EQ(body.angularVelocity, 2);
    // Without an offset the force is only divided by the inverse mass, so (2, 4) is stored as (1,
    // 2).
    DynamicBodyExts::addEfkaForceIgnoreMass(body, {2, 4}, {});
    EXPECT_EQ(body.force, FPVector2(1, 2));

    DynamicBody kinematic;
    DynamicBodyExts::addEfkaImpulseIgnoreMass(kinematic, {3, 4}, {});
    EXPECT_EQ(kinematic.velocity, FPVector2::zero);
}

} // namespace
} // namespace detrix
