/*
 * Checks how a baked map gets its looks: edge sprites along the solids, decorations read from the
 * map's source, and backdrop layers wide enough for the camera. The fixture holds one small map,
 * to which each test adds the solids or source it needs before dressing it. Results are read back
 * from the scene nodes by name, so names such as "Edges", "Outlines" and "Decor" are part of what
 * is tested.
 */
#include "game/match/look/map_look.h"

#include <gtest/gtest.h>

#include "game/support/game_test.h"
#include "sim/maps/baked_map.h"

namespace game {
namespace {

class MapLookTest : public GameTest {
protected:
    BakedMap map;

    MapLookTest() {
        map.name = "yard";
        map.theme = "foundry";
        // Extents are half sizes around the offset: vertically 8 - 12 = -4 up to 8 + 12 = 20.
        map.area = {.extents = {10, 12}, .offset = {0, 8}}; // [-10, -4, 10, 20]
    }

    // Takes half sizes, as the area does. A non-empty `look` marks a solid that brings its own
    // drawing.
    void solid(FPVector2 centre, FPVector2 half, std::string look = {}) {
        map.objects.push_back(
            {.kind = MapObjectKind::Solid, .look = std::move(look), .position = centre, .extents = half});
    }

    /// An edge template whose one sprite takes the stretch's length.
    static Handle<SceneNode> edge(std::string name) {
        const auto node = SceneNode::create(std::move(name));
        const auto band = SceneNode::create("Band", node);
        // The renderer sits on a child, not on the template's root, so both the code that
        // stretches it and `lengths` have to search below the root.
        band->addComponent<SpriteRenderer>()->size = {1, 0.4f};
        return node;
    }

    /// The lengths of the stretches laid from `prototype`, shortest first.
    static std::vector<float> lengths(SceneNode& edges, std::string_view prototype) {
        std::vector<float> found;
        // Tops and undersides share one parent, and the name's start is what tells them apart.
        for (const auto& child : edges.children())
            if (child->name().starts_with(prototype))
                found.push_back(child->getComponentInChildren<SpriteRenderer>()->size.x);
        // Sorted so that the expectations do not depend on the order in which stretches are laid.
        std::ranges::sort(found);
        return found;
    }
};

TEST_F(MapLookTest, EdgesGoOnlyAlongTopsAndUndersidesThatNothingCovers) {
    solid({0, -2}, {10, 2});       // the floor, on the bottom and both sides of the area
    solid({-9, 5}, {1, 5});        // a wall on the left side, standing on the floor
    solid({2, 6}, {2, FP(1) / 2}); // a ledge in the air
    solid({5, FP(1) / 2}, {FP(1) / 2, FP(1) / 2}, "rock");
    const auto look = SceneNode::create("Ground")->addComponent<GroundLook>();
    look->top = edge("Top");
    look->underside = edge("Under");
    look->dress(map);

    const auto edges = look->node().find("Edges");
    ASSERT_TRUE(edges);
    // The floor reaches 30 beyond the area, and the wall as far to the left; the wall and the rock cover the floor.
    const std::vector<float> tops{4, 12.5f, 32, 34.5f};
    // With the reach of 30 the floor spans -40 to 40. The wall covers it up to -8 and the rock
    // from 4.5 to 5.5, which leaves -8 to 4.5 (12.5) and 5.5 to 40 (34.5). The wall's top runs
    // from -40 to -8 (32) and the ledge's from 0 to 4 (4). The rock has its own look and gets no
    // edge.
    const auto laid = lengths(*edges, "Top");
    // Asserted, since the loop below indexes `laid` by the size of `tops`.
    ASSERT_EQ(laid.size(), tops.size());
    for (size_t i = 0; i < tops.size(); ++i) EXPECT_NEAR(laid[i], tops[i], 1e-3f) << i;
    // The wall stands on the floor, and the floor lies on the bottom of the area, so neither shows
    // an underside.
    const auto under = lengths(*edges, "Under");
    ASSERT_EQ(under.size(), 1u) << "only the ledge hangs over a gap";
    EXPECT_NEAR(under[0], 4, 1e-3f);
    EXPECT_EQ(look->node().find("Outlines")->getComponentsInChildren<SpriteRenderer>(true).size(), 3u)
        << "a solid with a look of its own draws its own outline";
}

TEST_F(MapLookTest, DecorationsStandWhereTheSourceSaysAndMirroredOnesGetAFacingTwin) {
    // A plain entry gives one decoration; one under `mirror` gives itself and a twin with x
    // negated. The position may be given as `at` or as `base`.
    map.source = AssetNode::parse(
        "decor: [{look: lamp, at: [1, 2]}, {look: nothing_drawn, at: [0, 0]}]\n"
        "mirror: {decor: [{look: banner, base: [-3, 4]}]}");
    const auto root = SceneNode::create("Map");
    dressMap(map, *root);

    const auto decor = root->find("Decor");
    ASSERT_TRUE(decor);
    // The three are the lamp, the banner and the banner's twin, in that order, which the indices
    // below rely on.
    ASSERT_EQ(decor->children().size(), 3u) << "a look without a picture is left out";
    const auto at = [&](size_t i) { return decor->children()[i]->transform().localPosition(); };
    EXPECT_EQ(at(0).xy(), Vector2(1, 2));
    EXPECT_EQ(at(1).xy(), Vector2(-3, 4));
    EXPECT_EQ(at(2).xy(), Vector2(3, 4));
    // The twin is flipped by a negative x scale, so that it faces the other way.
    EXPECT_EQ(decor->children()[2]->transform().localScale().x, -1);
}

TEST_F(MapLookTest, TheBackdropCoversTheAreaWithCopiesOfEachLayer) {
    const auto root = SceneNode::create("Map");
    const auto backdrop = SceneNode::create("Backdrop", root)->addComponent<MapBackdrop>();
    const auto strip = Resources::load<Sprite>("art/maps/forest/far");
    backdrop->layers = {{.sprite = Resources::load<Sprite>("art/maps/forest/sky"), .depth = 150, .fill = true},
                        {.sprite = strip, .depth = 60, .height = -2}};
    backdrop->fit(map.area);

    // The area's centre is at x 0 and its lower border at 8 - 12 = -4.
    EXPECT_EQ(backdrop->transform().localPosition(), Vector3(0, -4, 0)) << "on the bottom of the area";
    const auto& layers = backdrop->node().children();
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[1]->transform().localPosition().z, 60);
    // From the widest camera, 30 from the plane, at the far side of the area.
    const float reach = 10 + (60 + 30) * 0.578f * 2.17f, width = strip->localRect().size().x;
    // `reach` comes to about 122.9. These two gather the outermost borders of all the copies,
    // which have to get that far on both sides.
    float left = 0, right = 0;
    for (const auto& piece : layers[1]->children()) {
        // A piece is placed by its centre, hence half a width on either side.
        left = std::min(left, piece->transform().localPosition().x - width / 2);
        right = std::max(right, piece->transform().localPosition().x + width / 2);
    }
    EXPECT_LE(left, -reach);
    EXPECT_GE(right, reach);
    // A layer with `fill` is measured by the size of one sprite instead of by its copies. At depth
    // 150 the distance is 150 + 30 = 180, so the full width must be about 471.5; the 0.01 allows
    // for rounding.
    const auto sky = layers[0]->getComponentInChildren<SpriteRenderer>();
    EXPECT_GE(sky->size.x, 2 * (10 + 180 * 0.578f * 2.17f) - 0.01f);
}

} // namespace
} // namespace game
