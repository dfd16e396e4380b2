/*
 * Checks small visual and lifetime components by spawning a node, switching it or the component on
 * and off, and stepping time in known amounts. Most expectations follow from frames times frame
 * length, so changing a step or a duration means working out the numbers beside it again.
 */
#include "platform/engine/render/components/sprite_renderer.h"
#include "toolkit/components/color_effects.h"
#include "toolkit/components/dispose_tracker.h"
#include "toolkit/components/hud_fps.h"
#include "toolkit/components/sinusoid_scale.h"
#include "toolkit/support/toolkit_test.h"

namespace vrk {
namespace {

using Components = ToolkitTest;

TEST_F(Components, ATrackerEndsWithItsNodeEvenIfThatNeverWoke) {
    for (const char* yaml : {"active: true", "active: false"}) {
        const auto node = spawn(yaml);
        int ended = 0;
        asDisposableTracker(node).track([&] { ++ended; });
        // A second lookup finds the tracker that the first one made, so the count is 1 and not 0.
        EXPECT_EQ(asDisposableTracker(node).trackedCount(), 1);
        // Hiding must not end this kind of tracker. Destruction does, also for the node that was
        // inactive from the start.
        node->setActive(false);
        EXPECT_EQ(ended, 0);
        destroyImmediate(node);
        EXPECT_EQ(ended, 1) << yaml;
    }
}

TEST_F(Components, AnOnDisableTrackerEndsEachTimeItIsHidden) {
    const auto node = SceneNode::create();
    int ended = 0;
    for (int round = 1; round <= 2; ++round) {
        node->setActive(true);
        // The action is added anew in each round. If the first round's action were kept after
        // running, the second round would end at 3 instead of 2.
        asOnDisableDisposableTracker(node).track([&] { ++ended; });
        node->setActive(false);
        EXPECT_EQ(ended, round);
    }
}

TEST_F(Components, AFlickerPlaysOnceAndGivesTheColorsBackAlsoWhenCutShort) {
    const auto node = spawn("{FlickerColorOnEnable: {flickeringColor: red}, SpriteRenderer: {color: blue}}");
    const auto flicker = node->getComponent<FlickerColorOnEnable>();
    const auto sprite = node->getComponent<SpriteRenderer>();
    EXPECT_EQ(sprite->color, Color::blue);

    flicker->setEnabled(true);
    EXPECT_EQ(sprite->color, Color::red);
    // Hiding the node cuts the flicker short, and the sprite's own blue must come back at that
    // moment. The component stays enabled, so showing the node again plays the flicker from its
    // start.
    node->setActive(false);
    EXPECT_EQ(sprite->color, Color::blue);

    node->setActive(true);
    // 29 frames of 0.05 are 1.45 seconds, with the flicker still running. Two more make 1.55, by
    // which time it has ended and disabled itself.
    step(29, 0.05f);
    EXPECT_TRUE(flicker->enabled());
    step(2, 0.05f);
    EXPECT_FALSE(flicker->enabled());
    EXPECT_EQ(sprite->color, Color::blue);
}

TEST_F(Components, AColorTweenGoesThereHoldsAndComesBack) {
    const auto node = spawn(R"(
TweenColorOnEnable: {targetColor: black, tweenInDuration: 1, delayDuration: 1, tweenOutDuration: 1}
SpriteRenderer:)");
    const auto tween = node->getComponent<TweenColorOnEnable>();
    const auto sprite = node->getComponent<SpriteRenderer>();
    tween->setEnabled(true);
    // At 0.5 seconds the fade from white to black is half done. At 1.5 it is within the hold, and
    // at 3.75 it is past the end at 1 + 1 + 1 = 3.
    step(2, 0.25f);
    EXPECT_FLOAT_EQ(sprite->color.r, 0.5f);
    step(4, 0.25f);
    EXPECT_EQ(sprite->color, Color::black);
    step(9, 0.25f);
    EXPECT_EQ(sprite->color, Color::white);
    EXPECT_FALSE(tween->enabled());
}

TEST_F(Components, APulseKeepsThePhaseThatItWasGiven) {
    // With a speed of 0 time adds nothing to the phase, so the shift alone sets the scale. At 0.25
    // that is the full value of to.
    const auto pulse = spawn("SinusoidScale: {to: 3, speed: 0}")->getComponent<SinusoidScale>();
    pulse->setTimeShift(0.25f);
    step(2);
    EXPECT_FLOAT_EQ(pulse->transform().localScale().x, 3);
}

TEST_F(Components, TheFrameRateWindowShowsNineCharacters) {
    const auto hud = HUDFPS::create();
    // Digits are cut and not rounded: 59.96 shows as 059.9 and stays green. The colours change at
    // exactly 10, 30 and 60, a negative rate shows as zero, and anything above 999 gets the short
    // text, padded to nine characters.
    const std::tuple<float, const char*, Color> cases[] = {
        {59.96f, "059.9 FPS", Color::green}, {1200, ">999  FPS", Color::cyan}, {-1, "000.0 FPS", Color::red},
        {60, "060.0 FPS", Color::cyan},      {30, "030.0 FPS", Color::green},  {29.9f, "029.9 FPS", Color::yellow},
        {10, "010.0 FPS", Color::yellow},    {9.9f, "009.9 FPS", Color::red},  {999, "999.0 FPS", Color::cyan},
        {999.5f, ">999  FPS", Color::cyan}};
    for (const auto& [fps, text, color] : cases) {
        hud->show(fps);
        EXPECT_EQ(hud->text(), text);
        EXPECT_EQ(hud->color(), color);
    }
    // One sixteenth is exact in binary, so the rate is a true 16 and the cut digits cannot come
    // out as 015.9.
    step(1, 1 / 16.f);
    EXPECT_EQ(hud->text(), "016.0 FPS");
}

} // namespace
} // namespace vrk
