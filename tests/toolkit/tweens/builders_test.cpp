/*
 * Drives tween builders and the mutators they write through against live scene nodes, then reads
 * the changed property back. Two routes move a target: setTimePassed on a timeline, which carries
 * the passage of time and so moves relative tweens by their change, and applyStateAt, which writes
 * the state of one moment and leaves relative tweens alone. Shorthands that lack a start or an end
 * read it from the target when they are built, so the order of building and moving matters. The
 * last test reaches a tween manager through key presses instead.
 */
#include "toolkit/tweens/builders.h"

#include <gmock/gmock.h>

#include "platform/engine/input/input.h"
#include "platform/engine/render/components/inert_settings.h"
#include "platform/engine/render/components/sprite_renderer.h"
#include "platform/engine/scene/transform.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/graphics/canvas_group.h"
#include "platform/engine/ui/graphics/image.h"
#include "platform/engine/ui/graphics/mesh_effect.h"
#include "platform/engine/ui/layout/rect_transform.h"
#include "toolkit/support/toolkit_test.h"
#include "toolkit/tweens/path/vector3_path.h"
#include "toolkit/tweens/test_bed.h"
#include "toolkit/tweens/tween_manager.h"

namespace vrk {
namespace {

using Builders = ToolkitTest;

// Jumps from 0 to the end in one call, so an absolute tween lands on its end and a relative one
// adds its whole change at once.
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
    // The factor applies to the scale left by the tween above: 2 * 1.5 = 3 on each axis, where
    // adding it would have given 3.5.
    playThrough(Tweener<>::tweenScaleMultiply(t, 1.5f, Eases::linear, 1));
    EXPECT_EQ(t->localScale(), (Vector3{3, 3, 3}));

    t->setPosition({1, 0, 0});
    const auto rise = Tweener<>::tweenPositionRelative(t, {0, 1, 0}, Eases::quadOut, 1);
    const auto manager = TweenManagerExts::managed(rise);
    // Six steps of 0.25s make 1.5s, more than the tween's second, so each pass finishes. play()
    // starts over each time and y goes 0, 1, 2, since a relative tween adds its change anew.
    for (int pass = 0; pass < 2; ++pass) {
        manager->play();
        step(6, 0.25f);
    }
    EXPECT_EQ(t->position(), (Vector3{1, 2, 0})) << "by (0, 1, 0) from wherever it stands";
    rise->applyStateAt(0.5f);
    EXPECT_EQ(t->position(), (Vector3{1, 2, 0})) << "a relative tweener has no state to set";

    // Built on another tweener, the start is that tweener's end and not the target's present
    // position: (1, 0, 0), with (1, 0, 0) + (0, 3, 0) as the end. The result is absolute even
    // though its end is given as an offset.
    const auto further = Tweener<>::tweenPositionRelative(
        Tweener<>::tweenPosition(t, {0, 0, 0}, {1, 0, 0}, Eases::linear, 1), {0, 3, 0}, Eases::linear, 1);
    EXPECT_EQ(further->tween->start, (Vector3{1, 0, 0}));
    EXPECT_EQ(further->tween->end, (Vector3{1, 3, 0}));
    EXPECT_FALSE(further->tween->isRelative);

    const auto rect = Handle<RectTransform>(RectTransform::ensureOn(t->node()));
    rect->setAnchoredPosition({10, 20});
    // Here the rect's position is read once, at building, and the end is worked out from it: 10 +
    // 5 = 15 and 20 - 5 = 15. Unlike the Transform shorthand above, this leaves an absolute tween,
    // so playing it twice would not move the rect twice.
    const auto slide = Tweener<>::tweenAnchoredPositionRelative(rect, {5, -5}, Eases::linear, 1);
    EXPECT_EQ(slide->tween->start, (Vector2{10, 20}));
    EXPECT_EQ(slide->tween->end, (Vector2{15, 15}));
    const auto slideOn = Tweener<>::tweenAnchoredPositionRelative(
        Tweener<>::tweenAnchoredPosition(rect, {0, 0}, {1, 0}, Eases::linear, 1), {0, 3}, Eases::linear, 1);
    EXPECT_EQ(slideOn->tween->start, (Vector2{1, 0}));
    EXPECT_EQ(slideOn->tween->end, (Vector2{1, 3}));
    EXPECT_FALSE(slide->tween->isRelative || slideOn->tween->isRelative);
}

// The shorthands without a start begin where the target is, those named From end there.
TEST_F(Builders, ShorthandsBeginOrEndWhereTheTargetStands) {
    const auto node = SceneNode::create();
    const auto t = Handle<Transform>(node->transform());
    t->setPosition({1, 0, 0});
    t->setLocalScale({2, 2, 2});
    // All four tweens are built before any is applied, because each reads its missing start or end
    // from the target at this moment. Built after the first applyStateAt, fromAfar would end
    // wherever toward had moved the node.
    const auto toward = Tweener<>::tweenPosition(t, {3, 0, 0}, Eases::linear, 1);
    const auto fromAfar = Tweener<>::tweenLocalPositionFrom(t, {9, 0, 0}, Eases::linear, 1);
    const auto grow = Tweener<>::tweenScaleFrom(t, {0, 0, 0}, Eases::linear, 1);
    const auto rect = Handle<RectTransform>(RectTransform::ensureOn(*node));
    rect->setAnchoredPosition({10, 20});
    const auto slide = Tweener<>::tweenAnchoredPosition(rect, {30, 0}, Eases::linear, 1);
    // At 0.5 each value is the midpoint: toward (1 + 3) / 2 = 2, fromAfar (9 + 1) / 2 = 5, grow (0
    // + 2) / 2 = 1, slide (10 + 30) / 2 = 20 and (20 + 0) / 2 = 10.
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
        // toward and fromAfar move the same node, which has no parent, so this overwrites what
        // toward wrote; each read has to come before the next write.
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
        // The tweens last 2 seconds, so part is the fraction done. At time 0.5 it is 0.25: red is
        // 0.25, green 0.125, alpha is down from 1 to 0.75, and the turn stands at 10 + 40 * 0.25 =
        // 20 degrees.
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
    // The straight distances between the nodes differ, about 2.2 and 3.2, so the point at half the
    // length is not the middle node. That lets the checks below tell constant speed from the
    // path's own parameter.
    const auto path =
        std::make_shared<const Vector3Path>(Vector3Path::InterpolationMethod::CatmullRom, false,
                                            std::vector<Vector3>{{1, 0, 0}, {2, 2, 0}, {5, 1, 0}}, None, 50);
    const auto tweener = Tweener<>::tweenTransformByPath(t, 0, 1, path, Eases::linear, 2);
    tweener->applyStateAt(0);
    EXPECT_EQ(t->localPosition(), (Vector3{1, 0, 0}));
    tweener->applyStateAt(1);
    EXPECT_EQ(t->localPosition(), path->evaluate(0.5f, true)) << "halfway along, at constant speed";
    EXPECT_NE(t->localPosition(), path->evaluate(0.5f, false));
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
    // The last path point is 2 along x from the anchor at 10, so 12 in the world. Converted for
    // the parent at y = 5 it would be (12, -5, 0); the expected y of 0 shows that no such
    // conversion takes place.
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
    // The cell holds no value itself but reads and writes stored through the two functions. The
    // last argument of tweenValue says how a change is added, so the relative 0 to 6 gives 10 + 6
    // = 16.
    const Ref<int> cell([&] { return stored; }, [&](int v) { stored = v; });
    const auto tweener =
        Tweener<>::tweenValue<int>(cell, TweenOps::tween(TweenOps::intRounded, 0, 6, true, Ease(Eases::linear), 1),
                                   [](const int& a, const int& b) { return a + b; });
    TweenTimeline::single(tweener)->setTimePassed(1);
    EXPECT_EQ(stored, 16);
}

// A relative rotation moved frame by frame turns what the target held by the tween's whole change, whether the
// start and end turn about one axis or two; the way back returns to what it held.
TEST_F(Builders, ARelativeRotationLandsOnItsEndFrameByFrame) {
    const struct {
        const char* name;
        Quaternion start, end, held;
    } cases[] = {
        {"one axis", Quaternion::euler(0, 0, 10), Quaternion::euler(0, 0, 80), Quaternion::euler(90, 0, 0)},
        {"two axes", Quaternion::euler(90, 0, 0), Quaternion::euler(0, 90, 0), Quaternion::identity},
        {"two axes, turned", Quaternion::euler(90, 0, 0), Quaternion::euler(0, 90, 0), Quaternion::euler(0, 0, 30)}};
    for (const auto& c : cases) {
        const auto t = Handle<Transform>(SceneNode::create()->transform());
        t->setRotation(c.held);
        const auto timeline = TweenTimeline::single(Tweener<>::a<Quaternion, Handle<Transform>>(
            TweenOps::tween(TweenOps::quaternion, c.start, c.end, true, Ease(Eases::quadInOut), 1), t,
            TweenMutatorsU::rotation));
        // Ten small moves, not one jump, because a relative rotation must add up from the parts of
        // each frame. The loop back starts at 9, as the timeline already stands at 10.
        for (int frame = 1; frame <= 10; ++frame) timeline->setTimePassed(frame / 10.f);
        // For one axis the change is 80 - 10 = 70 degrees about z, standing to the right of held.
        // About two axes the factors cannot be swapped, so the formula keeps the order held, end,
        // inverse of start.
        EXPECT_EQ(t->rotation(), c.held * c.end * c.start.inverse()) << c.name;
        for (int frame = 9; frame >= 0; --frame) timeline->setTimePassed(frame / 10.f);
        EXPECT_EQ(t->rotation(), c.held) << c.name << ", back";
    }
}

// A mutator given `value` from `initial` holds `value`, or `sum` when the value is relative.
template <class A, class Get, class Set, class Mutate>
void setsOrAdds(const char* name, Get get, Set set, Mutate mutate, A initial, A value, A sum) {
    set(initial);
    mutate(value, false);
    EXPECT_EQ(A(get()), value) << name;
    set(initial);
    // The initial value has been put back, so the sum builds on initial and not on what the
    // absolute call left: for position, 1 + 0.5 = 1.5 and not 0.5 + 0.5 = 1.
    mutate(value, true);
    EXPECT_EQ(A(get()), sum) << name << ", relative";
}

TEST_F(Builders, EachMutatorSetsOrAddsToItsOwnField) {
    // With the parent at x = 10 the world and local positions differ, so a mutator that wrote the
    // one in place of the other would miss its expected value.
    const auto parent = SceneNode::create("Parent");
    parent->transform().setPosition({10, 0, 0});
    const auto node = SceneNode::create("Node", parent);
    const auto t = Handle<Transform>(node->transform());
    const Vector3 at{1, 2, 3}, by{0.5f, -1, 2}, sum{1.5f, 1, 5};
    setsOrAdds(
        "position", [&] { return t->position(); }, [&](Vector3 v) { t->setPosition(v); },
        [&](Vector3 v, bool r) { TweenMutatorsU::position(v, t, r); }, at, by, sum);
    setsOrAdds(
        "localPosition", [&] { return t->localPosition(); }, [&](Vector3 v) { t->setLocalPosition(v); },
        [&](Vector3 v, bool r) { TweenMutatorsU::localPosition(v, t, r); }, at, by, sum);
    setsOrAdds(
        "localScale", [&] { return t->localScale(); }, [&](Vector3 v) { t->setLocalScale(v); },
        [&](Vector3 v, bool r) { TweenMutatorsU::localScale(v, t, r); }, at, by, sum);
    setsOrAdds(
        "localEulerAngles", [&] { return t->localEulerAngles(); }, [&](Vector3 v) { t->setLocalEulerAngles(v); },
        [&](Vector3 v, bool r) { TweenMutatorsU::localEulerAngles(v, t, r); }, Vector3{10, 20, 30}, Vector3{5, 15, 25},
        Vector3{15, 35, 55});
    const auto rect = Handle<RectTransform>(RectTransform::ensureOn(*node));
    setsOrAdds(
        "anchoredPosition", [&] { return rect->anchoredPosition(); }, [&](Vector2 v) { rect->setAnchoredPosition(v); },
        [&](Vector2 v, bool r) { TweenMutatorsU::anchoredPosition(v, rect, r); }, Vector2{1, 2}, Vector2{3, -1},
        Vector2{4, 1});

    // The alpha sums to 1 + 0.5 = 1.5, so a mutator that clamped colours to 1 would fail here.
    const Color tint{0.5f, 0.25f, 0.5f, 1}, change{0.25f, 0.5f, 0, 0.5f}, tinted{0.75f, 0.75f, 0.5f, 1.5f};
    const auto image = SceneNode::create()->addComponent<Image>();
    setsOrAdds(
        "graphicColor", [&] { return image->color(); }, [&](Color c) { image->setColor(c); },
        [&](Color c, bool r) { TweenMutatorsU::graphicColor(c, Handle<Graphic>(image), r); }, tint, change, tinted);
    setsOrAdds(
        "imageFillAmount", [&] { return image->fillAmount(); }, [&](float v) { image->setFillAmount(v); },
        [&](float v, bool r) { TweenMutatorsU::imageFillAmount(v, image, r); }, 0.25f, 0.5f, 0.75f);
    const auto group = SceneNode::create()->addComponent<CanvasGroup>();
    setsOrAdds(
        "canvasGroupAlpha", [&] { return group->alpha(); }, [&](float v) { group->setAlpha(v); },
        [&](float v, bool r) { TweenMutatorsU::canvasGroupAlpha(v, group, r); }, 0.25f, 0.5f, 0.75f);
    const auto text = SceneNode::create()->addComponent<Text>();
    setsOrAdds(
        "textColor", [&] { return text->color(); }, [&](Color c) { text->setColor(c); },
        [&](Color c, bool r) { TweenMutatorsU::textColor(c, text, r); }, tint, change, tinted);
    setsOrAdds(
        "glyphorColor", [&] { return text->color(); }, [&](Color c) { text->setColor(c); },
        [&](Color c, bool r) { TweenMutatorsU::glyphorColor(c, text, r); }, tint, change, tinted);
    const auto shadow = SceneNode::create()->addComponent<Shadow>();
    setsOrAdds(
        "shadowEffectColor", [&] { return shadow->effectColor(); }, [&](Color c) { shadow->setEffectColor(c); },
        [&](Color c, bool r) { TweenMutatorsU::shadowEffectColor(c, shadow, r); }, tint, change, tinted);
    const auto light = SceneNode::create()->addComponent<Light>();
    setsOrAdds(
        "lightColor", [&] { return light->color; }, [&](Color c) { light->color = c; },
        [&](Color c, bool r) { TweenMutatorsU::lightColor(c, light, r); }, tint, change, tinted);
    setsOrAdds(
        "lightIntensity", [&] { return light->intensity; }, [&](float v) { light->intensity = v; },
        [&](float v, bool r) { TweenMutatorsU::lightIntensity(v, light, r); }, 2.f, 0.5f, 2.5f);
    const auto sprite = SceneNode::create()->addComponent<SpriteRenderer>();
    setsOrAdds(
        "spriteRendererColor", [&] { return sprite->color; }, [&](Color c) { sprite->color = c; },
        [&](Color c, bool r) { TweenMutatorsU::spriteRendererColor(c, sprite, r); }, tint, change, tinted);
    setsOrAdds(
        "rendererTint", [&] { return sprite->material()->color(); }, [&](Color c) { sprite->material()->setColor(c); },
        [&](Color c, bool r) { TweenMutatorsU::rendererTint(c, Handle<Renderer>(sprite), r); }, tint, change, tinted);

    // The fog settings are global and outlive the test, so they are saved here and put back at the
    // end. They have no target object, hence the Unit passed to the mutators.
    const RenderSettings kept = renderSettings;
    setsOrAdds(
        "globalFogColor", [&] { return renderSettings.fogColor; }, [&](Color c) { renderSettings.fogColor = c; },
        [&](Color c, bool r) { TweenMutatorsU::globalFogColor(c, Unit(), r); }, tint, change, tinted);
    setsOrAdds(
        "globalFogDensity", [&] { return renderSettings.fogDensity; }, [&](float v) { renderSettings.fogDensity = v; },
        [&](float v, bool r) { TweenMutatorsU::globalFogDensity(v, Unit(), r); }, 0.25f, 0.5f, 0.75f);
    renderSettings = kept;
}

TEST_F(Builders, ColourMutatorsAddPerChannel) {
    const auto sprite = SceneNode::create()->addComponent<SpriteRenderer>();
    sprite->color = {0.5f, 0.5f, 0.5f, 1};
    TweenMutatorsU::spriteRendererColor({0.25f, 0, 0, 0.5f}, sprite, true);
    EXPECT_EQ(sprite->color, (Color{0.75f, 0.5f, 0.5f, 1.5f})) << "not clamped";
    TweenMutatorsU::rendererTint(Color::red, sprite, false);
    EXPECT_EQ(sprite->material()->color(), Color::red);
}

TEST_F(Builders, TheTestBedPlaysStopsReversesAndScalesItsManagerByKey) {
    // The value -1 lies outside the tween's 0 to 1, so a later value above 0 has to come from the
    // playing tween.
    float seen = -1;
    const auto manager =
        TweenManagerExts::managed(Tweener<>::tweenFloat(0, 1, Eases::linear, 1, [&](float v) { seen = v; }));
    SceneNode::create()->addComponent<TweenTestBed>()->manager = manager;
    // A key is held for one step and up for the next, so a second press is a new one. Each press
    // therefore lets two frames pass, in which the manager goes on playing unless it is stopped.
    const auto press = [&](KeyCode key) {
        InputFeed::key(key, true);
        step();
        InputFeed::key(key, false);
        step();
    };
    press(KeyCode::P);
    step(2, 0.25f);
    EXPECT_GT(seen, 0);
    EXPECT_TRUE(manager->forwards);
    press(KeyCode::S);
    const float stopped = seen;
    step(2, 0.25f);
    EXPECT_EQ(seen, stopped) << "stopped";
    press(KeyCode::RightBracket);
    EXPECT_FALSE(manager->forwards);
    press(KeyCode::G);
    EXPECT_TRUE(manager->forwards) << "reversed";
    // The digits run in halves from 5, which is 0: (1 - 5) / 2 = -2, (4 - 5) / 2 = -0.5, (9 - 5) /
    // 2 = 2.
    const struct {
        KeyCode key;
        float timescale;
    } digits[] = {{KeyCode::Alpha1, -2}, {KeyCode::Alpha2, -1.5f}, {KeyCode::Alpha4, -0.5f},
                  {KeyCode::Alpha5, 0},  {KeyCode::Alpha7, 1},     {KeyCode::Alpha9, 2}};
    for (const auto& d : digits) {
        press(d.key);
        EXPECT_EQ(manager->timescale, d.timescale) << static_cast<int>(d.key);
    }
}

} // namespace
} // namespace vrk
