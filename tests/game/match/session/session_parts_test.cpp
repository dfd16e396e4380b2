/*
 * Checks the pieces around a match session one by one: loading progress, the recorder's byte
 * stream, the descriptors of local and online matches, match settings and the scaling of the
 * replay controls. Most tests only build a descriptor or value and inspect it. One runs a real
 * session, to compare a recording with the inputs the game has kept, and one uses a relay room, to
 * see which loading events reach another client.
 */
#include "core/exts/encodings.h"
#include "game/match/session/match_settings.h"
#include "game/match/session/match_stand_ins.h"
#include "game/match/session/replay_controls.h"
#include "game/match/session/replay_recorder.h"
#include "game/match/session/session_fixture.h"
#include "game/networking/corvex/corvex_catalogue.h"
#include "game/support/relay_room.h"
#include "platform/engine/ui/graphics/canvas.h"
#include "platform/engine/window/screen.h"
#include "platform/lockstep/session/replay/input_provider.h"

namespace game {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// A stage's own progress is scaled into its share of the total. Half of the map loading gives
// 0.15, so the whole stage reaches 0.3, exactly where creating the session starts; half of the
// wait for stable performance gives 0.75, midway between 0.5 and the 1 of ready.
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
    // The printed progress is the one within the stage, so it reads 0 here although the total is
    // 1.
    EXPECT_EQ(toText(GameLoadProgress::ready()), "GameLoadProgress(progress: 0, stage: Ready)");
}

TEST(ReplayRecorder, WritesSamplesAndTicksInTheStreamsByteOrder) {
    const auto sink = std::make_shared<MemorySender>();
    control::ReplayRecorder::sendUpdateTo(sink)({.ping = 40, .fps = 60, .resolutionFactorEncoded = 255});
    control::ReplayRecorder::sendEverySecondUpdateTo(sink)({0x0102, 30, 0xFFFF});
    // The sink is not cleared between the two calls, so one list covers both. In the first record
    // the frame rate comes before the ping, unlike in the initializer. In the second each value
    // takes two bytes, high byte first: 0x0102 becomes 1, 2 and 30 becomes 0, 30.
    EXPECT_THAT(sink->bytes, ElementsAre(117, 60, 40, 255, 115, 1, 2, 0, 30, 255, 255));

    DeterministicTickInputSet inputs;
    inputs.tick = 5;
    // The tag is one byte in front of an otherwise equal block. The expected block comes from
    // appendTickBlock, so this compares what is sent with that function and does not pin down the
    // layout of a block itself.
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
    // The inner handler checks the message and throws again, so that the outer macro still sees
    // the exception and checks its type.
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
    // The text is Base64 around gzip, so it is undone in that order. What remains is the 32-bit 7,
    // high byte first.
    const Bytes unpacked = GZip::decompress(Base64::decode(recorder.base64String()));
    EXPECT_THAT(unpacked, ElementsAre(0, 0, 0, 7));
}

TEST_F(SessionTest, TheLocalRecordingHoldsEveryConfirmedTickOnceAndTheEndRecordsTheLastOnes) {
    // The recorder in the descriptor makes the match run with RecordingFlags::Input, which a match
    // without one does not get; the inputs are read back from the game below.
    DetrixSession session(localMatch(some(control::ReplayRecorder::withSender(None, Log::d()))), nullptr);
    ASSERT_TRUE(stepUntil([&] { return verified() && verified()->Number() > 60; }));
    const DetrixGame& game = DetrixRunner::Default()->Game();
    const std::int32_t last = verified()->Number();
    // The recording after `updates` view updates and the match's end, all in the same frame.
    const auto endedAfter = [&](int updates) {
        const auto recorder = control::ReplayRecorder::withSender(None, Log::d());
        for (int i = 0; i < updates; ++i) recorder->updateDtx(game);
        recorder->onMatchEnd(game);
        EXPECT_EQ(recorder->lastRecordedVerifiedFrameNo(), last);
        return GZip::decompress(Base64::decode(recorder->localRecorder().base64String()));
    };
    const Bytes once = endedAfter(1);
    EXPECT_EQ(endedAfter(0), once);
    EXPECT_EQ(endedAfter(2), once);

    std::int32_t ticks = 0;
    // Both ends are included, and a tick counts only if the game has an input set for it, so gaps
    // are allowed.
    for (std::int32_t tick = 0; tick <= last; ++tick) ticks += game.RecordedInputs()->find(tick) ? 1 : 0;
    std::int32_t records = 0;
    // The recording is a row of records, each a four-byte length, high byte first, followed by
    // that many bytes. A prefix of 0, 0, 1, 2 means 258 bytes, so `at` moves on by 262. The
    // condition keeps the loop from reading a prefix that is cut off at the end.
    for (std::size_t at = 0; at + 4 <= once.size(); ++records) {
        const std::size_t length = std::size_t{once[at]} << 24 | std::size_t{once[at + 1]} << 16 |
                                   std::size_t{once[at + 2]} << 8 | once[at + 3];
        at += 4 + length;
    }
    // Makes sure that the equality below does not hold merely because both counts are zero.
    EXPECT_GT(ticks, 60);
    EXPECT_EQ(records, ticks);
}

TEST_F(SessionTest, ARandomLocalMatchSplitsItsBotsAndIsRecordedOnlyWithARecorder) {
    // Bots asked for, then the characters on each side with the player counted in team A. Four
    // bots and the player make five, split 3 to 2; with no bots the player stands alone and team B
    // is empty.
    const std::pair<std::int32_t, std::pair<std::int32_t, std::int32_t>> splits[] = {
        {5, {3, 3}}, {4, {3, 2}}, {0, {1, 0}}};
    // Looked up rather than taken from firstMode(), since the first supported mode need not be one
    // with teams, and the sides exist only in such a mode.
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
    // The callbacks are made anew each time the start parameters are asked for, while the
    // deterministic config below is the one shared object.
    EXPECT_NE(plain->detrixStartParameters().GameCallbacks, plain->detrixStartParameters().GameCallbacks);
    EXPECT_EQ(plain->detrixStartParameters().DeterministicConfig, DetrixSessionConfig::deterministicConfig());
    EXPECT_THAT(toText(*plain), testing::StartsWith("Local(rngSeed: "));

    // The last argument leaves the user out of the server data, yet the descriptor still names
    // `me` as the local player.
    const auto onlyBots =
        Local::createRandomLocal(me, map, firstMode(), 2, None, None, None, Rng(Rng::Seed(3)), false, true);
    EXPECT_EQ(onlyBots->serverData()->userCount(), 0);
    EXPECT_EQ(onlyBots->localPlayer().userId, me);
}

TEST_F(SessionTest, RandomBotsAreNamedInTheirTeamTakeItsDifficultyAndYourCharacterWhenAsked) {
    const auto teamMode = [&]() -> Option<GameMode> {
        for (const GameMode mode : map->baked().extras->gameModes().supported()) {
            if (GameModeExts::toTeamGameMode(mode)) return some(mode);
        }
        return None;
    }();
    ASSERT_TRUE(teamMode);
    const auto characters = KestrumDB::content().characters();
    ASSERT_GE(characters.size(), 2u);
    const CharacterDataLink yours = characters.at(1);
    const auto weapons = KestrumDB::content().starterWeapons();
    ASSERT_GE(weapons.size(), 2u);
    for (const bool same : {true, false}) {
        SCOPED_TRACE(same);
        // Whichever the generator would draw, one of the two is not it.
        const RangedWeaponDataLink weapon = same ? weapons.front() : weapons.back();
        // The last two arguments are the difficulties of the player's own team and of the other
        // one, and `same` asks for every bot to take the player's character.
        const auto local =
            Local::createRandomLocal(me, map, teamMode.get(), 4, some(yours), some(weapon), None, Rng(Rng::Seed(3)),
                                     same, false, some(BotDifficulty{2}), some(BotDifficulty{5}));
        const auto* teams = local->serverData()->asTeamBased();
        ASSERT_TRUE(teams);
        const std::pair<const ServerTeamComposition*, std::pair<std::string, std::uint16_t>> sides[] = {
            {&teams->teamA(), {"A", 2}}, {&teams->teamB(), {"B", 5}}};
        bool allYours = true;
        for (const auto& [side, expected] : sides) {
            std::vector<std::string> names;
            for (const auto& bot : side->bots) {
                names.push_back(bot.Value.name);
                EXPECT_EQ(bot.Value.botDifficulty.botDifficulty, expected.second) << bot.Value.name;
                allYours = allYours && bot.Value.skinnedCharacter.character == yours;
            }
            // The player fills one of team A's three places, so four bots come out two to a side,
            // and the numbering starts again at 1 in each team.
            EXPECT_THAT(names, ElementsAre("Bot " + expected.first + " 1", "Bot " + expected.first + " 2"));
        }
        // Drawn at random, four bots of seed 3 are not all the second character.
        EXPECT_EQ(allYours, same);
        EXPECT_EQ(teams->teamA().users.find(me)->name, "You");
        EXPECT_EQ(teams->teamA().users.find(me)->startingWeapon, weapon);
    }
}

TEST_F(SessionTest, TutorialsPutThePlayersBotsBesideItAndThePlaygroundsThreeBotsWithoutATeam) {
    const auto teamMode = [&]() -> Option<TeamGameMode> {
        for (const GameMode mode : map->baked().extras->gameModes().supported()) {
            if (const auto team = GameModeExts::toTeamGameMode(mode)) return team;
        }
        return None;
    }();
    ASSERT_TRUE(teamMode);
    const auto bot = [](std::string name) {
        ServerBotData data;
        data.name = std::move(name);
        return data;
    };
    // The first list of bots joins the player in team A and the second makes up team B, which has
    // no user.
    const auto team = Local::createTeamTutorial(map, me, teamMode.get(), {}, "Pupil", Level(0), MMR{}, {}, {},
                                                {bot("Friend")}, {bot("Foe 1"), bot("Foe 2")}, nullptr);
    const auto* teams = team->serverData()->asTeamBased();
    ASSERT_TRUE(teams);
    const auto namesOf = [](const ServerTeamComposition& side) {
        std::vector<std::string> names;
        for (const auto& entry : side.bots) names.push_back(entry.Value.name);
        return names;
    };
    EXPECT_TRUE(teams->teamA().users.containsKey(me));
    EXPECT_THAT(namesOf(teams->teamA()), ElementsAre("Friend"));
    EXPECT_EQ(teams->teamB().users.size(), 0u);
    EXPECT_THAT(namesOf(teams->teamB()), ElementsAre("Foe 1", "Foe 2"));
    EXPECT_TRUE(team->replayType().isC());

    const auto playground = Local::createPlayground(map, me, {}, "Pupil", Level(0), MMR{}, {}, nullptr, {});
    const auto* alone = playground->serverData()->asNonTeamBased();
    ASSERT_TRUE(alone);
    EXPECT_EQ(playground->serverData()->gameMode(), GameMode::Tutorial);
    // Without a team the names carry no team letter, unlike those of a random match with teams.
    EXPECT_THAT(namesOf(alone->composition()), ElementsAre("Bot 1", "Bot 2", "Bot 3"));
    for (const auto& entry : alone->composition().bots) EXPECT_EQ(entry.Value.botDifficulty.botDifficulty, 0xFFFF);
}

TEST_F(SessionTest, BotsGetIconsInTheTutorialAndWhenOneUserMeetsAtMostOneBot) {
    // Answers whether a match with this many bots shows their icons; `onlyBots` leaves the user
    // out.
    const auto count = [&](std::int32_t bots, bool onlyBots) {
        return ServerGameDataExts::showBotIcons(
            *Local::createRandomLocal(me, map, firstMode(), bots, None, None, None, Rng(Rng::Seed(1)), false, onlyBots)
                 ->serverData());
    };
    EXPECT_TRUE(count(0, false));
    EXPECT_TRUE(count(1, false));
    EXPECT_FALSE(count(2, false));
    // One bot is few enough, but there is no user to meet it, so the icons stay off.
    EXPECT_FALSE(count(1, true));
    const auto tutorial = Local::createTeacherTutorial(map, me, {}, "Pupil", Level(0), MMR{}, {}, None, nullptr, {});
    EXPECT_TRUE(ServerGameDataExts::showBotIcons(*tutorial->serverData()));
    EXPECT_EQ(tutorial->serverData()->botCount(), 0);
}

TEST_F(SessionTest, AnOnlineDescriptorStartsFromItsRunningFrameOrFromTheFirst) {
    const RuntimePlayer player{me, Nonce{}};
    const auto online = [&](Option<RunningFrame> running) {
        return Multiplayer(RngSeed{5}, map, player, std::move(running), soloOnline(*map, player),
                           std::make_shared<DetrixSessionLoadingProgress::Local>(),
                           ReplayType::of<ReplayType::Choice::A>(Unit()));
    };
    const auto bytes = std::make_shared<const Bytes>(Bytes{4, 5, 6});
    // Joining a running match needs both the frame's number and its state, here 120 and three
    // bytes. Without a running frame the start is frame 0 and no data is handed over.
    const auto joined = online(some(RunningFrame{120, bytes})).detrixStartParameters();
    EXPECT_EQ(joined.InitialFrame, 120);
    ASSERT_TRUE(joined.FrameData);
    EXPECT_EQ(joined.FrameData.get(), *bytes);
    EXPECT_EQ(joined.GameMode, DeterministicGameMode::Multiplayer);
    EXPECT_FALSE(joined.CanPauseLocalSimulation);

    const auto fresh = online(None).detrixStartParameters();
    EXPECT_EQ(fresh.InitialFrame, 0);
    EXPECT_FALSE(fresh.FrameData);
    EXPECT_EQ(toText(RunningFrame{3, bytes}), "RunningFrame(frameNumber: 3, frameData: [4, 5, 6])");
}

TEST_F(SessionTest, AnOnlineLoadingProgressSendsEachChangeOnceAndShowsAPeersClampedAndABotsAsItsOwn) {
    RelayRoom room;
    const QGuid peer = QGuid::fromName("peer"), bot = QGuid::fromName("bot");
    std::vector<float> heard;
    // The listener is added before `progress` is built, because the 0 sent at construction would
    // otherwise be missed.
    room.other.addEventHandler([&](std::uint8_t code, const Option<Bytes>& content, std::int32_t) {
        if (const auto progress = CorvexLogic::EVENT_MAP_LOADING().match(code, content))
            heard.push_back(progress.get().progress);
    });
    CorvexLogic::PROP_USER_ID().set(room.other, peer);
    DetrixSessionLoadingProgress::Corvex progress(me, soloOnline(*map, RuntimePlayer{me, Nonce{}}));
    // The first value goes at once, and the same value set again sends nothing.
    room.serveUntil([&] { return heard.size() == 1; });
    progress.setLocalProgress(GameLoadProgress::creatingDetrixSession());
    progress.setLocalProgress(GameLoadProgress::creatingDetrixSession());
    progress.setLocalProgress(GameLoadProgress::ready());
    // Waits for at least three values, so that a repeated send shows up as a wrong list: 0.3 sent
    // twice would give 0, 0.3, 0.3.
    room.serveUntil([&] { return heard.size() >= 3; });
    EXPECT_THAT(heard, ElementsAre(0, 0.3f, 1));
    EXPECT_FLOAT_EQ(progress.get(me), 1);
    // A bot sends nothing itself and shows this device's progress, while the peer stays at 0 until
    // something is heard from it.
    EXPECT_FLOAT_EQ(progress.get(bot), 1);
    EXPECT_EQ(progress.get(peer), 0);

    // Each sent again in every frame until it is heard, for a progress may go before its sender's id.
    float last = 0;
    // The order matters, since the wait ends only when the stored value changes. From 0 the values
    // go to 0.5, then 1.5 is cut to 1, then -0.2 is raised to 0; with -0.2 first, the stored value
    // would stay 0 and the wait would see no change.
    for (const auto& [sent, stored] : {std::pair{0.5f, 0.5f}, {1.5f, 1.f}, {-0.2f, 0.f}}) {
        room.serveUntil([&] {
            CorvexLogic::EVENT_MAP_LOADING().raise(room.other, {sent});
            return progress.get(peer) != last;
        });
        EXPECT_FLOAT_EQ(progress.get(peer), stored) << sent;
        last = progress.get(peer);
    }
    progress.Dispose();
}

TEST(MatchSettings, EmptySettingsShareTheirNoOpCallbacks) {
    const MatchSettings first = MatchSettings::empty(), second = MatchSettings::empty();
    EXPECT_EQ(first.onGameStarted, second.onGameStarted);
    EXPECT_EQ(first.onGameFinished, second.onGameFinished);
    EXPECT_EQ(first.onMapLoaded, second.onMapLoaded);
    ASSERT_TRUE(first.analytics && second.analytics);
    // The callbacks are shared objects but the analytics are new for each call, which alone makes
    // two empty settings unequal. A copy keeps the same analytics and so equals its source.
    EXPECT_NE(first.analytics, second.analytics);
    EXPECT_NE(first, second);
    EXPECT_EQ(first.copy(), first);
    const auto finished = MatchSettings::gameFinished(
        [](const MatchResults&, const Future<Unit>&) { return Future<Unit>::successful(Unit()); });
    const MatchSettings::GetIconForRank icon =
        std::make_shared<const std::function<Handle<kestrum::Sprite>(MMR)>>([](MMR) { return nullptr; });
    // None keeps a member as it was, and the members that are not given stay as well, as the last
    // two expectations check.
    const MatchSettings changed = first.copy(None, some(finished), some(icon), some(false), some(true));
    EXPECT_EQ(changed.onGameFinished, finished);
    EXPECT_EQ(changed.getIconForRank, icon);
    EXPECT_FALSE(changed.showLevels);
    EXPECT_TRUE(changed.showBotIcons);
    EXPECT_EQ(changed.onGameStarted, first.onGameStarted);
    EXPECT_EQ(changed.analytics, first.analytics);
}

TEST_F(GameTest, ReplayControlsGrowOnScreensTallerThanTheirReferenceSize) {
    // Without a window the screen is 720 pixels high: 144 mm at 127 dots per inch.
    const struct { float dpi, referenceMM, height; } cases[] = {{127, 72, 2160}, {127, 200, 1080}, {0, 72, 1080}};
    // The screen's height is divided by the reference: 144 / 72 doubles 1080 to 2160, while 144 /
    // 200 is below 1 and leaves 1080. At 0 dots per inch no physical height can be worked out, so
    // 1080 stays too. The width is 1920 in each case.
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
