#include "toolkit/tweens/builders.h"

#include <gmock/gmock.h>

#include "platform/engine/render/components/sprite_renderer.h"
#include "platform/engine/scene/transform.h"
#include "platform/engine/ui/graphics/image.h"
#include "platform/engine/ui/layout/rect_transform.h"
#include "toolkit/support/toolkit_test.h"
#include "toolkit/tweens/path/vector3_path.h"
#include "toolkit/tweens/tween_manager.h"

namespace vrk {
namespace {

using Builders = ToolkitTest;

void playThrough(const TweenTimelineElementPtr& element) {
    const auto timeline = TweenTimeline::single(element);
    timeline->setTimePassed(timeline->duration());
}

TEST_F(Builders, ATweenerOfADestroyedTargetRunsWithoutEffect) {
    const auto node = SceneNode::create();
    const auto tweener = Tweener<>::tweenLocalPosition(node->transform(), {}, {1, 1, 1}, Eases::linear, 1);
    destroyImmediate(node);
    step();
    playThrough(tweener);
    tweener->applyStateAt(0.5f);
}

TEST_F(Builders, AlphaMutatorsKeepTheColour) {
    const auto image = SceneNode::create()->addComponent<Image>();
    image->setColor({1, 0, 0, 1});
    TweenMutatorsU::graphicColorAlpha(0.5f, image, false);
    EXPECT_EQ(image->color(), (Color{1, 0, 0, 0.5f}));
    image->setColor({1, 0, 0, 1});
    TweenMutatorsU::graphicColorAlpha(-0.25f, image, true);
    EXPECT_EQ(image->color(), (Color{1, 0, 0, 0.75f}));
}

TEST_F(Builders, ScaleAndPositionShorthands) {
    const auto t = Handle<Transform>(SceneNode::create()->transform());
    playThrough(Tweener<>::tweenScaleRelative(t, {2, 2, 2}, Eases::linear, 1));
    EXPECT_EQ(t->localScale(), (Vector3{2, 2, 2})) << "absolute, whatever the name";
    playThrough(Tweener<>::tweenScaleMultiply(t, 1.5f, Eases::linear, 1));
    EXPECT_EQ(t->localScale(), (Vector3{3, 3, 3}));

    const auto rise = Tweener<>::tweenPositionRelative(t, {0, 1, 0}, Eases::quadOut, 1);
    const auto manager = TweenManagerExts::managed(rise);
    for (int pass = 0; pass < 2; ++pass) {
        manager->play();
        step(6, 0.25f);
    }
    EXPECT_EQ(t->position(), (Vector3{0, 2, 0}));
    rise->applyStateAt(0.5f);
    EXPECT_EQ(t->position(), (Vector3{0, 2, 0})) << "a relative tweener has no state to set";

    const auto further = Tweener<>::tweenPositionRelative(
        Tweener<>::tweenPosition(t, {0, 0, 0}, {1, 0, 0}, Eases::linear, 1), {0, 3, 0}, Eases::linear, 1);
    EXPECT_EQ(further->tween->start, (Vector3{1, 0, 0}));
    EXPECT_EQ(further->tween->end, (Vector3{1, 3, 0}));
    EXPECT_FALSE(further->tween->isRelative);
}

// The shorthands without a start begin where the target is, those named From end there.
TEST_F(Builders, ShorthandsBeginOrEndWhereTheTargetStands) {
    const auto node = SceneNode::create();
    const auto t = Handle<Transform>(node->transform());
    t->setPosition({1, 0, 0});
    t->setLocalScale({2, 2, 2});
    const auto toward = Tweener<>::tweenPosition(t, {3, 0, 0}, Eases::linear, 1);
    const auto fromAfar = Tweener<>::tweenLocalPositionFrom(t, {9, 0, 0}, Eases::linear, 1);
    const auto grow = Tweener<>::tweenScaleFrom(t, {0, 0, 0}, Eases::linear, 1);
    const auto rect = Handle<RectTransform>(RectTransform::ensureOn(*node));
    rect->setAnchoredPosition({10, 20});
    const auto slide = Tweener<>::tweenAnchoredPosition(rect, {30, 0}, Eases::linear, 1);
    const struct {
        float time;
        Vector3 toward, fromAfar, grow;
        Vector2 slide;
    } cases[] = {{0, {1, 0, 0}, {9, 0, 0}, {0, 0, 0}, {10, 20}},
                 {0.5f, {2, 0, 0}, {5, 0, 0}, {1, 1, 1}, {20, 10}},
                 {1, {3, 0, 0}, {1, 0, 0}, {2, 2, 2}, {30, 0}}};
    for (const auto& c : cases) {
        toward->applyStateAt(c.time);
        EXPECT_EQ(t->position(), c.toward) << c.time;
        fromAfar->applyStateAt(c.time);
        EXPECT_EQ(t->localPosition(), c.fromAfar) << c.time;
        grow->applyStateAt(c.time);
        EXPECT_EQ(t->localScale(), c.grow) << c.time;
        slide->applyStateAt(c.time);
        EXPECT_EQ(rect->anchoredPosition(), c.slide) << c.time;
    }
}

TEST_F(Builders, ColourFillAndRotationGoFromTheirStartToTheirEnd) {
    const auto image = SceneNode::create()->addComponent<Image>();
    const auto colour = Tweener<>::tweenColor(Handle<Graphic>(image), {0, 0, 0, 1}, {1, 0.5f, 0, 0}, Eases::linear, 2);
    const auto fill = Tweener<>::tweenFillAmount(image, 0, 1, Eases::linear, 2);
    const auto t = Handle<Transform>(image->node().transform());
    const auto turn = Tweener<>::tweenLocalRotation(t, {0, 0, 10}, {0, 0, 50}, Eases::linear, 2);
    for (const float time : {0.f, 0.5f, 1.f, 2.f}) {
        const float part = time / 2;
        colour->applyStateAt(time);
        EXPECT_EQ(image->color(), (Color{part, part / 2, 0, 1 - part})) << time;
        fill->applyStateAt(time);
        EXPECT_FLOAT_EQ(image->fillAmount(), part) << time;
        turn->applyStateAt(time);
        EXPECT_NEAR(t->localEulerAngles().z, 10 + 40 * part, 1e-3f) << time;
    }
}

TEST_F(Builders, APathTweenGoesFromTheFirstNodeToTheLast) {
    const auto t = Handle<Transform>(SceneNode::create()->transform());
    const auto path =
        std::make_shared<const Vector3Path>(Vector3Path::InterpolationMethod::CatmullRom, false,
                                            std::vector<Vector3>{{1, 0, 0}, {2, 2, 0}, {5, 1, 0}}, None, 50);
    const auto tweener = Tweener<>::tweenTransformByPath(t, 0, 1, path, Eases::linear, 2);
    tweener->applyStateAt(0);
    EXPECT_EQ(t->localPosition(), (Vector3{1, 0, 0}));
    tweener->applyStateAt(2);
    EXPECT_EQ(t->localPosition(), (Vector3{5, 1, 0}));

    // A path relative to a transform gives world points, which are written as the local position all the same.
    const auto anchor = SceneNode::create("Anchor");
    anchor->transform().setPosition({10, 0, 0});
    const auto parent = SceneNode::create("Parent");
    parent->transform().setPosition({0, 5, 0});
    const auto child = SceneNode::create("Child", parent);
    const auto relative = std::make_shared<const Vector3Path>(Vector3Path::InterpolationMethod::Linear, false,
                                                              std::vector<Vector3>{{0, 0, 0}, {2, 0, 0}},
                                                              some(Handle<Transform>(anchor->transform())), 10);
    TweenMutatorsU::path(relative)(1, child->transform(), true);
    EXPECT_EQ(child->transform().localPosition(), (Vector3{12, 0, 0}));
}

TEST_F(Builders, FloatsAndCells) {
    std::vector<float> seen;
    const auto element = Tweener<>::tweenFloat(0, 4, Eases::linear, 2, [&](float v) { seen.push_back(v); });
    const auto timeline = TweenTimeline::single(element);
    timeline->setTimePassed(1);
    timeline->setTimePassed(2);
    EXPECT_THAT(seen, testing::ElementsAre(2, 4));

    int stored = 10;
    const Ref<int> cell([&] { return stored; }, [&](int v) { stored = v; });
    const auto tweener =
        Tweener<>::tweenValue<int>(cell, TweenOps::tween(TweenOps::intRounded, 0, 6, true, Ease(Eases::linear), 1),
                                   [](const int& a, const int& b) { return a + b; });
    TweenTimeline::single(tweener)->setTimePassed(1);
    EXPECT_EQ(stored, 16);
}

TEST_F(Builders, ColourMutatorsAddPerChannel) {
    const auto sprite = SceneNode::create()->addComponent<SpriteRenderer>();
    sprite->color = {0.5f, 0.5f, 0.5f, 1};
    TweenMutatorsU::spriteRendererColor({0.25f, 0, 0, 0.5f}, sprite, true);
    EXPECT_EQ(sprite->color, (Color{0.75f, 0.5f, 0.5f, 1.5f})) << "not clamped";
    TweenMutatorsU::rendererTint(Color::red, sprite, false);
    EXPECT_EQ(sprite->material()->color(), Color::red);
}

} // namespace
} // namespace vrk
