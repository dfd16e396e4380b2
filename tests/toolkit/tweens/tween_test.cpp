#include "toolkit/tweens/tween.h"

#include <gmock/gmock.h>

#include "toolkit/support/toolkit_test.h"

namespace vrk {
namespace {

TweenPtr<float> floatTween(float start, float end, float duration, bool relative, Ease ease = Eases::linear) {
    return TweenOps::tween(TweenOps::float_, start, end, relative, std::move(ease), duration);
}

TEST(Tweens, AbsoluteTweensYieldValuesAndRelativeOnesChanges) {
    struct Case {
        float start, end, duration, previous, now;
        bool forwards;
        float absolute, relative;
        float (*ease)(float) = Eases::linear;
    };
    const Case cases[] = {
        {0, 10, 2, 0.5f, 1, true, 5, 2.5f},
        {0, 10, 2, 1, 0.5f, false, 2.5f, -2.5f},
        {0, 10, 2, 0.5f, 1, true, 2.5f, 1.875f, Eases::quadIn},
        {3, 7, 0, 0, 0, true, 7, 4},
        {3, 7, 0, 0, 0, false, 3, -4},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(floatTween(c.start, c.end, c.duration, false, c.ease)->eval(c.previous, c.now, c.forwards),
                        c.absolute);
        EXPECT_FLOAT_EQ(floatTween(c.start, c.end, c.duration, true, c.ease)->eval(c.previous, c.now, c.forwards),
                        c.relative);
    }
}

TEST(Tweens, ARelativeTweenEnteredFromOutsideAddsUpToExactlyItsChange) {
    float value = 100;
    const auto tweener = std::make_shared<Tweener<float, Unit>>(
        floatTween(0, 10, 1, true), Unit(), [&](const float& change, const Unit&, bool) { value += change; });
    const auto timeline = TweenTimeline::builder().insert(1, tweener).build();
    for (const float to : {0.5f, 1.25f, 1.5f, 2.f}) timeline->setTimePassed(to);
    EXPECT_FLOAT_EQ(value, 110);
    timeline->setTimePassed(0);
    EXPECT_FLOAT_EQ(value, 100);
}

TEST(Tweens, ATweenLateOnATimelineEndsOnItsEndAndNotANumberThatIsNot) {
    // 0.1 + 0.2 - 0.1 exceeds 0.2 in single precision, and the circular ease has no value beyond 1.
    std::vector<float> values;
    const auto tweener = std::make_shared<Tweener<float, Unit>>(
        TweenOps::tween(TweenOps::float_, 0.f, 10.f, false, Eases::circularIn, 0.2f), Unit(),
        [&](const float& v, const Unit&, bool) { values.push_back(v); });
    const auto timeline = TweenTimeline::builder().insert(0.1f, tweener).build();
    timeline->setTimePassed(1);
    timeline->applyStateAt(timeline->duration());
    EXPECT_THAT(values, testing::ElementsAre(10, 10));
}

using TweensLogging = ToolkitTest;

TEST_F(TweensLogging, ANegativeDurationIsWarnedAboutOnceAndBecomesZero) {
    EXPECT_EQ(floatTween(0, 1, -1, false)->duration, 0);
    EXPECT_THAT(takeWarnings(), testing::ElementsAre(testing::HasSubstr("Got tween duration < 0, forcing to 0!")));
}

TEST(Tweens, ATweenerOfLengthZeroSetsItsEndAndNeverANumberThatIsNot) {
    float value = -1;
    Tweener<float, Unit> tweener(floatTween(3, 7, 0, false), Unit(),
                                 [&](const float& v, const Unit&, bool) { value = v; });
    tweener.applyStateAt(0);
    EXPECT_EQ(value, 7);
}

TEST(Tweens, ATweenerHandsItsMutatorTheValueAndTheRelativeFlag) {
    std::vector<std::pair<float, bool>> calls;
    const auto record = [&](const float& v, const Unit&, bool relative) { calls.emplace_back(v, relative); };
    Tweener<float, Unit> relative(floatTween(0, 10, 2, true), Unit(), record);
    relative.setRelativeTimePassed(0, 1, true, false);
    relative.applyStateAt(1);
    EXPECT_TRUE(calls.empty()) << "relative tweens sit out rewinds and state setting";
    relative.setRelativeTimePassed(0, 1, true, true);
    EXPECT_THAT(calls, testing::ElementsAre(std::pair(5.f, true)));

    calls.clear();
    Tweener<float, Unit> absolute(floatTween(0, 10, 2, false), Unit(), record);
    absolute.setRelativeTimePassed(0, 1, true, false);
    absolute.applyStateAt(2);
    EXPECT_THAT(calls, testing::ElementsAre(std::pair(5.f, false), std::pair(10.f, false)));
}

TEST(Tweens, TheReadyMadeOps) {
    EXPECT_EQ(TweenOps::intRounded.lerp(0, 3, 0.5f), 2);
    EXPECT_EQ(TweenOps::intFloored.lerp(0, 3, 0.5f), 1);
    EXPECT_EQ(TweenOps::intCeiled.lerp(0, 3, 0.5f), 2);
    EXPECT_EQ(TweenOps::intRounded.diff(5, 7), -2);
    EXPECT_FLOAT_EQ(TweenOps::float_.lerp(0, 10, 1.5f), 15) << "unclamped";
    const Color mid = TweenOps::color.lerp({0, 0, 0, 0}, {1, 1, 1, 1}, 0.5f);
    EXPECT_FLOAT_EQ(mid.a, 0.5f);
    EXPECT_FLOAT_EQ(TweenOps::color.lerp({0, 0, 0, 0}, {1, 1, 1, 1}, 1.5f).r, 1.5f) << "unclamped";
    EXPECT_EQ(TweenOps::vector3.lerp({0, 0, 0}, {2, 4, 6}, -0.5f), (Vector3{-1, -2, -3})) << "unclamped";
    EXPECT_EQ(TweenOps::vector3.diff({3, 2, 1}, {1, 1, 1}), (Vector3{2, 1, 0}));
    EXPECT_EQ(TweenOps::vector2.diff({3, 2}, {1, 1}), (Vector2{2, 1}));
    const Quaternion turn = Quaternion::euler(0, 0, 90);
    EXPECT_EQ(TweenOps::quaternion.diff(turn, turn), Quaternion::identity);
    EXPECT_EQ(TweenOps::quaternion.lerp(Quaternion::identity, turn, 0.5f), Quaternion::euler(0, 0, 45));
    // About two axes the order tells: the change multiplied by the second rotation gives the first.
    const Quaternion pitch = Quaternion::euler(90, 0, 0), yaw = Quaternion::euler(0, 90, 0);
    EXPECT_EQ(TweenOps::quaternion.diff(yaw, pitch) * pitch, yaw);
    EXPECT_EQ(TweenOps::float_, TweenOps::float_);
    EXPECT_NE(TweenOps::intRounded, TweenOps::intFloored);

    struct Doubles {
        using Value = double;
        static double add(double a, double b) { return a + b; }
        static double subtract(double a, double b) { return a - b; }
        static double multiply(double a, float y) { return a * y; }
    };
    const auto ops = TweenOps::fromNumeric<Doubles>();
    EXPECT_DOUBLE_EQ(ops.lerp(2, 4, 0.25f), 2.5);
    EXPECT_DOUBLE_EQ(ops.diff(2, 4), -2);
}

TEST(Tweens, Texts) {
    const auto tween = floatTween(0, 1, 0.5f, true);
    EXPECT_EQ(floatTween(0, 1, 0.5f, false)->ToString(), "Tween[from 0 to 1 over 0.5s]");
    struct Target {
        std::string ToString() const { return "T"; }
    };
    const Tweener<float, Target> tweener(tween, Target(), [](const float&, const Target&, bool) {});
    EXPECT_EQ(tweener.ToString(), "Tweener[relative on T, Tween[from 0 to 1 over 0.5s]]");
}

TEST(Tweens, AFacadeStandsAsATarget) {
    float stored = 1;
    const auto facade = TF::a<float>([&] { return stored; }, [&](float v) { stored = v; });
    Tweener<float, TweenFacade<float>> tweener(
        floatTween(0, 4, 1, true), facade,
        [](const float& v, const TweenFacade<float>& target, bool) { target.setValue(target.value() + v); });
    tweener.setRelativeTimePassed(0, 0.5f, true, true);
    EXPECT_FLOAT_EQ(stored, 3);
}

} // namespace
} // namespace vrk
