#include "sim/headless/bot_match.h"

#include <gmock/gmock.h>

#include "core/fields/assets_folder.h"
#include "platform/lockstep/stream/crc64.h"
#include "sim/data/assets.h"
#include "sim/data/match/runtime_player.h"
#include "sim/data/match/server_game_data.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/commands.h"
#include "sim/systems/detrix_game.h"
#include "sim/systems/modes/tutorial_system.h"
#include "sim/systems/weapons/auto_aim.h"
#include "support/log_capture.h"

namespace detrix {
namespace {

constexpr int stepsPerSecond = 30;

// Whole matches on every map are played by scripts/check_matches.
struct RealMaps : testing::Test {
    void TearDown() override { EXPECT_THAT(log.errors(), testing::IsEmpty()); }

    BotMatchResult playFor(int seconds, const BotMatchSettings& settings) {
        BotMatch match(content, settings);
        for (int step = 0; step < seconds * stepsPerSecond; ++step) match.step();
        return match.result();
    }

    support::LogCapture log;
    AssetFiles files{locateAssetsFolder()};
    GameContent content{files};
};

// The proof that a match is a pure function of its inputs, content and rules. A change that alters any result must
// change this number on purpose, since old replays and peers of other versions would then play differently.
TEST_F(RealMaps, AFixedMatchEndsInAPinnedState) {
    BotMatch match(content, {"test_range", GameMode::Defender, 7, 8});
    for (int step = 0; step < 400; ++step) match.step();
    const BotMatchResult result = match.result();
    EXPECT_EQ(result.ticks, 400);
    EXPECT_EQ(result.checksum, 0x34B53338D4499239u) << std::hex << result.checksum;
    // Its snapshot, as a late joiner reads it: each field's value from play, so that fields that trade places show.
    const uint64_t snapshot = lockstep::crc64(match.frame().Serialize());
    EXPECT_EQ(snapshot, 0xdaddc81b0e5bc819u) << std::hex << snapshot;
    EXPECT_THAT(log.warnings(), testing::IsEmpty());
}

// Whole matches as scripts/check_matches plays them, which holds the first two to these numbers in every build too.
TEST_F(RealMaps, WholeMatchesEndInPinnedStates) {
    struct Pinned {
        const char* map;
        GameMode mode;
        uint64_t checksum;
    };
    for (const auto& [map, mode, checksum] : {
             Pinned{"test_range", GameMode::Defender, 0x8fc5a672e3860a8b},
             Pinned{"test_range", GameMode::Payload, 0xb45b9cda716fd592},
             Pinned{"foundry", GameMode::Conquest, 0xe37fb9db5ca13e97},
             Pinned{"canopy", GameMode::CaptureTheFlag, 0xc7d32254ae7be60d},
         }) {
        const BotMatchResult result = BotMatch(content, {map, mode, 1}).play();
        EXPECT_TRUE(result.ended) << map << " " << toText(mode);
        EXPECT_EQ(result.checksum, checksum) << map << " " << toText(mode) << ": " << std::hex << result.checksum;
    }
}

TEST_F(RealMaps, BotsFightAndScoreByTheObjective) {
    const BotMatchResult result = playFor(35, {"foundry", GameMode::Conquest, 1});
    EXPECT_GT(result.kills, 0);
    EXPECT_GT(result.teamAScore, 0);
    EXPECT_GT(result.teamBScore, 0);
}

TEST_F(RealMaps, RewindsAndSnapshotsChangeNothingButTheSeedDoes) {
    const BotMatchResult plain = playFor(8, {"test_range", GameMode::Defender, 3});
    EXPECT_EQ(playFor(8, {.map = "test_range", .mode = GameMode::Defender, .seed = 3, .rewind = 2}), plain);
    EXPECT_EQ(playFor(8, {.map = "test_range", .mode = GameMode::Defender, .seed = 3, .snapshotEvery = 23}), plain);
    EXPECT_NE(playFor(8, {"test_range", GameMode::Defender, 4}).checksum, plain.checksum);
}

TEST_F(RealMaps, OnlyListedPairsCanBePlayed) {
    EXPECT_THAT(playablePairs(content), testing::Not(testing::Contains(testing::Key("tutorial"))));
    EXPECT_THROW(BotMatch(content, {"nowhere", GameMode::Deathmatch}), ArgumentException);
    EXPECT_THROW(BotMatch(content, {"foundry", GameMode::Defender}), ArgumentException);
    EXPECT_THROW(BotMatch(content, {.map = "foundry", .bots = 9}), ArgumentException);
}

/// What a player does who follows the lessons of the intro: on to the right, over and through whatever is in the way,
/// shooting where the touch controls' aim finds the target that holds the way shut, high over it.
Input pupilInput(const Frame& f, const BakedMap& map) {
    const Character& you = *f.GetAllCharacters().find([](const Character& each) { return !each.isBot(); });
    const FPVector2 at = you.transform2D.position;
    const TutorialStep& step =
        map.extras->gameModes().tutorial.get().steps[f.Global().gameModeState.tutorial().currentStep];
    const bool waits = step.conquestOutpostActiveInThisStep && at.x > map.find("outpost")->position.x;
    const bool drops = at.x > 45 && at.x < 48 && at.y > 9.7_fp;
    const bool jumps = (drops || (at.x > 16 && at.x < 35)) && f.Number() % 10 < 8;
    const bool shoots = at.x > 50 && at.x < 56 && f.Number() % 4 < 2;
    const AutoAim::Aim aim = shoots ? AutoAim::get(f, you, true, 20) : AutoAim::Aim{};
    const auto held = Button::fromHeld;
    return Input(Input::packPlayData(waits ? MovementType::Still : MovementType::Right, aim.direction), aim.aim,
                 held(jumps), held(false), held(shoots), held(true), held(drops), held(false), held(false));
}

/// What a player does in the starting mode's tutorial: on to the right, up the gantries of the second hall, and a shot
/// at the teacher whenever the touch controls' aim finds it.
Input rivalInput(const Frame& f, const BakedMap&) {
    const Character& you = *f.GetAllCharacters().find([](const Character& each) { return !each.isBot(); });
    const FPVector2 at = you.transform2D.position;
    const AutoAim::Aim aim = AutoAim::get(f, you, true, 20);
    const bool climbs = at.x > 36 && at.x < 54 && f.Number() % 20 < 16;
    const bool shoots = aim.direction != TargetingDirection::Default && f.Number() % 4 < 2;
    const auto held = Button::fromHeld;
    return Input(Input::packPlayData(MovementType::Right, aim.direction), aim.aim, held(climbs), held(false),
                 held(shoots), held(false), held(false), held(false), held(false));
}

struct TutorialPlay : RealMaps {
    /// Plays `mapName` in the tutorial mode for at most `seconds`, the player against one bot of `character`.
    const Frame& play(const std::string& mapName, const char* character,
                      const std::function<Input(const Frame&, const BakedMap&)>& pupil, int seconds) {
        const BakedMap& map = *content.findMap(mapName);
        const RuntimePlayer you{QGuid::fromName("pupil"), Nonce{{1, 2, 3}}};
        ServerPlayerData user;
        ServerBotData teacher;
        user.nonceHash = you.nonce.hash();
        user.skinnedCharacter.character = &content.catalog().get<CharacterData>("rook");
        teacher.skinnedCharacter.character = &content.catalog().get<CharacterData>(character);
        user.startingWeapon = teacher.startingWeapon = content.starterWeapons().front();
        const auto side =
            ServerTeamComposition().withUser(you.userId, user).withBot(QGuid::fromName("teacher"), teacher);

        // A match played before goes first: its session plays its game.
        session.reset();
        game = std::make_unique<DetrixGame>(
            callbacks, std::make_shared<ServerGameData::NonTeamBased>(NonTeamGameMode::Tutorial, side),
            some(content.runtimeConfig(map, 1)));
        callbacks->PollInput = [&](int32_t, int32_t) { return PolledInput{pupil(frame(), map)}; };
        session = std::make_unique<DeterministicSession>(*game, SessionArgs{.config = {.PlayerCount = 1}});
        session->join("pupil", 1);
        session->update(0);
        game->SendPlayerData(0, you);
        game->SendCommand(PerformanceStabilized());
        for (int step = 0; step < seconds * stepsPerSecond && !FrameExts::matchEnded(frame()); ++step)
            session->update(1.0 / stepsPerSecond);
        return frame();
    }
    const Frame& frame() const { return *game->Frames().Verified; }
    std::size_t stepsOf(const std::string& mapName) {
        return content.findMap(mapName)->extras->gameModes().tutorial.get().steps.size();
    }

    std::shared_ptr<DetrixGameCallbacks> callbacks = std::make_shared<DetrixGameCallbacks>();
    std::unique_ptr<DetrixGame> game;
    std::unique_ptr<DeterministicSession> session;
};

TEST_F(TutorialPlay, TheIntroCanBePlayedToItsEnd) {
    const Frame& f = play("tutorial", "rook", pupilInput, 60);
    EXPECT_EQ(f.Global().gameModeState.tutorial().currentStep + 1u, stepsOf("tutorial"));
    EXPECT_TRUE(FrameExts::matchEnded(f));
}

// The drop's lesson ends in the zone on the floor below the thin floors, so a character that stays up on the upper
// one is never told it dropped, whatever it does there; one that drops is told as it reaches the floor.
TEST_F(TutorialPlay, TheDropLessonEndsOnlyForACharacterThatIsDown) {
    const auto held = Button::fromHeld;
    const auto up = [](const Frame& f) {
        const FPVector2 at =
            f.GetAllCharacters().find([](const Character& each) { return !each.isBot(); })->transform2D.position;
        return f.Global().gameModeState.tutorial().currentStep == 3 && at.x > 44.5_fp && at.y > 9.7_fp;
    };
    struct Case {
        const char* name;
        MovementType move;
        bool jumps, down;
    };
    for (const Case& c : {Case{"stands", MovementType::Still, false, false},
                          Case{"pushes into the wall", MovementType::Right, false, false},
                          Case{"jumps against the wall", MovementType::Right, true, false},
                          Case{"holds down without a jump", MovementType::Still, false, true}}) {
        SCOPED_TRACE(c.name);
        bool reached = false;
        FP lowest = 100;
        const Frame& f = play(
            "tutorial", "rook",
            [&](const Frame& frame, const BakedMap& map) {
                reached = reached || up(frame);
                if (!reached) return pupilInput(frame, map);
                const Character& you =
                    *frame.GetAllCharacters().find([](const Character& each) { return !each.isBot(); });
                lowest = std::min(lowest, you.transform2D.position.y);
                return Input(Input::packPlayData(c.move, TargetingDirection::Default), 0,
                             held(c.jumps && frame.Number() % 10 < 8), held(false), held(false), held(false),
                             held(c.down), held(false), held(false));
            },
            25);
        ASSERT_TRUE(reached);
        EXPECT_GT(lowest, 9) << "it stayed up";
        EXPECT_EQ(f.Global().gameModeState.tutorial().currentStep, 3);
        EXPECT_EQ(f.Global().gameModeState.tutorial().startNextStepAt, GameModeTutorialSystem::startNextStepAtNotSet);
    }

    Option<FP> endedAt;
    const BakedMap& map = *content.findMap("tutorial");
    const MapObject& zone = *map.find("dropped");
    play(
        "tutorial", "rook",
        [&](const Frame& frame, const BakedMap& played) {
            const TutorialState& state = frame.Global().gameModeState.tutorial();
            if (!endedAt && state.currentStep == 3 &&
                state.startNextStepAt != GameModeTutorialSystem::startNextStepAtNotSet) {
                endedAt = some(frame.GetAllCharacters()
                                   .find([](const Character& each) { return !each.isBot(); })
                                   ->transform2D.position.y);
            }
            return pupilInput(frame, played);
        },
        25);
    ASSERT_TRUE(endedAt);
    // The character's centre stands 0.9 above its feet, and it may have fallen on for one step since.
    EXPECT_LT(endedAt.get(), zone.position.y + zone.extents.y + 1);
}

// A character that holds down and presses jump twice drops, and with the second press may jump straight back up, even
// onto the thin floors again. The lesson's end must still hold as the next lesson begins, which asks for a walk on.
TEST_F(TutorialPlay, TheDropLessonIsStillDoneAsTheNextLessonBegins) {
    const MapObject& zone = *content.findMap("tutorial")->find("dropped");
    int ended = 0;
    for (const MovementType move : {MovementType::Still, MovementType::Left, MovementType::Right}) {
        for (const int again : {6, 10, 14, 18, 24}) {
            SCOPED_TRACE(format("moving {0}, jumping again {1} steps after the drop", move, again));
            Option<int32_t> droppedAt;
            Option<FPVector2> begunAt;
            play(
                "tutorial", "rook",
                [&](const Frame& frame, const BakedMap& played) {
                    const TutorialState& state = frame.Global().gameModeState.tutorial();
                    const FPVector2 at = frame.GetAllCharacters()
                                             .find([](const Character& each) { return !each.isBot(); })
                                             ->transform2D.position;
                    if (!droppedAt && state.currentStep == 3 && at.x > 44.5_fp && at.y > 9.7_fp)
                        droppedAt = some(frame.Number());
                    if (!droppedAt) return pupilInput(frame, played);
                    if (!begunAt && state.currentStep == 4) begunAt = some(at);
                    const int32_t since = frame.Number() - droppedAt.get();
                    const bool jumps = since < 3 || (since >= again && since < again + 3);
                    return Input(Input::packPlayData(move, TargetingDirection::Default), 0, Button::fromHeld(jumps),
                                 Button::fromHeld(false), Button::fromHeld(false), Button::fromHeld(false),
                                 Button::fromHeld(true), Button::fromHeld(false), Button::fromHeld(false));
                },
                25);
            // One that jumped again in the air, before it reached the floor, may stay up; the lesson then goes on.
            if (!begunAt) continue;
            ++ended;
            // The character's centre stands 0.9 above its feet, and it may have fallen on for one step since.
            EXPECT_LT(begunAt.get().y, zone.position.y + zone.extents.y + 1)
                << "it was up at " << toText(begunAt.get());
        }
    }
    EXPECT_GE(ended, 5);
}

// The target's break ends the shoot lesson wherever the player stands, so that the next one sends the player through
// the shutter that it opened: the lesson ended only beyond that shutter, and its words went on asking to break a
// broken target for as long as the player stood before it. Unbroken, it holds the lesson open. The player walks up to
// the lesson's arrow and stands there, shooting or not, until the lesson ends.
TEST_F(TutorialPlay, TheTargetsBreakEndsTheShootLessonWhereverThePlayerStands) {
    constexpr uint16_t shoot = 5;
    for (const bool shoots : {true, false}) {
        SCOPED_TRACE(shoots ? "shoots" : "never shoots");
        Option<FP> endedAt;
        const Frame& f = play(
            "tutorial", "rook",
            [&](const Frame& frame, const BakedMap& map) {
                const TutorialState& state = frame.Global().gameModeState.tutorial();
                const FP at = frame.GetAllCharacters()
                                  .find([](const Character& each) { return !each.isBot(); })
                                  ->transform2D.position.x;
                if (!endedAt && state.currentStep == shoot &&
                    state.startNextStepAt != GameModeTutorialSystem::startNextStepAtNotSet)
                    endedAt = some(at);
                Input input = pupilInput(frame, map);
                if (state.currentStep < shoot) return input;
                if (!shoots) input.ranged = Button::fromHeld(false);
                if (at > 53 && !endedAt) input.setMovementType(MovementType::Still);
                return input;
            },
            50);
        const uint16_t step = f.Global().gameModeState.tutorial().currentStep;
        if (!shoots) {
            EXPECT_EQ(step, shoot);
            EXPECT_FALSE(endedAt);
            continue;
        }
        ASSERT_TRUE(endedAt) << "in step " << step;
        EXPECT_LT(endedAt.get(), 55) << "before the shutter";
        EXPECT_GT(step, shoot);
    }
}

// The quick order: the target broken from where the player stands as the aim lesson shows, and then a walk on to the
// right. The shoot lesson began only once the player was beyond the target's shutter, out of the zone that tells of
// the break, and never ended: its words asked for the broken target and the yard's shutter stayed shut. Each walk
// stops somewhere beyond the target's shutter and waits there; the rest of the way is the lessons' own.
TEST_F(TutorialPlay, ATargetBrokenAsTheAimLessonShowsStillEndsTheShootLesson) {
    constexpr uint16_t aim = 4, pickUp = 6;
    const auto you = [](const Frame& f) -> const Character& {
        return *f.GetAllCharacters().find([](const Character& each) { return !each.isBot(); });
    };
    const auto targetStands = [](const Frame& f, const BakedMap& map) {
        const FPVector2 target = map.find("range_target")->position;
        for (const AnchorableBody& body : f.GetAllAnchorableBodies())
            if (distanceSquared(body.transform2D.position, target) < 1) return true;
        return false;
    };
    for (const FP stopAt : {57, 66, 78}) {
        SCOPED_TRACE(format("stopping at {0}", stopAt));
        Option<uint16_t> brokenIn;
        Option<int32_t> waitingSince;
        uint16_t stepWhileWaiting = 0;
        const Frame& f = play(
            "tutorial", "rook",
            [&](const Frame& frame, const BakedMap& map) {
                const TutorialState& state = frame.Global().gameModeState.tutorial();
                const bool pending = state.startNextStepAt != GameModeTutorialSystem::startNextStepAtNotSet;
                Input input = pupilInput(frame, map);
                if (state.currentStep < aim || (state.currentStep == aim && pending && !brokenIn)) return input;
                const FP at = you(frame).transform2D.position.x;
                if (!brokenIn && !targetStands(frame, map)) brokenIn = some(state.currentStep);
                if (!brokenIn) {
                    // Where the lesson found it, or a step on where the wall hides the target from there.
                    const AutoAim::Aim found = AutoAim::get(frame, you(frame), true, 20);
                    const bool sees = found.direction != TargetingDirection::Default;
                    const Input aimed(
                        Input::packPlayData(sees ? MovementType::Still : MovementType::Right, found.direction),
                        found.aim, Button::fromHeld(false), Button::fromHeld(false),
                        Button::fromHeld(sees && frame.Number() % 4 < 2), Button::fromHeld(true),
                        Button::fromHeld(false), Button::fromHeld(false), Button::fromHeld(false));
                    return aimed;
                }
                input.ranged = Button::fromHeld(false);
                if (!waitingSince && at < stopAt - 0.5_fp) return input;
                if (!waitingSince) waitingSince = some(frame.Number());
                if (frame.Number() - waitingSince.get() < 3 * stepsPerSecond) {
                    stepWhileWaiting = state.currentStep;
                    input.setMovementType(MovementType::Still);
                } else if (state.currentStep == pickUp) {
                    // As the lesson asks, on the weapon until it is picked up, which the guide may have done first.
                    const FP rack = map.find("armoury_rack")->position.x - at;
                    input.setMovementType(FPMath::abs(rack) < 0.3_fp ? MovementType::Still
                                          : rack > 0                 ? MovementType::Right
                                                                     : MovementType::Left);
                }
                return input;
            },
            90);
        ASSERT_TRUE(brokenIn) << "in step " << f.Global().gameModeState.tutorial().currentStep;
        EXPECT_EQ(brokenIn.get(), aim) << "broken while the aim lesson showed";
        ASSERT_TRUE(waitingSince) << "it never got beyond the target's shutter";
        EXPECT_GE(stepWhileWaiting, pickUp) << "the shoot lesson was over while the player waited";
        EXPECT_TRUE(FrameExts::matchEnded(f)) << "in step " << f.Global().gameModeState.tutorial().currentStep;
    }
}

// The teacher never shoots, but it moves, and every hall past the first opens only once it has been knocked out.
TEST_F(TutorialPlay, TheStartingModesTutorialEndsOnlyAfterTheTeacherIsKnockedOutTwice) {
    const Frame& f = play("sparring", "pip", rivalInput, 120);
    EXPECT_EQ(f.Global().gameModeState.tutorial().currentStep + 1u, stepsOf("sparring"));
    EXPECT_TRUE(FrameExts::matchEnded(f));
    const Character& teacher = *f.GetAllCharacters().find([](const Character& each) { return each.isBot(); });
    const Character& you = *f.GetAllCharacters().find([](const Character& each) { return !each.isBot(); });
    EXPECT_GE(teacher.stats(f).deaths, 2);
    EXPECT_GE(you.stats(f).kills, 2);
    EXPECT_EQ(you.stats(f).deaths, 0);
}

// Without a shot the teacher stays up and the first shutter stays shut.
TEST_F(TutorialPlay, TheStartingModesTutorialHoldsThePlayerWhoDoesNotFight) {
    const Frame& f = play(
        "sparring", "pip",
        [](const Frame& frame, const BakedMap& map) {
            Input input = rivalInput(frame, map);
            input.ranged = Button::fromHeld(false);
            return input;
        },
        40);
    EXPECT_FALSE(FrameExts::matchEnded(f));
    EXPECT_EQ(f.Global().gameModeState.tutorial().currentStep, 1);
    const Character& you = *f.GetAllCharacters().find([](const Character& each) { return !each.isBot(); });
    EXPECT_LT(you.transform2D.position.x, 31);
}

// The knockout in the first hall ends its lesson wherever the player stands, and the next one sends the player through
// the shutter that it opened, to the teacher, who waits beyond it and is still in the second hall as the chase up its
// gantries begins: the lesson went on asking for a knockout, and the teacher walked back into the first hall, behind a
// player who went through. The player fights until the knockout, stands still for four seconds, then walks on without a
// shot.
TEST_F(TutorialPlay, TheFirstKnockoutSendsThePlayerThroughTheShutterToTheTeacher) {
    const auto character = [](const Frame& f, bool bot) -> const Character& {
        return *f.GetAllCharacters().find([bot](const Character& each) { return each.isBot() == bot; });
    };
    Option<int32_t> knockedOutAt;
    int32_t stepWhileStill = 0;
    FP teacherNearest = 100;
    Option<FP> teacherAsTheChaseBegins;
    play(
        "sparring", "pip",
        [&](const Frame& frame, const BakedMap& map) {
            const int32_t step = frame.Global().gameModeState.tutorial().currentStep;
            const FP teacher = character(frame, true).transform2D.position.x;
            if (!knockedOutAt && character(frame, true).stats(frame).deaths >= 1) knockedOutAt = some(frame.Number());
            Input input = rivalInput(frame, map);
            if (!knockedOutAt) return input;
            input.ranged = Button::fromHeld(false);
            if (step == 2 && character(frame, true).isAlive()) teacherNearest = std::min(teacherNearest, teacher);
            if (step == 3 && !teacherAsTheChaseBegins) teacherAsTheChaseBegins = some(teacher);
            if (frame.Number() - knockedOutAt.get() >= 4 * stepsPerSecond) return input;
            stepWhileStill = step;
            input.setMovementType(MovementType::Still);
            return input;
        },
        60);
    ASSERT_TRUE(knockedOutAt);
    EXPECT_EQ(stepWhileStill, 2) << "the lesson after the knockout, the player still in the first hall";
    EXPECT_GT(teacherNearest, 31.5_fp) << "the teacher, beyond the shutter";
    ASSERT_TRUE(teacherAsTheChaseBegins);
    EXPECT_GT(teacherAsTheChaseBegins.get(), 31.5_fp) << "the teacher, beyond the shutter as the chase begins";
}

// A knockout counts for the step in which it happened. A teacher knocked out in a step's last moment, the player
// walking on past the step's end before it is back, comes back where that step sent it, not on the bench beyond the
// next shutter: that shutter stays shut until a knockout in the next step. The player fights until the knockout
// before the last, waits short of the step's end to knock the teacher out there, then walks on and never shoots again.
TEST_F(TutorialPlay, AKnockoutAsAStepEndsDoesNotOpenTheNextStepsShutter) {
    struct Case {
        const char* step;
        int knockouts;
        FP waitAt, nextShutter;
        int32_t stepAfter;
    };
    for (const Case& c : {Case{"rival", 1, 9, 30.5_fp, 1}, Case{"open_shutter", 2, 30.8_fp, 56.5_fp, 3}}) {
        SCOPED_TRACE(c.step);
        const Frame& f = play(
            "sparring", "pip",
            [&c](const Frame& frame, const BakedMap& map) {
                Input input = rivalInput(frame, map);
                const int knockouts = frame.GetAllCharacters()
                                          .find([](const Character& each) { return each.isBot(); })
                                          ->stats(frame)
                                          .deaths;
                const FP at = frame.GetAllCharacters()
                                  .find([](const Character& each) { return !each.isBot(); })
                                  ->transform2D.position.x;
                const bool waits = knockouts == c.knockouts - 1 && at > c.waitAt;
                if (waits) input.setMovementType(MovementType::Still);
                if (knockouts >= c.knockouts || (knockouts == c.knockouts - 1 && !waits))
                    input.ranged = Button::fromHeld(false);
                return input;
            },
            60);
        const Character& teacher = *f.GetAllCharacters().find([](const Character& each) { return each.isBot(); });
        EXPECT_EQ(teacher.stats(f).deaths, c.knockouts);
        EXPECT_EQ(f.Global().gameModeState.tutorial().currentStep, c.stepAfter) << "the step after";
        const Character& you = *f.GetAllCharacters().find([](const Character& each) { return !each.isBot(); });
        EXPECT_LT(you.transform2D.position.x, c.nextShutter);
    }
}

} // namespace
} // namespace detrix
