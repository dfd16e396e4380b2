/*
 * Checks the vertex counts, positions, colours and texture coordinates that CustomImage builds for
 * its draw types, then how gradient components recolour those meshes. One fixture spawns an image
 * under a canvas of its own and makes sprites whose pixels equal canvas units, so expected
 * positions can be worked out by hand. The gradient fixture derives from it and attaches effects
 * to the same images. Settings arrive either as serialized fields at spawning or through setters,
 * and the mesh is read afterwards. Logged messages are collected with takeErrors(), which hands
 * them over once.
 */
#include "core/math/color_exts.h"
#include "platform/engine/ui/layout/rect_utility.h"
#include "toolkit/support/toolkit_test.h"
#include "toolkit/widgets/custom_image.h"
#include "toolkit/widgets/gradients.h"

namespace vrk {
namespace {

using Type = CustomImage::Type;
using Method = CustomImage::FillMethod;

class Images : public ToolkitTest {
protected:
    /// A rectangle of `size` with its lower left corner at its origin, under an overlay canvas.
    Handle<CustomImage> image(Vector2 size, std::string fields = "") {
        // `fields` is pasted into the component's text, so a test can load raw values, such as
        // enum numbers or origins out of range, without going through the setters.
        const auto root = spawn("{Canvas: , children: {Image: {anchor: BottomLeft, size: [" + toText(size.x) + ", " +
                                toText(size.y) + "], CustomImage: {" + fields + "}}}}");
        return root->find("Image")->getComponent<CustomImage>();
    }
    /// A sprite of `pixels` at 100 pixels a unit, so that one of its pixels is one unit of the canvas.
    static Handle<Sprite> sprite(Vector2 pixels, Vector4 border = {}) {
        const auto texture = create<Texture>(static_cast<int>(pixels.x), static_cast<int>(pixels.y));
        // The sprite covers its whole texture, with the pivot in the middle. `border` runs left,
        // bottom, right, top.
        return create<Sprite>(texture, Rect({0, 0}, pixels), Vector2(0.5f, 0.5f), 100.f, border);
    }
    // Keeps the order of the mesh, which the tests index into: a quad's corners go lower left,
    // upper left, upper right, lower right, so 4 * q + 1 is the upper left corner of quad q.
    static std::vector<Vector2> positions(const MeshBuilder& mesh) {
        std::vector<Vector2> all;
        for (const auto& vertex : mesh.vertices) all.push_back(vertex.position.xy());
        return all;
    }
};

TEST_F(Images, FillsDrawNothingBelowAThousandthAndAPlainQuadWhenFull) {
    for (const auto method :
         {Method::Horizontal, Method::Vertical, Method::Radial90, Method::Radial180, Method::Radial360}) {
        // A new image for each method, so that no origin or amount is carried over from the one
        // before.
        const auto filled = image({100, 50});
        filled->setSprite(sprite({10, 10}));
        filled->setType(Type::Filled);
        filled->setFillMethod(method);
        filled->setFillAmount(0.0005f);
        EXPECT_EQ(filled->mesh().vertexCount(), 0) << toText(method);
        // A full fill has to give the same four corners whatever the method, with no cuts left
        // over from the radial ones.
        filled->setFillAmount(1);
        EXPECT_THAT(positions(filled->mesh()),
                    testing::ElementsAre(Vector2(0, 0), Vector2(0, 50), Vector2(100, 50), Vector2(100, 0)));
    }
}

TEST_F(Images, AHalfRadialFillKeepsTwoQuarters) {
    const auto filled = image({100, 100});
    filled->setSprite(sprite({10, 10}));
    filled->setType(Type::Filled);
    filled->setFillAmount(0.5f);
    // No method has been set, so this is the default radial fill. Half of the circle covers two
    // quarters of the rectangle, one quad each: 2 * 4 = 8.
    EXPECT_EQ(filled->mesh().vertexCount(), 8);
    // The method goes first, because changing it sets the origin back to 0 and would undo the next
    // line.
    filled->setFillMethod(Method::Horizontal);
    filled->setFillOrigin(1);
    // Origin 1 fills from the right: half of 100 leaves x from 50 to 100, and the texture is cut
    // at the same place, so u starts at 0.5.
    EXPECT_THAT(positions(filled->mesh()),
                testing::ElementsAre(Vector2(50, 0), Vector2(50, 100), Vector2(100, 100), Vector2(100, 0)));
    EXPECT_EQ(filled->mesh().vertices[0].uv, Vector2(0.5f, 0));
}

TEST_F(Images, ChangingTheFillMethodStartsTheOriginAgain) {
    const auto filled = image({10, 10});
    filled->setFillOrigin(2);
    // Radial360 is already the method of a new image, so nothing changes here and the origin of 2
    // survives. The move to Radial90 below is a real change and resets it.
    filled->setFillMethod(Method::Radial360);
    EXPECT_EQ(filled->fillOrigin(), 2);
    filled->setFillMethod(Method::Radial90);
    EXPECT_EQ(filled->fillOrigin(), 0);
}

TEST_F(Images, LoadedSettingsAreNumberedAndPutBackInRange) {
    // `fields` is what gets loaded, the rest is what the image must report afterwards.
    struct Case {
        const char* fields;
        Type type;
        Method method;
        int origin;
    };
    for (const auto& [fields, type, method, origin] : {
             // An origin that the method doesn't have goes back to 0, not to the nearest one: 3
             // becomes 0 for Vertical, 4 becomes 0 for Radial90 and -1 becomes 0 for Radial360,
             // while Radial180 keeps its 3.
             Case{"m_Type: 3, m_FillMethod: 1, m_FillOrigin: 3", Type::Filled, Method::Vertical, 0},
             Case{"m_Type: 104, m_FillMethod: 3, m_FillOrigin: 3", Type::SlicedOutsideFixedBorderSize,
                  Method::Radial180, 3},
             Case{"m_Type: Cropped, m_FillMethod: Radial360, m_FillOrigin: -1", Type::Cropped, Method::Radial360, 0},
             Case{"m_FillMethod: 2, m_FillOrigin: 4, m_FillAmount: 3", Type::Simple, Method::Radial90, 0},
         }) {
        const auto loaded = image({10, 10}, fields);
        EXPECT_EQ(loaded->type(), type) << fields;
        EXPECT_EQ(loaded->fillMethod(), method) << fields;
        EXPECT_EQ(loaded->fillOrigin(), origin) << fields;
        // Just the last case loads an amount above 1, namely 3; the others confirm that the limit
        // holds anyway.
        EXPECT_LE(loaded->fillAmount(), 1);
    }
}

TEST_F(Images, BordersOutsideTheRectangleCanHaveAFixedWidestEdge) {
    // With this type spritePixelsPerUnit is the width of the widest border. The widest is 40, so
    // the borders are scaled by 12 / 40 = 0.3: left 10 becomes 3, bottom 20 becomes 6, right 40
    // becomes 12 and top stays 0.
    const auto sliced = image({100, 50}, "m_Type: 104, spritePixelsPerUnit: 12");
    sliced->setSprite(sprite({100, 100}, {10, 20, 40, 0}));
    const auto all = positions(sliced->mesh());
    // Nine quads of four. The top row has no height here but is still in the mesh, which keeps the
    // indices below valid.
    ASSERT_EQ(all.size(), 36U);
    EXPECT_EQ(all.front(), Vector2(-3, -6));
    // The last vertex is the lower right corner of the top right quad: x is 100 + 12, and y is the
    // rectangle's upper edge at 50.
    EXPECT_EQ(all.back(), Vector2(112, 0 + 50));
    // Quads go column by column from the bottom up, so quad 2 is the top left one and its second
    // vertex is the outermost upper left corner.
    EXPECT_EQ(all[2 * 4 + 1], Vector2(-3, 50));
    EXPECT_EQ(sliced->labelText(), "Border Size");
}

TEST_F(Images, SlicedBordersThatDoNotFitMeetInTheMiddle) {
    const auto sliced = image({30, 100}, "m_Type: Sliced, m_FillCenter: false");
    sliced->setSprite(sprite({100, 100}, {40, 10, 20, 10}));
    const auto all = positions(sliced->mesh());
    // Eight quads, as the centre is left out. The middle column has shrunk to no width, yet its
    // top and bottom quads are still counted.
    EXPECT_EQ(all.size(), 32U);
    // 40 and 20 scaled by 30 / 60.
    EXPECT_THAT(all, testing::Contains(Vector2(20, 10)));
    // Unscaled, the left border alone would reach x = 40 and leave the rectangle, which is 30
    // wide.
    EXPECT_THAT(all, testing::Not(testing::Contains(testing::Field(&Vector2::x, testing::Gt(30.f)))));
}

TEST_F(Images, TooManyTilesAreMadeLargerWithTheSwappedProportions) {
    // 10 × 10 tiles between borders of 10.
    const auto tiled = image({2020, 1020}, "m_Type: Tiled");
    tiled->setSprite(sprite({30, 30}, {10, 10, 10, 10}));
    // The full size would need 200 * 100 tiles in the centre, 80000 vertices without the borders.
    // They become 88 columns by 177 rows, so the wide image gets more rows than columns. With the
    // borders that is 90 by 179 quads, close to 102 : 202, the wanted proportions turned round.
    // The terms are centre, left and right edges, top and bottom edges, and corners: 16110 quads,
    // 64440 vertices.
    EXPECT_EQ(tiled->mesh().vertexCount(), 4 * (88 * 177 + 2 * 177 + 2 * 88 + 4));
    EXPECT_THAT(takeErrors(), testing::ElementsAre(testing::StartsWith("Too many sprite tiles on Image \"Image\". "
                                                                       "The tile size will be increased.")));

    // Without a centre just the frame is tiled, so it takes a far larger rectangle to reach the
    // limit: 6000 and 3000 tiles along the sides would give 4 * (2 * 6000 + 2 * 3000 + 4) = 72016
    // vertices. The reduced counts give 64992.
    tiled->setFillCenter(false);
    tiled->rectTransform().setSizeDelta({60020, 30020});
    EXPECT_EQ(tiled->mesh().vertexCount(), 4 * (2 * 5415 + 2 * 2707 + 4));
    // One message and not two, since the first was already taken above.
    EXPECT_EQ(takeErrors().size(), 1U);
}

TEST_F(Images, ASpriteThatDoesNotRepeatIsTiledQuadByQuad) {
    const auto tiled = image({100, 100}, "m_Type: Tiled");
    tiled->setSprite(sprite({20, 20}));
    // 100 / 20 gives five tiles each way, with four vertices of their own for each tile.
    EXPECT_EQ(tiled->mesh().vertexCount(), 4 * 5 * 5);
}

TEST_F(Images, TilesOfNoSizeOrOfNaNDrawABoundedMesh) {
    const auto tiled = image({100, 100}, "m_Type: Tiled");
    // Borders of 10 on both sides use up the 20 pixels, so the tile between them has a size of 0
    // and dividing by it would give no usable count.
    tiled->setSprite(sprite({20, 20}, {10, 10, 10, 10}));
    // One tile is drawn each way instead: the centre, two side edges, two edges above and below,
    // and four corners, 36 vertices in total.
    EXPECT_EQ(tiled->mesh().vertexCount(), 4 * (1 + 2 + 2 + 4));
    tiled->rectTransform().setSizeDelta({std::numeric_limits<float>::quiet_NaN(), 100});
    EXPECT_LE(tiled->mesh().vertexCount(), CustomImage::maxTiledVertices);
    // Takes whatever was logged without checking it; for a NaN width the test fixes just the bound
    // on the mesh.
    takeErrors();
}

TEST_F(Images, ACropFillsTheRectangleWithTheSpritesMiddle) {
    const auto cropped = image({200, 100}, "m_Type: Cropped");
    cropped->setSprite(sprite({50, 50}));
    const auto& mesh = cropped->mesh();
    // To cover 200 by 100 the square sprite is scaled to 200 by 200. Half of its height shows,
    // centred, so v runs from 0.25 to 0.75 while u keeps its full range.
    EXPECT_EQ(mesh.vertices[0].uv, Vector2(0, 0.25f));
    EXPECT_EQ(mesh.vertices[2].uv, Vector2(1, 0.75f));
    EXPECT_EQ(mesh.vertices[2].position.xy(), Vector2(200, 100));
}

TEST_F(Images, ATransparentEdgeFadesFromNothing) {
    const auto faded = image({100, 10}, "m_Type: TransparentEdgesLeft, m_FillMethod: Horizontal, m_FillAmount: 0.25");
    faded->setSprite(sprite({10, 10}));
    const auto& mesh = faded->mesh();
    // Three quads, of which the first is the fading strip. It is 0.25 * 100 = 25 wide, and the
    // zero alphas are its two left corners.
    ASSERT_EQ(mesh.vertexCount(), 12);
    std::vector<int> alphas;
    for (const auto& vertex : mesh.vertices) alphas.push_back(vertex.color.a);
    EXPECT_THAT(alphas, testing::ElementsAre(0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255));
    EXPECT_EQ(mesh.vertices[2].position.xy(), Vector2(25, 10));
    EXPECT_EQ(mesh.vertices[2].uv, Vector2(0.25f, 1));

    // Upright, the left setting fades the bottom edge.
    const auto upright = image({10, 100}, "m_Type: TransparentEdgesLeft, m_FillMethod: Vertical, m_FillAmount: 0.25");
    upright->setSprite(sprite({10, 10}));
    alphas.clear();
    for (const auto& vertex : upright->mesh().vertices) alphas.push_back(vertex.color.a);
    // In the order of a quad's corners, first and fourth are the lower ones, so these are the
    // zeros now.
    EXPECT_THAT(alphas, testing::ElementsAre(0, 255, 255, 0, 255, 255, 255, 255, 255, 255, 255, 255));
}

TEST_F(Images, PreservedAspectCentresOnThePivot) {
    const auto simple = image({100, 50}, "m_PreserveAspect: true");
    simple->setSprite(sprite({20, 20}));
    // The square sprite fits as 50 by 50. The pivot is at the lower left, so the spare 50 units of
    // width are left on the right and not shared between the sides.
    EXPECT_THAT(positions(simple->mesh()),
                testing::ElementsAre(Vector2(0, 0), Vector2(0, 50), Vector2(50, 50), Vector2(50, 0)));
}

TEST_F(Images, AnImageWithoutSpriteIsPlain) {
    const auto plain = image({40, 20}, "m_AlphaHitTestMinimumThreshold: 0.5");
    EXPECT_EQ(plain->mesh().vertexCount(), 4);
    EXPECT_EQ(plain->layoutSizes(Axis::Horizontal).preferred, 0);
    // With no sprite there is no native size to take, so the call must leave the rectangle as it
    // is.
    plain->SetNativeSize();
    EXPECT_EQ(plain->rectTransform().sizeDelta(), Vector2(40, 20));
    // The threshold of 0.5 has no pixel to be compared with, and the hit counts.
    EXPECT_TRUE(plain->acceptsHit({0, 0}, nullptr));
}

TEST_F(Images, TheSizesComeFromTheSprite) {
    const auto sized = image({40, 20}, "spritePixelsPerUnit: 200");
    sized->setSprite(sprite({60, 30}, {5, 5, 5, 5}));
    EXPECT_EQ(sized->pixelsPerUnit(), 2);
    // 60 sprite pixels at 2 pixels a unit make 30.
    EXPECT_EQ(sized->layoutSizes(Axis::Horizontal).preferred, 30);
    sized->setType(Type::Sliced);
    // A sliced image can shrink down to its borders, so it asks for bottom plus top: (5 + 5) / 2 =
    // 5.
    EXPECT_EQ(sized->layoutSizes(Axis::Vertical).preferred, 5);
    // Stretched anchors would add the parent's size to sizeDelta. SetNativeSize has to bring the
    // anchors together for 30 by 15 to be the real size of the rectangle.
    sized->rectTransform().setAnchorMax({1, 1});
    sized->SetNativeSize();
    EXPECT_EQ(sized->rectTransform().anchorMax(), sized->rectTransform().anchorMin());
    EXPECT_EQ(sized->rectTransform().sizeDelta(), Vector2(30, 15));
    EXPECT_EQ(sized->rectTransform().rect().size(), Vector2(30, 15));
}

TEST_F(Images, TransparentPixelsCanLetThePointerThrough) {
    const auto hit = image({100, 100}, "m_AlphaHitTestMinimumThreshold: 0.5");
    const auto texture = create<Texture>(2, 1);
    // Point filtering keeps the two pixels apart; blending would give alphas in between near the
    // middle.
    texture->filterMode = FilterMode::Point;
    texture->setPixels(std::vector{Color::clear, Color::white});
    hit->setSprite(create<Sprite>(texture, Rect(0, 0, 2, 1)));
    // acceptsHit takes a screen point. On the 100 wide image, local x = 20 falls on the clear left
    // pixel and 80 on the white right one.
    const auto at = [&](Vector2 local) { return RectUtility::localToScreen(hit->transform(), local); };
    EXPECT_FALSE(hit->acceptsHit(at({20, 50}), nullptr));
    EXPECT_TRUE(hit->acceptsHit(at({80, 50}), nullptr));
    hit->setAlphaHitTestMinimumThreshold(0);
    EXPECT_TRUE(hit->acceptsHit(at({20, 50}), nullptr));
    // The event threshold counts the other way round: a low value is strict, and -0.5 refuses even
    // the opaque pixel.
    hit->setEventAlphaThreshold(-0.5f);
    EXPECT_FALSE(hit->acceptsHit(at({80, 50}), nullptr));

    // Upright: clear below, white above.
    const auto upright = create<Texture>(1, 2);
    upright->filterMode = FilterMode::Point;
    upright->setPixels(std::vector{Color::clear, Color::white});
    hit->setSprite(create<Sprite>(upright, Rect(0, 0, 1, 2)));
    hit->setAlphaHitTestMinimumThreshold(0.5f);
    EXPECT_FALSE(hit->acceptsHit(at({50, 20}), nullptr));
    EXPECT_TRUE(hit->acceptsHit(at({50, 80}), nullptr));
    // At 1 an opaque pixel still counts; above it nothing does.
    hit->setAlphaHitTestMinimumThreshold(1);
    EXPECT_TRUE(hit->acceptsHit(at({50, 80}), nullptr));
    hit->setAlphaHitTestMinimumThreshold(1.01f);
    EXPECT_FALSE(hit->acceptsHit(at({50, 80}), nullptr));
}

class Gradients : public Images {
protected:
    template <class Effect>
    Handle<Effect> effectOn(Handle<CustomImage> graphic, Color color = Color::white) {
        // The colour is set before the effect is added, so the effect finds it in place from the
        // start.
        graphic->setColor(color);
        return graphic->node().addComponent<Effect>();
    }
    static std::vector<Color32> colors(const MeshBuilder& mesh) {
        std::vector<Color32> all;
        for (const auto& vertex : mesh.vertices) all.push_back(vertex.color);
        return all;
    }
};

TEST_F(Gradients, ASimpleGradientIgnoresTheGraphicsColor) {
    const auto graphic = image({10, 10});
    const auto gradient = effectOn<GradientSimple>(graphic, Color::red);
    gradient->topColor = {10, 20, 30, 255};
    gradient->bottomColor = {200, 100, 0, 255};
    // The colours are plain fields, so nothing notices the assignments until refresh() is called.
    gradient->refresh();
    const auto& mesh = graphic->mesh();
    // The effect turns the plain quad of four vertices into two separate triangles.
    ASSERT_EQ(mesh.vertexCount(), 6);
    for (const auto& vertex : mesh.vertices) {
        EXPECT_EQ(vertex.color, vertex.position.y > 0 ? gradient->topColor : gradient->bottomColor);
    }
}

TEST_F(Gradients, MultiplyingWhiteByWhiteLosesABit) {
    const auto graphic = image({10, 10});
    const auto gradient = effectOn<GradientMultiply>(graphic);
    gradient->bottomColor = {255, 255, 255, 255};
    gradient->refresh();
    // topColor is not set, and the upper vertices come out as 254 too, so it starts as white.
    EXPECT_THAT(colors(graphic->mesh()), testing::Each(Color32(254, 254, 254, 254)));
    // The results fit a * b / 256 rounded down: 255 * 255 / 256 = 254.0, 128 * 255 / 256 = 127.5
    // and 2 * 255 / 256 = 1.99.
    EXPECT_EQ(GradientMultiply::mult({255, 128, 2, 0}, {255, 255, 255, 255}), Color32(254, 127, 1, 0));
}

TEST_F(Gradients, HuesAddUpAroundTheCircle) {
    const Color own = ColorExts::HSVToRGB({0.9f, 1, 1});
    const auto graphic = image({10, 10});
    const auto gradient = effectOn<GradientMultiplyHSV>(graphic, own);
    gradient->type = GradientHelper::GradientType::Horizontal;
    gradient->topColor = ColorExts::HSVToRGB({0.5f, 1, 1});
    gradient->bottomColor = ColorExts::HSVToRGB({0, 1, 1});
    gradient->refresh();
    for (const auto& vertex : graphic->mesh().vertices) {
        // For a horizontal gradient topColor is the right side. There 0.9 + 0.5 = 1.4 wraps to
        // 0.4; on the left 0.9 + 0 stays 0.9.
        const float hue = vertex.position.x > 0 ? 0.4f : 0.9f;
        const Color32 expected = ColorExts::HSVToRGB({hue, 1, 1});
        EXPECT_EQ(vertex.color, expected) << vertex.position.x;
    }

    // Saturation and value multiply.
    const Color half = ColorExts::HSVToRGB({0, 0.5f, 0.5f});
    const auto pale = image({10, 10});
    const auto multiplied = effectOn<GradientMultiplyHSV>(pale, half);
    multiplied->topColor = multiplied->bottomColor = half;
    multiplied->refresh();
    const Color32 quarter = ColorExts::HSVToRGB({0, 0.25f, 0.25f});
    EXPECT_THAT(colors(pale->mesh()), testing::Each(quarter));
}

TEST_F(Gradients, AnUnknownTypeIsRefused) {
    // One whole triangle, so that the refusal doesn't rest on how an empty list is treated.
    std::vector<Vertex> vertices(3);
    EXPECT_THROW(GradientHelper::modifyVertices(
                     vertices, [](Color32 c, float) { return c; }, static_cast<GradientHelper::GradientType>(7)),
                 ArgumentOutOfRangeException);
}

TEST_F(Gradients, AlphaIsRoundedAndClamped) {
    const auto gradient = effectOn<GradientSimple>(image({10, 10}));
    // 0.5 * 255 = 127.5 is rounded up to 128, and values outside 0 to 1 end at the nearest limit.
    for (const auto& [alpha, byte] : {std::pair{0.5f, 128}, {2.f, 255}, {-1.f, 0}}) {
        gradient->setAlpha(alpha);
        EXPECT_EQ(gradient->topColor.a, byte);
        EXPECT_EQ(gradient->bottomColor.a, byte);
    }
}

TEST_F(Gradients, ABakedTextureSamplesShortOfTheEnd) {
    const auto graphic = image({10, 10});
    const auto baker = spawn(
                           "GradientTextureSpriteRenderer: {textureSize: 4, gradient: [black, white], "
                           "spriteRenderer: .}\nSpriteRenderer:")
                           ->getComponent<GradientTextureSpriteRenderer>();
    const auto texture = baker->spriteRenderer->sprite->texture();
    ASSERT_EQ(texture->width(), 4);
    EXPECT_EQ(texture->height(), 1);
    // Pixel i is sampled at i / 4, so the last one is 0.75 and full white is not reached. The
    // tolerance leaves room for rounding to bytes.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(texture->getPixel(i, 0).r, i * 0.25f, 0.01f) << i;
    EXPECT_EQ(texture->wrapMode, WrapMode::Clamp);

    // The component tries to generate as soon as it is added, before it can be given an image,
    // hence the message. Generating again with the image set must then succeed.
    const auto forImage = graphic->node().addComponent<GradientTextureCustomImage>();
    EXPECT_THAT(takeErrors(), testing::ElementsAre("GradientTextureCustomImage on \"Image\" has no image to give its "
                                                   "gradient to."));
    forImage->image = graphic;
    forImage->generate();
    EXPECT_TRUE(graphic->sprite());
}

} // namespace
} // namespace vrk
