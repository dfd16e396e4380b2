/*
 * Checks the scene's casts and overlap queries against results worked out by hand and, for the
 * map's statics, against a second world that holds the same shapes as bodies. A test fills a
 * World, calls map.loaded() after the last static, and then queries world.scene. Comparisons are
 * mostly exact, since fixed-point results must not drift. The last test needs no scene: it checks
 * which outlines a polygon refuses when loaded.
 */
#include <gmock/gmock.h>

#include "platform/lockstep/physics/world.h"

namespace lockstep::test {
namespace {

using testing::ElementsAre;

// In the expectations below a body reads as 0 and a static collider as its index in the map plus
// one, so (2, 3) means the second and third statics added.
std::vector<int> idsOf(const DynamicHits& hits) {
    std::vector<int> ids;
    for (const DynamicHit& hit : hits) ids.push_back(hit.colliderId());
    return ids;
}

TEST(Queries, CastsReportEnteringCrossingsOnly) {
    struct Case {
        FPVector2 from, to;
        Option<FPVector2> entry;
    };
    // Box and circle both reach 1 along the axes, so one table serves both. A start on the edge
    // counts only when the path leads inwards: from (0, 1) down to (0, -3) it hits at the start,
    // up to (0, 3) it does not. The slanted path follows x + y = 2.1 and so passes the box's
    // corner (1, 1), where the sum is 2.
    const Case cases[] = {
        {{-3, 0}, {3, 0}, some(FPVector2(-1, 0))},
        {{-900, 0}, {700, 0}, some(FPVector2(-1, 0))},
        {{0, 3}, {0, 1}, some(FPVector2(0, 1))},
        {{0, 1}, {0, -3}, some(FPVector2(0, 1))},
        {{0, 1}, {0, 3}, None},
        {{0, 0.5_fp}, {0, -3}, None},
        {{0, 3}, {0, 1.01_fp}, None},
        {{0, 2.1_fp}, {2.1_fp, 0}, None},
        {{0, 3}, {0, 3}, None},
    };
    for (const DynamicShape& shape : {box(1, 1), circle(1)}) {
        World world;
        world.add({}, shape);
        for (const auto& [from, to, entry] : cases) {
            SCOPED_TRACE(toText(shape.type) + toText(from) + toText(to));
            const DynamicHits hits = world.scene.linecast(from, to);
            // isSome() compares as 0 or 1, so a second hit for leaving the shape would fail here
            // too.
            ASSERT_EQ(hits.size(), entry.isSome());
            if (hits.empty()) continue;
            EXPECT_EQ(some(hits[0].point), entry);
            EXPECT_EQ(hits[0].normal, hits[0].point);
        }
    }
}

TEST(Queries, SeeTurnedShapesAndSeams) {
    World world;
    world.addStatic({0, 0}, {1, 1}, FP::pi / 4);
    world.addStatic({10, 0}, {1, 1});
    world.addStatic({12, 0}, {1, 1});
    world.addStatic({20, 0}, {}, FP::pi).shape = {.type = DynamicShapeType::Polygon, .polygon = "wedge"};
    world.map.loaded();
    // Turned by 45 degrees, the box has its top corner at (0, 1.4142) and its right face falls one
    // for one, so at x = 0.5 it lies at 0.9142.
    const DynamicHit slope = world.scene.raycast({0.5_fp, 5}, FPVector2::down, 9)[0];
    EXPECT_NEAR(slope.point.y.asDouble(), 0.9142, 0.001);
    EXPECT_NEAR(slope.normal.x.asDouble(), 0.7071, 0.001);
    EXPECT_THAT(idsOf(world.scene.linecast({11, 5}, {11, 0})), ElementsAre(2, 3));
    EXPECT_EQ(world.scene.linecast({20, 5}, {20, 0})[0].point, FPVector2(20, 0.5_fp));
    // The near corner (0.8, 0.8) is within the turned box's bounds, which reach 1.4142, but beyond
    // its face, where x + y = 1.4142. Testing bounds alone would report a hit.
    EXPECT_TRUE(world.scene.overlapShape({1.3_fp, 1.3_fp}, 0, box(0.5_fp, 0.5_fp)).empty());
    EXPECT_THAT(idsOf(world.scene.overlapShape({10, 3}, FP::piOver2, box(2.1_fp, 0))), ElementsAre(2));

    // Boxes along the axes found from their bounds meet where the shape test has them meet, edges included.
    for (const FP x : {8.5_fp, 8.5_fp - FP::epsilon, 11.5_fp, 13.5_fp, 13.5_fp + FP::epsilon}) {
        SCOPED_TRACE(toText(x));
        // At x = 8.5 the right side lies on the collider's edge at 9, and one epsilon less leaves
        // a gap; 13.5 does the same at 13. The lower side touches the tops at y = 1.
        const DynamicHits exact = world.scene.overlapShape({x, 1.5_fp}, 0, box(0.5_fp, 0.5_fp));
        const DynamicHits plain =
            world.scene.overlapShape({x, 1.5_fp}, 0, box(0.5_fp, 0.5_fp), allLayers, QueryOptions::SkipContacts);
        EXPECT_EQ(idsOf(plain), idsOf(exact));
        EXPECT_EQ(world.scene.overlapsAny({x, 1.5_fp}, 0, box(0.5_fp, 0.5_fp)), !exact.empty());
        for (const DynamicHit& hit : plain) EXPECT_EQ(hit.point, FPVector2::zero);
    }
    EXPECT_THAT(idsOf(world.scene.overlapShape({11.5_fp, 1.5_fp}, 0, box(0.5_fp, 0.5_fp))), ElementsAre(2, 3));
}

TEST(Queries, FilterByLayerKindAndLife) {
    World world;
    world.addStatic({2, 0}, {0.5_fp, 1}).staticData = {.layer = 31, .isTrigger = true};
    world.map.loaded();
    Thing& wanted = world.add({4, 0}, circle(0.5_fp));
    world.add({5, 0}, circle(0.5_fp)).body.enabled = false;
    world.add({6, 0}, circle(0.5_fp)).live = false;
    world.add({7, 0}, {});
    const auto cast = [&](LayerMask layers, QueryOptions options) {
        return world.scene.linecast({}, {9, 0}, layers, options);
    };
    const DynamicHits all = cast(allLayers, QueryOptions::SkipNormals);
    // The trigger at x = 2 is nearer to the start, yet the body comes first: hits are not sorted
    // by distance.
    ASSERT_THAT(idsOf(all), ElementsAre(0, 1));
    EXPECT_THAT(idsOf(cast(layerBit(31), {})), ElementsAre(1));
    EXPECT_THAT(idsOf(cast(layerBit(0), {})), ElementsAre(0));
    EXPECT_THAT(idsOf(cast(allLayers, QueryOptions::SkipStatics)), ElementsAre(0));
    EXPECT_THAT(idsOf(cast(allLayers, QueryOptions::SkipDynamics)), ElementsAre(1));
    EXPECT_EQ(all[0].entityAs<Thing>(), &wanted);
    EXPECT_TRUE(all[1].isTrigger());
    EXPECT_THROW(all[2], IndexOutOfRangeException);

    // Only the disabled and the dead lie here, and the trigger on its own layer.
    EXPECT_FALSE(world.scene.overlapsAny({5.5_fp, 0}, 0, box(0.6_fp, 0.1_fp)));
    EXPECT_TRUE(world.scene.overlapsAny({2, 0}, 0, box(0.1_fp, 0.1_fp)));
    EXPECT_FALSE(world.scene.overlapsAny({2, 0}, 0, box(0.1_fp, 0.1_fp), layerBit(0)));
    EXPECT_TRUE(world.scene.overlapsAny({4, 0}, 0, box(3, 0.1_fp), allLayers, QueryOptions::SkipStatics));
}

TEST(Queries, SeeABodyThatComesAliveOnceToldAndNoneThatDies) {
    World world;
    Thing& first = world.add({2, 0}, circle(0.5_fp));
    Thing& second = world.add({3, 0}, circle(0.5_fp));
    second.live = false;
    const auto met = [&] {
        std::vector<Thing*> things;
        for (const DynamicHit& hit : world.scene.overlapShape({4, 0}, 0, box(4, 1)))
            things.push_back(hit.entityAs<Thing>());
        return things;
    };
    ASSERT_THAT(met(), ElementsAre(&first));

    second.live = true;
    world.scene.slotsChanged();
    EXPECT_THAT(met(), ElementsAre(&first, &second));
    // No call to the scene follows: a dead entity drops out of the results by itself, while one
    // that comes alive is announced first.
    first.live = false;
    EXPECT_THAT(met(), ElementsAre(&second));

    // Told of one entity alone, after the dead are forgotten; a stranger to the scene changes nothing.
    world.scene.forgetDead();
    first.live = true;
    int stranger = 0;
    world.scene.cameAlive(&stranger);
    world.scene.cameAlive(&first);
    EXPECT_THAT(met(), ElementsAre(&first, &second));
}

TEST(Queries, ACircleOverlapGivesTheNearestPoint) {
    World world;
    world.add({}, box(1, 1));
    EXPECT_EQ(world.scene.overlapCircle({3, 0.5_fp}, 5)[0].point, FPVector2(1, 0.5_fp));
    EXPECT_EQ(world.scene.overlapCircle({0.5_fp, 0}, 5)[0].point, FPVector2(0.5_fp, 0));
    // The corner (1, 1) is 1.4142 away, just over the radius, although the bounds of both shapes
    // overlap.
    EXPECT_TRUE(world.scene.overlapCircle({2, 2}, 1.4_fp).empty());
}

TEST(Queries, TheIndexFindsWhatTestingEveryShapeFinds) {
    World indexed(0);
    RNGSession random;
    const auto somewhere = [&](int reach) {
        // Drawn in its own statement, because C++ leaves the evaluation order of arguments open
        // and two draws in one call could swap x and y.
        const FP x = random.next(FP(-reach), FP(reach));
        return FPVector2(x, random.next(FP(-reach), FP(reach)));
    };
    for (int i = 0; i < Map::maxStaticColliders; ++i) {
        const FPVector2 position = somewhere(100);
        indexed.addStatic(position, somewhere(3) + FPVector2(3, 3), i % 3);
    }
    indexed.map.loaded();
    std::vector<std::pair<FPVector2, FPVector2>> paths;
    std::vector<int> counts;
    for (int i = 0; i < 300; ++i) {
        const FPVector2 from = somewhere(130);
        const FPVector2 to = from + somewhere(60);
        paths.emplace_back(from, to);
        // Both counts share one number: 2 crossings and 5 overlaps make 2005, and % 1000 gives
        // back the 5. Overlaps must stay below 1000 for this.
        counts.push_back(indexed.scene.linecast(from, to).size() * 1000 + indexed.scene.overlapCircle(to, 7).size());
        ASSERT_EQ(indexed.scene.overlapsAny(to, 0, circle(7)), counts.back() % 1000 != 0);
        ASSERT_EQ(idsOf(indexed.scene.overlapShape(to, 0, box(6, 2), allLayers, QueryOptions::SkipContacts)),
                  idsOf(indexed.scene.overlapShape(to, 0, box(6, 2))));
    }

    // The same shapes again, now as bodies. This world's own map stays empty, so its hits come
    // from bodies alone.
    World plain(Map::maxStaticColliders);
    for (const MapStaticCollider& collider : indexed.map.staticColliders) {
        plain.add(collider.position, collider.shape.createShape()).pose.rotation = collider.rotation;
    }
    for (size_t i = 0; i < paths.size(); ++i) {
        const auto [from, to] = paths[i];
        ASSERT_EQ(plain.scene.linecast(from, to).size() * 1000 + plain.scene.overlapCircle(to, 7).size(), counts[i]);
        ASSERT_EQ(plain.scene.overlapsAny(to, 0, circle(7)), counts[i] % 1000 != 0);
    }
    indexed.addStatic({}, {1, 1});
    EXPECT_THROW(indexed.map.loaded(), ArgumentException);
}

TEST(PolygonCollider, RefusesWhatIsNotConvex) {
    // Two points only, then a dent at (1, 1), which lies inside the line from (4, 0) to (0, 4),
    // then three points on one line.
    const std::vector<FPVector2> outlines[] = {
        {{0, 0}, {1, 0}}, {{0, 0}, {4, 0}, {1, 1}, {0, 4}}, {{0, 0}, {1, 1}, {2, 2}}};
    for (const auto& outline : outlines) {
        PolygonCollider polygon;
        polygon.vertices = outline;
        EXPECT_THROW(polygon.loaded(), ArgumentException);
    }
}

} // namespace
} // namespace lockstep::test
