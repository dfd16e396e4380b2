#include "core/exts/encodings.h"
#include "game/match/session/match_settings.h"
#include "game/match/session/match_stand_ins.h"
#include "game/match/session/replay_controls.h"
#include "game/match/session/replay_recorder.h"
#include "game/match/session/session_fixture.h"
#include "platform/engine/ui/graphics/canvas.h"
#include "platform/engine/window/screen.h"

namespace game {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

TEST(GameLoadProgress, TotalsFollowTheStageShares) {
    const std::pair<GameLoadProgress, float> cases[] = {
        {GameLoadProgress::initial(), 0},
        {GameLoadProgress::mapLoading(0.5f), 0.15f},
        {GameLoadProgress::creatingDetrixSession(), 0.3f},
        {GameLoadProgress::initializingGameController(), 0.4f},
        {GameLoadProgress::waitingForPerformanceStabilization(0.5f), 0.75f},
        {GameLoadProgress::ready(), 1},
    };
    for (const auto& [progress, total] : cases) EXPECT_FLOAT_EQ(progress.totalPercentage(), total) << toText(progress);
    EXPECT_EQ(toText(GameLoadProgress::ready()), "GameLoadProgress(progress: 0, stage: Ready)");
}

TEST(ReplayRecorder, WritesSamplesAndTicksInTheStreamsByteOrder) {
    const auto sink = std::make_shared<MemorySender>();
    control::ReplayRecorder::sendUpdateTo(sink)({.ping = 40, .fps = 60, .resolutionFactorEncoded = 255});
    control::ReplayRecorder::sendEverySecondUpdateTo(sink)({0x0102, 30, 0xFFFF});
    EXPECT_THAT(sink->bytes, ElementsAre(117, 60, 40, 255, 115, 1, 2, 0, 30, 255, 255));

    DeterministicTickInputSet inputs;
    inputs.tick = 5;
    for (const bool tagged : {true, false}) {
        sink->bytes.clear();
        control::ReplayRecorder::sendTickTo(sink, tagged)(inputs);
        Bytes expected;
        if (tagged) expected.push_back('t');
        qel::replays::ReplayRecorder::appendTickBlock(expected, inputs);
        EXPECT_EQ(sink->bytes, expected);
    }
}

TEST(ReplayRecorder, TheLocalRecordingIsReadableOnlyOnceItHasEnded) {
    ReplayLocalRecorder recorder;
    recorder.sendThreadSafeBE(7);
    EXPECT_THROW(
        {
            try {
                (void)recorder.base64String();
            } catch (const IllegalStateException& error) {
                EXPECT_THAT(error.message(), HasSubstr("ReplayLocalRecorder is still recording!"));
                throw;
            }
        },
        IllegalStateException);
    recorder.Dispose();
    const Bytes unpacked = GZip::decompress(Base64::decode(recorder.base64String()));
    EXPECT_THAT(unpacked, ElementsAre(0, 0, 0, 7));
}

TEST_F(SessionTest, ARandomLocalMatchSplitsItsBotsAndIsRecordedOnlyWithARecorder) {
    const std::pair<std::int32_t, std::pair<std::int32_t, std::int32_t>> splits[] = {
        {5, {3, 3}}, {4, {3, 2}}, {0, {1, 0}}};
    const auto teamMode = [&]() -> Option<GameMode> {
        for (const GameMode mode : map->baked().extras->gameModes().supported()) {
            if (GameModeExts::toTeamGameMode(mode)) return some(mode);
        }
        return None;
    }();
    ASSERT_TRUE(teamMode);
    for (const auto& [bots, sides] : splits) {
        const auto local =
            Local::createRandomLocal(me, map, teamMode.get(), bots, None, None, None, Rng(Rng::Seed(3)), false, false);
        const auto* teams = local->serverData()->asTeamBased();
        ASSERT_TRUE(teams);
        EXPECT_EQ(teams->teamA().characterCount(), sides.first) << bots;
        EXPECT_EQ(teams->teamB().characterCount(), sides.second) << bots;
        EXPECT_TRUE(teams->teamA().users.containsKey(me));
    }

    const auto recorder = control::ReplayRecorder::withSender(None, Log::d());
    const auto recorded = localMatch(some(recorder));
    const auto plain = localMatch();
    EXPECT_EQ(recorded->detrixStartParameters().RuntimeConfig.RecordingFlags, RecordingFlags::Input);
    EXPECT_EQ(plain->detrixStartParameters().RuntimeConfig.RecordingFlags, RecordingFlags::None);
    // The same generator gives the same match but for ids, ratings of bots and the nonce.
    EXPECT_EQ(recorded->rngSeed(), plain->rngSeed());
    EXPECT_EQ(recorded->serverData()->user(me).mmr, plain->serverData()->user(me).mmr);
    EXPECT_NE(recorded->localPlayer().nonce, plain->localPlayer().nonce);
    EXPECT_NE(plain->detrixStartParameters().GameCallbacks, plain->detrixStartParameters().GameCallbacks);
    EXPECT_EQ(plain->detrixStartParameters().DeterministicConfig, DetrixSessionConfig::deterministicConfig());
    EXPECT_THAT(toText(*plain), testing::StartsWith("Local(rngSeed: "));

    const auto onlyBots =
        Local::createRandomLocal(me, map, firstMode(), 2, None, None, None, Rng(Rng::Seed(3)), false, true);
    EXPECT_EQ(onlyBots->serverData()->userCount(), 0);
    EXPECT_EQ(onlyBots->localPlayer().userId, me);
}

TEST_F(SessionTest, BotsGetIconsInTheTutorialAndWhenOneUserMeetsAtMostOneBot) {
    const auto count = [&](std::int32_t bots, bool onlyBots) {
        return ServerGameDataExts::showBotIcons(
            *Local::createRandomLocal(me, map, firstMode(), bots, None, None, None, Rng(Rng::Seed(1)), false, onlyBots)
                 ->serverData());
    };
    EXPECT_TRUE(count(0, false));
    EXPECT_TRUE(count(1, false));
    EXPECT_FALSE(count(2, false));
    EXPECT_FALSE(count(1, true));
    const auto tutorial = Local::createTeacherTutorial(map, me, {}, "Pupil", Level(0), MMR{}, {}, None, nullptr, {});
    EXPECT_TRUE(ServerGameDataExts::showBotIcons(*tutorial->serverData()));
    EXPECT_EQ(tutorial->serverData()->botCount(), 0);
}

TEST(MatchSettings, EmptySettingsShareTheirNoOpCallbacks) {
    const MatchSettings first = MatchSettings::empty(), second = MatchSettings::empty();
    EXPECT_EQ(first.onGameStarted, second.onGameStarted);
    EXPECT_EQ(first.onGameFinished, second.onGameFinished);
    ASSERT_TRUE(first.analytics && second.analytics);
    EXPECT_NE(first.analytics, second.analytics);
    EXPECT_NE(first, second);
    EXPECT_EQ(first.copy(), first);
    const auto finished = MatchSettings::gameFinished(
        [](const MatchResults&, const Future<Unit>&) { return Future<Unit>::successful(Unit()); });
    const MatchSettings changed = first.copy(None, some(finished), None, some(false));
    EXPECT_EQ(changed.onGameFinished, finished);
    EXPECT_FALSE(changed.showLevels);
    EXPECT_EQ(changed.onGameStarted, first.onGameStarted);
}

TEST_F(GameTest, ReplayControlsGrowOnScreensTallerThanTheirReferenceSize) {
    // Without a window the screen is 720 pixels high: 144 mm at 127 dots per inch.
    const struct { float dpi, referenceMM, height; } cases[] = {{127, 72, 2160}, {127, 200, 1080}, {0, 72, 1080}};
    for (const auto& c : cases) {
        Screen::setDisplay({1280, 720}, c.dpi);
        CanvasScaler scaler;
        scaleCanvasToPhysicalSize(scaler, c.referenceMM);
        EXPECT_FLOAT_EQ(scaler.referenceResolution.y, c.height) << c.dpi << " " << c.referenceMM;
        EXPECT_FLOAT_EQ(scaler.referenceResolution.x, 1920);
    }
}

} // namespace
} // namespace game
