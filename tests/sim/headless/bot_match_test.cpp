#include "sim/headless/bot_match.h"

#include <gmock/gmock.h>

#include "core/fields/assets_folder.h"
#include "sim/data/assets.h"
#include "sim/data/match/runtime_player.h"
#include "sim/data/match/server_game_data.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/commands.h"
#include "sim/systems/detrix_game.h"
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
    EXPECT_EQ(result.checksum, 0x20DDDAB383E71804u) << std::hex << result.checksum;
    EXPECT_THAT(log.warnings(), testing::IsEmpty());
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

/// What a player does who follows the lessons: on to the right, over and through whatever is in the way.
Input pupilInput(const Frame& f, const BakedMap& map) {
    const FPVector2 at =
        f.GetAllCharacters().find([](const Character& each) { return !each.isBot(); })->transform2D.position;
    const TutorialStep& step =
        map.extras->gameModes().tutorial.get().steps[f.Global().gameModeState.tutorial().currentStep];
    const bool waits = step.conquestOutpostActiveInThisStep && at.x > map.find("outpost")->position.x;
    const bool drops = at.x > 45 && at.x < 48 && at.y > 9.7_fp;
    const bool jumps = (drops || (at.x > 16 && at.x < 35)) && f.Number() % 10 < 8;
    const bool shoots = at.x > 50 && at.x < 56 && f.Number() % 4 < 2;
    const auto held = Button::fromHeld;
    return Input(Input::packPlayData(waits ? MovementType::Still : MovementType::Right, TargetingDirection::Default), 0,
                 held(jumps), held(false), held(shoots), held(true), held(drops), held(false), held(false));
}

TEST_F(RealMaps, TheTutorialCanBePlayedToItsEnd) {
    const BakedMap& map = *content.findMap("tutorial");
    const RuntimePlayer pupil{QGuid::fromName("pupil"), Nonce{{1, 2, 3}}};
    ServerPlayerData user;
    ServerBotData guide;
    user.nonceHash = pupil.nonce.hash();
    user.skinnedCharacter.character = guide.skinnedCharacter.character = &content.catalog().get<CharacterData>("rook");
    user.startingWeapon = guide.startingWeapon = content.starterWeapons().front();
    const auto side = ServerTeamComposition().withUser(pupil.userId, user).withBot(QGuid::fromName("guide"), guide);

    const auto callbacks = std::make_shared<DetrixGameCallbacks>();
    DetrixGame game(callbacks, std::make_shared<ServerGameData::NonTeamBased>(NonTeamGameMode::Tutorial, side),
                    some(content.runtimeConfig(map, 1)));
    callbacks->PollInput = [&](int32_t, int32_t) { return PolledInput{pupilInput(*game.Frames().Verified, map)}; };
    DeterministicSession session(game, {.config = {.PlayerCount = 1}});
    session.join("pupil", 1);
    session.update(0);
    game.SendPlayerData(0, pupil);
    game.SendCommand(PerformanceStabilized());

    const auto frame = [&]() -> const Frame& { return *game.Frames().Verified; };
    for (int step = 0; step < 60 * stepsPerSecond && !FrameExts::matchEnded(frame()); ++step)
        session.update(1.0 / stepsPerSecond);
    EXPECT_EQ(frame().Global().gameModeState.tutorial().currentStep + 1u,
              map.extras->gameModes().tutorial.get().steps.size());
    EXPECT_TRUE(FrameExts::matchEnded(frame()));
}

} // namespace
} // namespace detrix
