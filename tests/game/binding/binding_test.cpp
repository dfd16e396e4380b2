/*
 * Checks how simulation state reaches the scene: entity transforms applied to a view's Transform,
 * and ids, durations, ranges and colours converted to the view's types. The Binding tests share a
 * live local session, whose frames supply both the input and the expected place. They step time by
 * chosen amounts, because the smoothing depends on the length of the last step. The Conversions
 * tests need no session.
 */
#include "core/math/scalar.h"
#include "game/binding/conversions.h"
#include "game/binding/detrix_bind.h"
#include "game/match/session/session_fixture.h"
#include "platform/engine/scene/transform.h"

namespace game {
namespace {

using detrix_bind::GameModeExts::asString;

void expectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

Vector3 placeOf(const Transform2D& t) { return {t.position.x.asFloat(), t.position.y.asFloat(), 0}; }

// Takes degrees for readability but stores radians, so 90 is held as about 1.5708.
Transform2D at(float x, float y, float degrees) {
    return {FPVector2(FP::fromFloatUnsafe(x), FP::fromFloatUnsafe(y)), FP::fromFloatUnsafe(degrees * math::deg2Rad)};
}

class Binding : public SessionTest {
protected:
    Binding() {
        // The predicate tests verified() before reading its number, since there may be no verified
        // frame yet. A constructor cannot use ASSERT_TRUE, which returns a value, so a timeout is
        // recorded and the test body still runs.
        session_ = std::make_unique<DetrixSession>(localMatch(), nullptr);
        // Until the bots are on their way.
        EXPECT_TRUE(stepUntil([&] { return verified() && verified()->Number() > 120; }));
    }

    const DetrixGame& game() const { return DetrixRunner::Default()->Game(); }
    // Looked up afresh in the current frame on each call, and dereferenced unchecked: the local
    // character must exist.
    EntityRef mine() const { return game().Frames().Current->findCharacterById(me)->entityRef(); }

    Handle<Transform> view = spawn("name: View").get()->transform();

private:
    std::unique_ptr<DetrixSession> session_;
};

TEST_F(Binding, CopiesAnEntityFromTheCurrentFrame) {
    const Transform2D& shown = *FrameExts::getTransform2D(*game().Frames().Current, mine());
    // An angle the entity is not expected to have, so that the check below shows that false leaves
    // the rotation alone.
    view->setEulerAngles({0, 0, 33});
    ASSERT_TRUE(DetrixBind::applyTransform2D(mine(), *view, false));
    expectNear(view->position(), placeOf(shown));
    EXPECT_NEAR(view->eulerAngles().z, 33, 1e-3f);

    DetrixBind::applyTransform2D(at(1, 2, 90), *view, true);
    expectNear(view->position(), {1, 2, 0});
    EXPECT_NEAR(view->eulerAngles().z, 90, 1e-2f);
    // An entity without a transform reports false and leaves the view where the last call put it.
    EXPECT_FALSE(DetrixBind::applyTransform2D(EntityRef::None, *view, true));
    expectNear(view->position(), {1, 2, 0});
}

TEST_F(Binding, InterpolatesBetweenTheLastTwoPredictedFramesAndSmooths) {
    const auto& frames = game().Frames();
    step(1, 0.01f);
    const Transform2D current = *FrameExts::getTransform2D(*frames.Current, mine());
    const Transform2D* previous = FrameExts::getTransform2D(*frames.PredictedPrevious, mine());
    ASSERT_TRUE(previous);
    const Vector3 target = Vector3::lerp(placeOf(*previous), placeOf(current), game().InterpolationFactor());

    // A hundredth of a second covers a fifth of the way.
    view->setPosition(target + Vector3(10, 0, 0));
    DetrixBind::applyTransform2DInterpolatedWithLerp(game(), mine(), *view, false);
    // The view began 10 units off, and a fifth of that is covered, so 8 remain.
    expectNear(view->position(), target + Vector3(8, 0, 0));
    // This gives the interpolated place itself, without smoothing, so the view's offset has no
    // part in it.
    const Option<Vector2> interpolated = DetrixBind::t2dPositionInterpolated(mine());
    ASSERT_TRUE(interpolated);
    expectNear({interpolated.get().x, interpolated.get().y, 0}, target);

    // A tenth of a second lands on it; an entity just made is placed where it is now.
    step(1, 0.1f);
    view->setPosition({50, 50, 0});
    // With no previous transform there is nothing to interpolate from, so the target is the given
    // place.
    DetrixBind::applyTransform2DInterpolatedWithLerp(game(), at(3, 4, 0), nullptr, *view, false);
    expectNear(view->position(), {3, 4, 0});
    EXPECT_FALSE(DetrixBind::t2dPositionInterpolated(EntityRef::None));
}

TEST_F(Binding, AnglesBlendAlongTheShorterArc) {
    step(1, 0.1f);
    view->setEulerAngles({0, 0, 350});
    const Transform2D before = at(0, 0, 350), after = at(0, 0, 10);
    // Going from 350 to 10 crosses zero: halfway is 360, where a plain blend of the numbers would
    // give 180.
    DetrixBind::applyTransform2DInterpolatedWithLerp(game(), after, &before, *view, true);
    const float z = view->eulerAngles().z;
    // Both ends lie 10 degrees from zero, so every point on the short arc does too or is nearer;
    // the half degree is slack.
    EXPECT_LT(std::abs(math::deltaAngle(z, 0)), 10.5f) << z;
    const float expected = math::lerpAngle(350, 10, game().InterpolationFactor());
    EXPECT_NEAR(math::deltaAngle(z, expected), 0, 0.1f);

    view->setPosition({0, 0, 0});
    DetrixBind::applyTransform2DWithPositionLerp(at(10, 0, 45), *view, 5);
    // The position goes only half of the way, while the rotation is set in full.
    expectNear(view->position(), {5, 0, 0});
    EXPECT_NEAR(view->eulerAngles().z, 45, 1e-2f);
}

TEST(Conversions, IdsKeepTheirTextAndShortForm) {
    const Guid guid = Guid::parseOrThrow("00112233-4455-6677-8899-aabbccddeeff");
    const QGuid id = Conversions::toQGuid(SerializableGUID(guid));
    // The halves follow the text's order, first digits highest. The second has its top bit set, so
    // it is negative as a signed 64-bit value.
    EXPECT_EQ(id, QGuid(0x0011223344556677, static_cast<std::int64_t>(0x8899aabbccddeeffull)));
    EXPECT_EQ(id.asString(), guid.ToString());

    // At six bits a character, 128 bits need 22 characters, and A stands for zero.
    EXPECT_EQ(Conversions::toShortUUIDString(QGuid()), std::string(22, 'A'));
    for (int i = 0; i < 3; ++i) {
        const std::string text = Conversions::toShortUUIDString(id);
        EXPECT_EQ(text.size(), 22u);
        EXPECT_EQ(QGuid::fromShortStringAllocatingThrowing(text), id);
    }
    std::vector<std::uint8_t> bytes(20);
    // Fills bytes 2 to 17, most significant first, so the first half ends at 9 and the second
    // starts at 10.
    Conversions::toByteArray(id, bytes, 2);
    EXPECT_EQ(bytes[2], 0x00);
    EXPECT_EQ(bytes[9], 0x77);
    EXPECT_EQ(bytes[10], 0x88);
    EXPECT_EQ(bytes[17], 0xff);
}

TEST(Conversions, ValuesAndGameModes) {
    using namespace detrix_bind;
    // At 60 ticks a second, 90 ticks are 1.5 seconds, or 1500 milliseconds.
    EXPECT_EQ(DurationExts::toVRK(detrix::Duration(90)), qel::lib::Duration(1500));
    EXPECT_FLOAT_EQ(DurationExts::toSeconds(detrix::Duration(30)), 0.5f);
    // The second argument replaces the tick rate: 45 / 30 = 1.5.
    EXPECT_FLOAT_EQ(DurationExts::toSeconds(45, 30), 1.5f);
    EXPECT_EQ(FPRangeExts::toFRange(FPRange(FP(1), FP(3))), FRange(1, 3));
    const FRange degrees = FPRangeExts::toFRangeDeg(FPRange(FP(0), FP::pi));
    EXPECT_NEAR(degrees.to(), 180, 0.01f);
    // Channels are clamped to 0..1 and then rounded: 1.5 gives 255, 0.5 gives 127.5 and so 128,
    // and -1 gives 0.
    EXPECT_EQ(UColorExts::toUColor(Color(1.5f, 0.5f, -1, 1)), UColor::rgb(255, 128, 0, 255));
    EXPECT_TRUE(OptionExts::nullableNonGeneric(None).isNone());
    EXPECT_EQ(OptionExts::nullableNonGeneric(some(FP(2))).value(), FP(2));
    EXPECT_EQ(DetrixBind::ComparableFP::compare(FP(1), FP(2)), -1);

    EXPECT_EQ(asString(GameMode::BombingRun), "Bombing Run");
    EXPECT_EQ(asString(GameMode::TeamDeathmatch), "Team Deathmatch");
    EXPECT_EQ(asString(GameMode::Conquest), "Conquest");
    // A value with no name throws instead of returning a placeholder text.
    EXPECT_THROW(asString(static_cast<GameMode>(9)), ArgumentOutOfRangeException);
}

} // namespace
} // namespace game
