/*
 * Pins the exact results of the simulation's value types: rounding, range ends, random draws, text
 * forms, layer masks, standings order, ids and debug shapes. The random tests start from fixed
 * seeds and compare whole `RNGSession` states, because the number and order of draws is part of
 * the behaviour: one draw more or less shifts whatever is drawn afterwards. The `Draw2` tests
 * share state through the callbacks set by `Draw2::Init`, so they install recorders, draw, and
 * clear the callbacks before reading what was recorded.
 */
#include <set>

#include <gmock/gmock.h>

#include "sim/values/byte_tools.h"
#include "sim/values/draw2.h"
#include "sim/values/fp_exts.h"
#include "sim/values/game_mode.h"
#include "sim/values/game_mode_names.h"
#include "sim/values/layers.h"
#include "sim/values/optionals.h"
#include "sim/values/qguid.h"
#include "sim/values/standings.h"
#include "sim/values/three_a.h"
#include "sim/values/throw_range.h"

namespace detrix {
namespace {

using testing::ElementsAre;
using testing::StrEq;
using testing::ThrowsMessage;

// Takes the session by value, so the caller's copy doesn't advance and the result can serve as the
// expected state.
RNGSession afterOneDraw(RNGSession rng) {
    rng.next();
    return rng;
}

TEST(Duration, RoundsTowardZeroToTheClockAndProductsHalfUp) {
    EXPECT_EQ(Duration::roundFrames(7), 6);
    EXPECT_EQ(Duration::roundFrames(-7), -6);
    EXPECT_EQ(Duration::roundFrames(-1), 0);
    // 2.5 becomes 3 but -2.5 becomes -2: halves go towards positive infinity, not away from zero.
    EXPECT_EQ((Duration(10) * 0.25_fp).frames, 3);
    EXPECT_EQ((Duration(-5) * 0.5_fp).frames, -2);
    EXPECT_EQ(DurationRange(0, 10).evaluate(Percentage(0.55_fp)).frames, 5);
    // A percentage outside 0 to 1 is held to the nearer end, so -1 gives the start and 1.5 the
    // end.
    EXPECT_EQ(DurationRange(30, 60).evaluate(Percentage(-1)).frames, 30);
    EXPECT_EQ(DurationRange(30, 60).evaluate(Percentage(1.5_fp)).frames, 60);
}

TEST(Ranges, WholeRangesIncludeTheirEndButDurationsDoNot) {
    RNGSession rng(1);
    std::set<int> ints, shorts, frames;
    // With a fixed seed the outcome is the same on every run, and 200 draws from at most three
    // values are plenty to meet each of them.
    for (int i = 0; i < 200; ++i) {
        ints.insert(IntRange(1, 3).random(rng));
        // The top of the range is the largest 16-bit value. An exclusive bound one past it, 65536,
        // would not fit in 16 bits.
        shorts.insert(UShortRange{65534, 65535}.random(rng));
        frames.insert(DurationRange(1, 3).random(rng));
    }
    EXPECT_THAT(ints, ElementsAre(1, 2, 3));
    EXPECT_THAT(shorts, ElementsAre(65534, 65535));
    EXPECT_THAT(frames, ElementsAre(1, 2));
}

TEST(Ranges, EqualEndsDrawNothingButACertainChanceStillDraws) {
    RNGSession rng(1);
    EXPECT_EQ(IntRange(3).random(rng), 3);
    EXPECT_EQ(FPRange(3).random(rng), 3);
    EXPECT_EQ(DurationRange(3, 3).random(rng).frames, 3);
    // The session still equals a new one with the same seed, so none of the three calls above drew
    // from it.
    EXPECT_EQ(rng, RNGSession(1));

    // A chance of 1 or 0 has a settled outcome but still costs one draw, so two tests leave the
    // session where two calls of `next` would. Skipping the draw would make later results depend
    // on the percentage.
    EXPECT_TRUE(Percentage(1).test(rng));
    EXPECT_FALSE(Percentage(0).test(rng));
    RNGSession twice(1);
    twice.next();
    twice.next();
    EXPECT_EQ(rng, twice);
}

TEST(Ranges, FixedPointRangesReachBeyondTheirEndsButContainOnlyWhatLiesBetween) {
    const FPRange unit(0, 1);
    EXPECT_EQ(unit.at(2), 2);
    EXPECT_EQ(unit.at(-0.5_fp), -0.5_fp);
    EXPECT_TRUE(unit.contains(0));
    EXPECT_TRUE(unit.contains(1));
    // `fromRaw(1)` is the smallest step a fixed-point number can take, so these two lines check
    // that the range stops exactly at its ends.
    EXPECT_FALSE(unit.contains(1 + FP::fromRaw(1)));
    EXPECT_FALSE(unit.contains(-FP::fromRaw(1)));
    // A range whose start lies above its end contains nothing, not even the values between the
    // two.
    EXPECT_FALSE(FPRange(1, 0).contains(0.5_fp));

    const RotationRange angles{Rotation(1), Rotation(3)};
    EXPECT_EQ(angles.diff(), 2);
    // 1 + 0.5 × 2 = 2: `at` takes a fraction of the way from start to end, whereas `contains`
    // below takes an angle.
    EXPECT_EQ(angles.at(0.5_fp), 2);
    EXPECT_TRUE(angles.contains(3));
    EXPECT_FALSE(angles.contains(0.5_fp));

    EXPECT_EQ(IntRange(1, 3) + 2, IntRange(3, 5));
}

TEST(Percentage, AddsNegatesAndNeverPassesAtZero) {
    EXPECT_EQ(Percentage(0.25_fp) + Percentage(0.5_fp), Percentage(0.75_fp));
    EXPECT_EQ(-Percentage(0.25_fp), Percentage(-0.25_fp));
    // This seed's first draw is exactly 0.
    RNGSession zero(22327);
    // Checks the premise first: with any other first draw the next line would pass even if `test`
    // compared with "less than or equal". A draw of 0 against a chance of 0 passes only a strict
    // comparison's opposite.
    ASSERT_EQ(RNGSession(22327).next(), 0);
    EXPECT_FALSE(Percentage(0).test(zero));
    EXPECT_EQ(zero, afterOneDraw(RNGSession(22327)));
}

TEST(Ranges, AThrowDrawsItsAngleFirst) {
    // Two sessions with one seed: `expected` makes the draws by hand in the required order. If
    // `randomVector` drew the speed first, the same random numbers would land on the wrong
    // quantities and the vectors would differ.
    RNGSession rng(5), expected(5);
    const FP angle = expected.next(FP(0), FP(1));
    const FP speed = expected.next(FP(2), FP(9));
    const ThrowRange range{{Rotation(0), Rotation(1)}, {2, 9}};
    EXPECT_EQ(range.randomVector(rng), FPExts::rotationVector(angle).a * speed);
}

TEST(Values, HaveTheirTextForms) {
    EXPECT_EQ(toText(DurationRange(1, 120)), "Duration(frames: 1) - Duration(frames: 120)");
    EXPECT_EQ(toText(Percentage(0.25_fp)), "Percentage(0.25)");
    EXPECT_EQ(toText(IntRange(1, 3)), "[1 - 3]");
    EXPECT_EQ(toText(FPRange(0, 1.5_fp)), "[0, 1.5]");
    EXPECT_EQ(SerializableOption::toString("team", true, 3), "Some(team: 3)");
    // The value is passed here too, but the flag decides: without it only the label is written.
    EXPECT_EQ(SerializableOption::toString("team", false, 3), "None(team)");
    EXPECT_EQ(toText(SerializableEither<Layer, FP>{.left = Layers::MOBS}), "Left(Layer: Layer(16))");
}

TEST(Values, AnEitherWritesEachSideAndTellsWhetherItCounts) {
    const SerializableEither<int, FP> left{.left = 3, .right = 2};
    int leftValue = 0;
    FP rightValue;
    // Both out functions write their side whichever one is chosen; only the returned flag tells
    // whether it counts. A caller that ignores the flag reads the unchosen side's value, as with 2
    // here.
    EXPECT_TRUE(left.leftValueOut(leftValue));
    EXPECT_FALSE(left.rightValueOut(rightValue));
    EXPECT_EQ(leftValue, 3);
    EXPECT_EQ(rightValue, 2);
    const SerializableEither<int, FP> right{.isRight = true, .left = 5, .right = 7};
    EXPECT_FALSE(right.leftValueOut(leftValue));
    EXPECT_TRUE(right.rightValueOut(rightValue));
    EXPECT_EQ(leftValue, 5);
    EXPECT_EQ(rightValue, 7);
}

TEST(GameMode, ConvertsToItsFamilyAndBack) {
    int teamModes = 0;
    for (const EnumEntry& entry : enumEntries<GameMode>()) {
        const auto mode = static_cast<GameMode>(entry.value);
        const auto withTeams = GameModeExts::toTeamGameMode(mode);
        const auto without = GameModeExts::toNonTeamGameMode(mode);
        // A mode belongs to exactly one family. Stopping here also matters for the lines below,
        // which read `without` whenever `withTeams` is empty.
        ASSERT_NE(withTeams.isSome(), without.isSome());
        EXPECT_EQ(withTeams ? toText(withTeams.get()) : toText(without.get()), entry.name);
        EXPECT_EQ(
            withTeams ? TeamGameModeExts::toGameMode(withTeams.get()) : NonTeamGameModeExts::toGameMode(without.get()),
            mode);
        // Adds 1 for each mode with teams, so a new mode in the enum that has teams changes the
        // total checked below.
        teamModes += GameModeExts::isTeamBased(mode);
    }
    EXPECT_EQ(teamModes, 6);
}

TEST(GameMode, IsNamedAsTheServerWritesItBothWays) {
    const std::pair<std::string_view, Option<GameMode>> cases[] = {
        {"deathmatch", some(GameMode::Deathmatch)},
        {"bombing-run", some(GameMode::BombingRun)},
        {"capture-the-flag", some(GameMode::CaptureTheFlag)},
        {"payload", some(GameMode::Payload)},
        {"harvest", some(GameMode::Harvest)},
        {"team-deathmatch", some(GameMode::TeamDeathmatch)},
        {"conquest", some(GameMode::Conquest)},
        {"defender", None},
        {"tutorial", None},
        {"Payload", None},
        {"payload ", None},
        {"", None},
    };
    for (const auto& [name, mode] : cases) {
        // The match is exact: a capital letter or a trailing space gives None. Defender and
        // Tutorial are real modes without a name here, so they are refused in both directions.
        EXPECT_EQ(gameModeNamed(name), mode) << name;
        if (mode) {
            EXPECT_EQ(gameModeName(mode.get()), some(name)) << name;
        }
    }
    for (const GameMode unnamed : {GameMode::Defender, GameMode::Tutorial, GameMode{9}})
        EXPECT_TRUE(gameModeName(unnamed).isNone()) << toText(unnamed);
}

TEST(GameMode, AFoldCallsOnlyTheChosenCaseAndRefusesUnknownValues) {
    // Stands in for the cases that must not run; if the fold evaluated one of them, the test would
    // fail.
    const auto never = []() -> int { fail("called"); };
    EXPECT_EQ(NonTeamGameModeExts::fold(
                  NonTeamGameMode::Defender, never, [] { return 7; }, never),
              7);
    EXPECT_THAT(
        [] { GameModeExts::isTeamBased(GameMode{9}); },
        testing::Throws<ArgumentOutOfRangeException>(testing::Property(&ArgumentOutOfRangeException::paramName, "gm")));
    EXPECT_THROW(ThreeA<int>{}[ThreeAType{3}], ArgumentOutOfRangeException);
}

TEST(Layers, MasksSeeTheirOwnPlaneAndWhatIsInBoth) {
    using namespace Layers;
    // The front and back masks share some bits, and the mask for BOTH is their union: 251393 |
    // 256768 = 261889.
    EXPECT_EQ(layerMaskForEverything(MOBS), 251393);
    EXPECT_EQ(layerMaskForEverything(PLAYER_BACK), 256768);
    EXPECT_EQ(layerMaskForEverything(BOTH), 261889);
    // The player's bits are the whole difference from the full front mask: 251393 - 20480 =
    // 230913, where 20480 is the player mask of the next line.
    EXPECT_EQ(layerMaskForEverythingButPlayer(FRONT), 230913);
    EXPECT_EQ(layerMaskForPlayer(ITEMS), 20480);
    EXPECT_EQ(layerMaskForPlayer(ONE_WAY_PLATFORM_BOTH), 28672);
    EXPECT_EQ(MASK_ALL_FRONT, 38401);
    EXPECT_EQ(MASK_ALL_BACK, 43776);
    EXPECT_EQ(fromPlayerToEnvLayer(PLAYER_BACK), BACK);
    EXPECT_EQ(fromPlayerToEnvLayer(FRONT), BOTH);
    EXPECT_TRUE(isLayerOneWayPlatform(47));
    EXPECT_FALSE(isLayerOneWayPlatform(14));
}

TEST(FPExts, MoveAndRemap) {
    EXPECT_EQ(FPExts::moveTowards(9, 10, 3), 10);
    EXPECT_EQ(FPExts::moveTowards(10, 0, 3), 7);
    // 15 is one and a half times the way from 0 to 10, so the result runs past the target range:
    // 100 + 1.5 × 100 = 250. The clamped form stops at 200.
    EXPECT_EQ(FPExts::remap(15, 0, 10, 100, 200), 250);
    EXPECT_EQ(FPExts::remapClamped(15, 0, 10, 100, 200), 200);
    EXPECT_EQ(FPExts::_0_70.raw, 655 * 70);
    // The bounds are given in reverse, and the first one wins: 5 is below 10, so 10 comes back.
    EXPECT_EQ(Math2::clamp(5, 10, 0), 10);
}

TEST(FPExts, Geometry) {
    // Edges count as inside, so the corner itself is contained. Turned by 45 degrees, the same
    // point lies about 1.41 along the box's own axis and falls outside, while (0, 1.2) comes to
    // about 0.85 on both axes and falls inside.
    EXPECT_TRUE(FPVector2Exts::extentsContains({1, 1}, 0, {1, 1}));
    EXPECT_FALSE(FPVector2Exts::extentsContains({1, 1}, FP::pi / 4, {1, 1}));
    EXPECT_TRUE(FPVector2Exts::extentsContains({1, 1}, FP::pi / 4, {0, 1.2_fp}));
    EXPECT_EQ(FPMath2::onWhichSideOfLineIsPoint({0, 0}, {0, 1}, {1, 0}), Side::Right);
    EXPECT_EQ(FPMath2::closestPointOnSegment({9, 9}, {0, 0}, {2, 0}), FPVector2(2, 0));
    // A segment of no length has no direction to project on, so its single point is the answer.
    EXPECT_EQ(FPMath2::closestPointOnSegment({9, 9}, {1, 1}, {1, 1}), FPVector2(1, 1));

    const Transform2D turned{{10, 0}, FP::piOver2};
    // A quarter turn takes (1, 0) to (0, 1), and then the position is added: (10, 1). Going back
    // has to subtract the position before undoing the turn.
    EXPECT_EQ(FPMath2::localToWorldlPos(turned, {1, 0}), FPVector2(10, 1));
    EXPECT_EQ(FPMath2::worldToLocalPos(turned, {10, 1}), FPVector2(1, 0));
}

TEST(FPExts, NormalizeSafeReportsOnlyOverflow) {
    FPVector2 direction;
    FP length;
    EXPECT_TRUE(FPVector2Exts::NormalizeSafe({3, 4}, direction, length));
    EXPECT_EQ(direction, FPVector2(0.6_fp, 0.8_fp));
    EXPECT_EQ(length, 5);
    // 50000 squared is 2.5 billion, too large for the fixed-point range, so the call returns false
    // and sets the direction to zero.
    EXPECT_FALSE(FPVector2Exts::NormalizeSafe({50000, 0}, direction, length));
    EXPECT_EQ(direction, FPVector2::zero);
    // A zero vector also returns true, so true alone doesn't promise a direction of length 1.
    EXPECT_TRUE(FPVector2Exts::NormalizeSafe({}, direction, length));
}

TEST(Standings, OrderByTeamPointsWithTeamsThenKillsDeathsAndTheNamesBytes) {
    struct Case {
        StandingFigures above, below;
        bool hasTeams;
    };
    // The figures are team points, kills, deaths and name. In the rows decided by a figure the
    // upper name sorts after the lower one, so the name can't be what decided. The first two rows
    // show that points count only with teams: 9 points beat 5 kills, and without teams the 5 kills
    // win.
    const Case cases[] = {
        {{9, 1, 0, "b"}, {1, 5, 0, "a"}, true},
        {{1, 5, 0, "b"}, {9, 1, 0, "a"}, false},
        {{1, 5, 0, "b"}, {1, 4, 0, "a"}, true},
        {{0, 5, 0, "c"}, {0, 5, 2, "a"}, false},
        {{0, -1, 0, "b"}, {0, -2, 0, "a"}, false},
        // Byte by byte: capitals come before small letters.
        {{0, 5, 0, "Z"}, {0, 5, 0, "b"}, false},
        {{0, 5, 0, "ab"}, {0, 5, 0, "b"}, true},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(standsAbove(c.above, c.below, c.hasTeams)) << c.above.name << " over " << c.below.name;
        // Asking the reverse as well shows the order is strict, which sorting needs: two rows
        // can't each stand above the other.
        EXPECT_FALSE(standsAbove(c.below, c.above, c.hasTeams)) << c.below.name << " over " << c.above.name;
    }
    const StandingFigures same{3, 2, 1, "ann"};
    EXPECT_FALSE(standsAbove(same, same, true)) << "equal rows keep their order";
}

TEST(QGuid, TextForms) {
    EXPECT_EQ(QGuid(-1, -1).asString(), "ffffffff-ffff-ffff-ffff-ffffffffffff");
    const QGuid id = QGuid::fromStringAllocatingThrowing("F1234567-89ab-cdef-8001-23456789abcd");
    EXPECT_EQ(id.asString(), "f1234567-89ab-cdef-8001-23456789abcd");
    // The short form is Base64 without padding: 22 characters carry the 16 bytes.
    EXPECT_EQ(QGuid::fromShortStringAllocatingThrowing("8SNFZ4mrze+AASNFZ4mrzQ"), id);
    // Groups may be shorter or longer than usual. The third is not cut to 16 bits: 0x10000 is kept
    // and reaches into the bits of the second group.
    EXPECT_EQ(QGuid::fromStringAllocatingThrowing("0-0-10000-0-1"), QGuid(0x10000, 1));
}

TEST(QGuid, RefusesMalformedTexts) {
    for (const char* text :
         {"", "a-b-c-d", "a-b-c-d-e-f", "a--c-d-e", "a-b-c-d-", "a-b-c-d-g", "0-0-0-0-10000000000000000"}) {
        // Starts from a non-empty id, so the check below shows that a failed parse resets the
        // output instead of leaving the old value.
        QGuid id(1, 1);
        EXPECT_FALSE(QGuid::tryParseAllocating(text, id)) << text;
        EXPECT_EQ(id, QGuid());
    }
    EXPECT_THAT([] { QGuid::fromStringAllocatingThrowing("a-b"); },
                ThrowsMessage<Exception>(StrEq("Invalid UUID string: a-b")));
    // This text is readable but decodes to too few bytes, which gives a plain `Exception`; the
    // character outside the alphabet below gives a `FormatException`.
    EXPECT_THAT([] { QGuid::fromShortStringAllocatingThrowing("AAAAAA"); },
                ThrowsMessage<Exception>(StrEq("data must be 16 bytes in length")));
    EXPECT_THROW(QGuid::fromShortStringAllocatingThrowing("AAAAAAAAAAAAAAAAAAAAA!"), FormatException);
}

TEST(QGuid, RandomIdsAreVersion4AndNamedIdsNeverChange) {
    // Character 15 is the version digit, and character 20 holds the variant, whose top bits 10
    // leave only 8, 9, a or b.
    EXPECT_THAT(QGuid::random().asString(), testing::MatchesRegex(".{14}4.{4}[89ab].{16}"));
    EXPECT_NE(QGuid::random(), QGuid::random());
    // These are the first 16 bytes of the SHA-256 of "abc" with the version set to 8 and the
    // variant bits to 10: cfea becomes 8fea and 4141 becomes 8141. Changing the derivation would
    // give existing names new ids.
    EXPECT_EQ(QGuid::fromName("abc").asString(), "ba7816bf-8f01-8fea-8141-40de5dae2223");
}

TEST(ByteReverser, ReversesARangeThatLiesInTheBuffer) {
    std::vector<std::uint8_t> bytes{1, 2, 3, 4, 5};
    ByteReverser::reverse(bytes, 1, 3);
    // A length of 0 is accepted even from a start past the end. Below, 3 + 3 passes the size of 5
    // and throws, and the final check shows that nothing was moved.
    ByteReverser::reverse(bytes, 9, 0);
    EXPECT_THROW(ByteReverser::reverse(bytes, 3, 3), IndexOutOfRangeException);
    EXPECT_THAT(bytes, ElementsAre(1, 4, 3, 2, 5));
}

TEST(Draw2, AnArrowIsAShaftAndTwoBarbs) {
    std::vector<FPVector2> ends;
    Draw2::Init([&](const Draw2::DebugLine& line) { ends.push_back(line.end); }, {});
    // An arrow without length draws nothing, and the circle below has no callback to go to, so
    // neither adds an entry.
    Draw2::Arrow({}, {});
    Draw2::Circle({}, 1);
    Draw2::Arrow({}, {1, 0});
    // The callbacks outlive the test and capture its locals by reference, so they must be cleared
    // before those go out of scope.
    Draw2::Init({}, {});
    // Each barb ends 0.2 from the tip at 30 degrees to the shaft: 0.1 × √3 back along it and 0.1
    // to the side.
    const FP base = 1 - 0.1_fp * FPMath::sqrt(3);
    EXPECT_THAT(ends, ElementsAre(FPVector2(1, 0), FPVector2(base, 0.1_fp), FPVector2(base, -0.1_fp)));
}

TEST(Draw2, EachShapeCarriesItsColourDurationAndRadius) {
    std::vector<std::tuple<UColor, float>> lines;
    std::vector<std::tuple<FP, UColor, float>> circles;
    Draw2::Init(
        [&](const Draw2::DebugLine& line) { lines.emplace_back(line.color, line.duration); },
        [&](const Draw2::DebugCircle& circle) { circles.emplace_back(circle.radius, circle.color, circle.duration); });
    Draw2::Line({}, {1, 0}, Colors::red, 2.5f);
    Draw2::Line({}, {1, 0});
    Draw2::Circle({}, 7, Colors::red, 1.5f);
    Draw2::RectangleEdges({}, 1, 0, Colors::red);
    Draw2::Init({}, {});
    // Two lines plus the rectangle's four edges make 6; one circle plus its centre and four
    // corners also make 6. The sizes are asserted before the entries are indexed.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], std::tuple(Colors::red, 2.5f));
    EXPECT_EQ(lines[1], std::tuple(Colors::cyan, 0.0f));
    ASSERT_EQ(circles.size(), 6u);
    EXPECT_EQ(circles[0], std::tuple(FP(7), Colors::red, 1.5f));
    EXPECT_EQ(circles[1], std::tuple(0.1_fp, Colors::red, 0.0f));
}

TEST(Draw2, ARectangleMarksItsCentreAndCornersAndGoesRoundItsEdges) {
    std::vector<FPVector2> circles;
    std::vector<std::pair<FPVector2, FPVector2>> lines;
    Draw2::Init([&](const Draw2::DebugLine& line) { lines.emplace_back(line.start, line.end); },
                [&](const Draw2::DebugCircle& circle) { circles.push_back(circle.position); });
    Draw2::RectangleEdges({5, 5}, 1, 0, UColor::rgb(0, 0, 0));
    Draw2::Init({}, {});
    const FPVector2 bottomLeft(4, 4), bottomRight(6, 4), topLeft(4, 6), topRight(6, 6);
    // The corners are marked row by row, while the edges go round, each starting where the last
    // one ended.
    EXPECT_THAT(circles, ElementsAre(FPVector2(5, 5), bottomLeft, bottomRight, topLeft, topRight));
    EXPECT_THAT(lines, ElementsAre(std::pair(bottomLeft, bottomRight), std::pair(bottomRight, topRight),
                                   std::pair(topRight, topLeft), std::pair(topLeft, bottomLeft)));
}

} // namespace
} // namespace detrix
