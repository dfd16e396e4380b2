#include <chrono>

#include "core/binary/gzip.h"
#include "game/entry/main_entry_point.h"
#include "game/match/hud/match_hud.h"
#include "game/match/hud/match_windows.h"
#include "game/match/loading/game_map_data.h"
#include "game/match/loading/map_loading_controller.h"
#include "game/match/session/match_stand_ins.h"
#include "game/match/session/replay_controls.h"
#include "game/match/session/replay_recorder.h"
#include "game/match/session/session_fixture.h"
#include "game/screens/victory/victory_screen.h"
#include "game/sounds/ambience.h"
#include "game/sounds/gameplay_sound.h"
#include "game/sounds/sound_system.h"
#include "platform/engine/audio/audio_clip.h"
#include "platform/engine/audio/sound_recipe.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/input/input.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/render/assets/atlas.h"
#include "platform/engine/support/held_workers.h"
#include "platform/engine/ui/events/pointer_event.h"
#include "progression/data/assets/game_config_asset.h"
#include "progression/data/assets/world_assets.h"
#include "progression/support/parsed.h"
#include "records/quests/daily_quests.h"
#include "records/replays/replay_parser.h"
#include "support/eventually.h"
#include "toolkit/components/pointer_forwarders.h"
#include "toolkit/nodes/node_exts.h"

namespace game {
namespace {

using testing::IsEmpty;

/// The whole launch of a local match, as the tester scene starts it.
class MapLoadingTest : public SessionTest {
protected:
    MapLoadingTest() { defineMapScenes(); }

    /// The loading screen's controller, in the frame after a launch.
    auto loadingScreen() {
        step();
        const auto scene = SceneManager::findScene(MapLoadingController::SCENE_NAME);
        if (!scene) throw std::runtime_error("the launch shows no loading screen");
        return vrk::SceneExts::findComponentOnRootSceneNodes<MapLoadingController>(*scene).rightOrThrow();
    }

    using Launched = Either<ErrorMsg, std::shared_ptr<MapLoadingController::Init>>;
    Future<Launched> launch(std::int32_t bots = 3, Option<GameMode> mode = None) {
        return launch(mode ? Local::createRandomLocal(me, map, mode.get(), bots, None, None, None, Rng(Rng::Seed(7)),
                                                      false, false)
                           : localMatch(None, bots));
    }
    Future<Launched> launch(IDetrixSessionConfig::Ptr descriptor) {
        auto settings = MatchSettings::empty();
        settings.onMapLoaded = MatchSettings::mapLoaded([this] { ++mapLoaded; });
        settings.onLoadFailed =
            MatchSettings::loadFailed([this](const std::string& why) { loadFailures.push_back(why); });
        settings.dailyQuests = quests;
        settings.onGameFinished =
            MatchSettings::gameFinished([this](const MatchResults& r, const Future<Unit>& closed) {
                results = some(r);
                finished = some(closed);
                if (onFinished) onFinished();
                return Future<Unit>::successful(Unit());
            });
        return MapLoadingController::loadMapAndLaunchGame(std::move(descriptor), settings,
                                                          KestrumDB::AllOf<GameConfigAsset>().front());
    }

    int mapLoaded = 0;
    std::vector<std::string> loadFailures;
    Option<Future<Unit>> finished;
    Option<MatchResults> results;
    /// The daily quests that the match counts; none when empty.
    std::shared_ptr<qel::replays::daily_quests::DailyQuestsProgress> quests;
    /// Called as the game is handed the match's end.
    std::function<void()> onFinished;
};

TEST_F(MapLoadingTest, ALaunchShowsTheLoadingScreenStartsTheMatchAndRemovesTheScreen) {
    const auto launched = launch();
    step();
    ASSERT_TRUE(SceneManager::findScene(MapLoadingController::SCENE_NAME));
    const float startedAt = Time::realtimeSinceStartup();
    ASSERT_TRUE(stepUntilLoaded([&] { return launched.isCompleted(); }));
    const auto& init = launched.value().get().rightOrThrow();

    EXPECT_EQ(mapLoaded, 1);
    EXPECT_FALSE(SceneManager::findScene(MapLoadingController::SCENE_NAME)) << "the loading screen is gone";
    EXPECT_TRUE(SceneManager::findScene("test_range"));
    EXPECT_FALSE(GameMapData::launchLocalSessionUponMapLoad());
    // The shortest loading time of the game's configuration is waited for even though the bots load at once.
    EXPECT_GE(Time::realtimeSinceStartup() - startedAt,
              KestrumDB::AllOf<GameConfigAsset>().front()->mapLoading.durationInSec.from());
    EXPECT_EQ(init->performanceStabilization().value(),
              some(MapLoadingController::PerformanceStabilizationProgress{20, 20}));
    EXPECT_EQ(init->getProgress(), GameLoadProgress::ready());

    const auto controller = init->gameControllerFuture().value().get();
    ASSERT_TRUE(controller && GameController::instance());
    EXPECT_TRUE(verified() && verified()->gameStarted());
    // The gate opened on the command, long before the simulation's own longest wait.
    const auto& game = DetrixRunner::Default()->Game();
    EXPECT_TRUE(verified()->performanceStabilized(game.GetLocalPlayers().at(0)));
    ASSERT_TRUE(MapLoadingController::lastSession());
    EXPECT_FALSE(controller->isDisposed());

    MapLoadingController::disposeLastSession();
    EXPECT_TRUE(controller->isDisposed()) << "the session's weak reference reaches the match view";
    EXPECT_FALSE(MapLoadingController::lastSession());
    controller->Dispose();
    MapLoadingController::disposeLastSession();
}

// The loading screen tells the descriptor how far this device has come, through the map's load, up to ready.
TEST_F(MapLoadingTest, TheDescriptorHearsTheLocalProgressUpToReady) {
    const auto descriptor = localMatch();
    const auto launched = launch(descriptor);
    std::vector<float> heard;
    ASSERT_TRUE(stepUntilLoaded([&] {
        const float now = descriptor->loadingProgress()->get(me);
        if (heard.empty() || heard.back() != now) heard.push_back(now);
        return launched.isCompleted();
    }));
    EXPECT_THAT(heard, testing::Contains(GameLoadProgress::creatingDetrixSession().totalPercentage()));
    EXPECT_TRUE(std::ranges::is_sorted(heard));
    EXPECT_FLOAT_EQ(heard.back(), 1);
}

// Tab holds the scoreboard over the match, and the player plays on under it; a tutorial has none.
TEST_F(MapLoadingTest, TabHoldsTheScoreboardWhileThePlayerPlaysOn) {
    using Screen = GameController::Screen;
    for (const Option<GameMode> mode : {Option<GameMode>(), some(GameMode::Tutorial)}) {
        SCOPED_TRACE(mode ? "tutorial" : "match");
        const auto launched = launch(3, mode);
        ASSERT_TRUE(stepUntilLoaded([&] { return launched.isCompleted(); }));
        const auto controller = launched.value().get().rightOrThrow()->gameControllerFuture().value().get();
        InputFeed::key(KeyCode::Tab, true);
        step(2, tick);
        EXPECT_EQ(controller->screen().value(), mode ? Screen::Game : Screen::Scoreboard);
        EXPECT_TRUE(controller->playerInputEnabled());
        InputFeed::key(KeyCode::Tab, false);
        step(2, tick);
        EXPECT_EQ(controller->screen().value(), Screen::Game);
        MapLoadingController::disposeLastSession();
        MainEntryPoint::cleanUpAfterMatch();
        step(2, tick);
    }
}

TEST_F(MapLoadingTest, AMatchLeftWhileItsPlayersStillSettleLeavesNothingThatReadsItsGameAndTheNextOneStarts) {
    const auto left = launch();
    // The session runs, and the match waits for its players' frame rates to settle before it starts.
    ASSERT_TRUE(stepUntilLoaded([] { return verified() && GameController::instance(); }));
    ASSERT_FALSE(verified()->gameStarted());
    ASSERT_FALSE(left.isCompleted());

    // As the game leaves a match whose relay was lost.
    MainEntryPoint::cleanUpAfterMatch();
    step(30, tick);
    EXPECT_FALSE(DetrixRunner::Default()) << "the runner went with its game";
    EXPECT_FALSE(left.isCompleted()) << "a match left before its start never counts as started";

    const auto next = launch();
    ASSERT_TRUE(stepUntilLoaded([&] { return next.isCompleted(); }));
    ASSERT_TRUE(next.value().get().isRight());
    EXPECT_TRUE(verified() && verified()->gameStarted());
    next.value().get().unsafeGetRight()->gameControllerFuture().value().get()->Dispose();
    MapLoadingController::disposeLastSession();
}

// The match's pictures go on pages of their own from the loading's start, before its map's are made.
TEST_F(MapLoadingTest, TheAtlasRenewsFromTheLoadingThroughTheFightAndNoLongerOnceTheMatchGoes) {
    const auto launched = launch();
    ASSERT_TRUE(stepUntilLoaded([] { return kestrum::Atlas::isApart(); }));
    EXPECT_FALSE(kestrum::Atlas::isRenewing()) << "before the renewal step";
    ASSERT_TRUE(stepUntilLoaded([] { return kestrum::Atlas::isRenewing(); }));
    EXPECT_FALSE(GameController::instance() && verified() && verified()->gameStarted()) << "set by the loading";
    ASSERT_TRUE(stepUntilLoaded([&] { return launched.isCompleted(); }));
    step(30, tick);
    EXPECT_TRUE(kestrum::Atlas::isRenewing()) << "the fight's frames wait for no page";
    EXPECT_TRUE(kestrum::Atlas::isApart());

    MainEntryPoint::cleanUpAfterMatch();
    SceneManager::loadScene("scenes/empty");
    step();
    EXPECT_FALSE(kestrum::Atlas::isRenewing());
    EXPECT_FALSE(kestrum::Atlas::isApart());
}

// Left by its button, a replay hands its end to the game at once, with no finish screen, and the menu's pictures, made
// under the shade while its controller lives, went on its pages and kept them at the menu.
TEST_F(MapLoadingTest, AReplayLeftByItsButtonHandsOverItsEndWithItsPicturesApartNoLonger) {
    const auto sender = std::make_shared<MemorySender>();
    const auto recorder = control::ReplayRecorder::withSender(some<std::shared_ptr<IReplaySender>>(sender), Log::d());
    const auto recorded = launch(localMatch(some(recorder), 1));
    ASSERT_TRUE(stepUntilLoaded([&] { return recorded.isCompleted(); }));
    step(60, tick);
    MainEntryPoint::cleanUpAfterMatch();
    SceneManager::loadScene("scenes/empty");
    step();
    const auto parsed = qel::replays::ReplayParser::parseReplay(GZip::compress(sender->bytes));
    ASSERT_TRUE(parsed.isRight()) << toText(parsed.leftValue());

    const auto played = launch(std::make_shared<Replay>(parsed.unsafeGetRight()));
    ASSERT_TRUE(stepUntilLoaded([&] { return played.isCompleted(); }));
    step(30, tick);
    ASSERT_TRUE(kestrum::Atlas::isApart());
    const auto view = GameController::instance();
    ASSERT_TRUE(view && view->replayControls && view->replayControls->shutDownButton);
    bool apartAsHanded = true;
    onFinished = [&] { apartAsHanded = kestrum::Atlas::isApart(); };
    PointerEventData press;
    view->replayControls->shutDownButton->getComponent<vrk::UIClickForwarder>()->handlePointerClick(press);
    ASSERT_TRUE(finished.isSome());
    EXPECT_FALSE(apartAsHanded);
    (void)takeErrors();
}

// Each leaves the loading screen for the menu before the match's controller is built or becomes the match's, as the
// game leaves it: renewing at the menu, the idle memory was never given back and the atlas kept every page, with a
// second storage of each.
TEST_F(MapLoadingTest, ALoadingLeftOrFailedBeforeItsFightLeavesTheAtlasRenewingOrApartNoLonger) {
    enum class Road { Left, MapWithoutData, ControllerFails };
    const std::string mapScene = SceneManager::pathOf(map->Settings().scene);
    for (const auto& [road, name] : {std::pair{Road::Left, "left as its session is made, as a lost relay leaves it"},
                                     std::pair{Road::MapWithoutData, "failed as its map's scene holds no map data"},
                                     std::pair{Road::ControllerFails, "failed as its controller is built"}}) {
        SCOPED_TRACE(name);
        if (road == Road::MapWithoutData) SceneManager::define(mapScene, [](Scene&) {});
        const auto launched = launch();
        step();
        const auto loading = findObjectOfType<MapLoadingController>();
        ASSERT_TRUE(loading && loading->dependencies);
        const auto assets = loading->dependencies->gameController->assets;
        const auto vision = assets->vision;
        if (road == Road::ControllerFails) assets->vision = Deferred<VisionBinding>();
        ASSERT_TRUE(stepUntilLoaded(
            [&] { return road == Road::Left ? bool(MapLoadingController::lastSession()) : !loadFailures.empty(); }));
        assets->vision = vision;
        defineMapScenes();
        (void)takeErrors();
        loadFailures.clear();
        ASSERT_FALSE(GameController::instance());

        MainEntryPoint::cleanUpAfterMatch();
        SceneManager::loadScene("scenes/empty");
        // Longer than the loading's steps, a frame each, take to come to the atlas.
        step(30, tick);
        EXPECT_FALSE(launched.isCompleted());
        EXPECT_FALSE(kestrum::Atlas::isRenewing());
        EXPECT_FALSE(kestrum::Atlas::isApart());
    }
}

TEST_F(MapLoadingTest, TheLoadingScreenLoadsTheSoundsAndTemplatesThatTheFightLoadsWhenItFirstShowsThem) {
    const auto launched = launch();
    ASSERT_TRUE(stepUntilLoaded([&] { return launched.isCompleted(); }));
    // A sound is synthesised as it loads, an explosion's in 20 ms.
    int sounds = 0;
    for (const auto& impact : KestrumDB::AllOf<ImpactDataAsset>()) {
        EXPECT_EQ(impact->hitSound.isLoaded(), bool(impact->hitSound)) << impact->name();
        EXPECT_EQ(impact->template_.isLoaded(), bool(impact->template_)) << impact->name();
        sounds += impact->hitSound.isLoaded();
    }
    EXPECT_GT(sounds, 0);
    for (const auto& item : KestrumDB::AllOf<ItemTypeDataAsset>()) {
        EXPECT_EQ(item->template_.isLoaded(), bool(item->template_)) << item->name();
        EXPECT_EQ(item->pickUpSound.isLoaded(), bool(item->pickUpSound)) << item->name();
    }
    // The configuration of the map's match, not the loading screen's.
    const auto config = GetKestrumAsset(&*MapExts::extras(map->Settings()).kestrumConfigureable.gameConfig);
    EXPECT_TRUE(config->weapons.defaultSounds.pickedUp.isLoaded());
    EXPECT_EQ(config->indicatorsData.healthLost.isLoaded(), bool(config->indicatorsData.healthLost));
    MapLoadingController::disposeLastSession();
}

TEST_F(MapLoadingTest, EverySoundThatTheMatchCanPlayIsMadeOnWorkersBeforeTheLoadingScreenGoes) {
    // Synthesised on the main thread as the match's view read its music, or as the fight first played a sound, they
    // held the match's first frame hundreds of milliseconds.
    const std::size_t before = synthesisedHere();
    const auto launched = launch();
    bool readyAtStart = false;
    ASSERT_TRUE(stepUntilLoaded([&] {
        if (!readyAtStart && verified() && verified()->gameStarted()) {
            readyAtStart = true;
            for (const auto& path : Resources::list("sounds"))
                EXPECT_TRUE(Resources::require<GameplaySound>(path)->settle()) << path;
        }
        return launched.isCompleted();
    }));
    EXPECT_TRUE(readyAtStart);
    EXPECT_EQ(synthesisedHere(), before) << "the launch synthesised on the main thread";

    // Every sound asked for in the match's first frames, and what the fight plays, is made already.
    for (const auto& path : Resources::list("sounds")) {
        if (const auto simple = Resources::load<GameplaySoundSimple>(path)) SoundSystem::instance().play(simple, {});
    }
    step(300, tick);
    // The music, made on workers, starts once made.
    const auto music = findObjectOfType<BackgroundMusic>();
    ASSERT_TRUE(music);
    EXPECT_TRUE(stepUntilLoaded([&] { return music->player().exists(); }));
    EXPECT_EQ(synthesisedHere(), before) << "the fight synthesised on the main thread";
    MapLoadingController::disposeLastSession();
}

TEST_F(MapLoadingTest, AMatchLetsItsSoundsGoWhenItGoesAndTheNextMakesThemAgainOnWorkers) {
    const auto launched = launch();
    ASSERT_TRUE(stepUntilLoaded([&] { return launched.isCompleted(); }));
    const auto shot = Resources::require<GameplaySoundSimple>("sounds/weapons/crack");
    const auto click = Resources::require<GameplaySoundSimple>("sounds/interface/click");
    const auto playing = findObjectOfType<BackgroundMusic>();
    ASSERT_TRUE(playing && playing->music);
    const auto music = playing->music;
    ASSERT_GT(shot->variants, 1);
    ASSERT_TRUE(shot->settle());
    const auto clips = shot->clips.size();
    const Samples heard = *shot->clips.front()->samplesFor(2);

    // Kept at the menu, the match's sounds held it some 18 MB; the interface's are the menus' too.
    MainEntryPoint::cleanUpAfterMatch();
    SceneManager::loadScene("scenes/empty");
    step();
    EXPECT_TRUE(std::ranges::all_of(shot->clips, [](const auto& clip) { return clip->letGone(); }));
    EXPECT_LT(shot->clips.size(), clips) << "its variants went";
    EXPECT_TRUE(std::ranges::all_of(music->chain, [](const auto& clip) { return clip->letGone(); }));
    EXPECT_FALSE(click->clips.front()->letGone());

    // The next match's loading screen asks for them under its `MadeAside`, with the workers held so that none has made
    // them yet: a free worker could make the shot before the asking thread looks.
    const std::size_t before = synthesisedHere();
    {
        const HeldWorkers held;
        const AudioClip::MadeAside aside;
        EXPECT_FALSE(shot->settle());
        EXPECT_FALSE(music->chain.front()->ready());
    }
    // Made on workers: looked at until they are, however long a loaded machine takes.
    EXPECT_TRUE(
        support::eventually([&] { return shot->settle() && music->chain.front()->ready(); }, std::chrono::minutes(5)));
    EXPECT_EQ(synthesisedHere(), before) << "made again on the main thread";
    EXPECT_EQ(shot->clips.size(), clips);
    EXPECT_EQ(*shot->clips.front()->samplesFor(2), heard) << "the same sound";
}

TEST_F(MapLoadingTest, TheMusicOfAMatchLeftPlaysOutWhatItQueuedAndMakesNoClipInAFrame) {
    const auto launched = launch();
    ASSERT_TRUE(stepUntilLoaded([&] { return launched.isCompleted(); }));
    const auto music = findObjectOfType<BackgroundMusic>();
    ASSERT_TRUE(music);
    ASSERT_TRUE(stepUntilLoaded([&] { return music->player().exists(); }));
    const auto player = music->player();
    const auto theme = music->music;
    const float first = player->currentSource->clip->length();

    // Left, the match lets its music go while its view lasts until the menu replaces it: the first track ends then.
    MainEntryPoint::cleanUpAfterMatch();
    ASSERT_TRUE(std::ranges::all_of(theme->chain, [](const auto& clip) { return clip->letGone(); }));
    const std::size_t before = synthesisedHere();
    step(1, first);
    step(3, tick);
    EXPECT_EQ(synthesisedHere(), before) << "the next track was made again in a frame";
    EXPECT_FALSE(player->currentSource->isPlaying() && player->nextSource->isPlaying()) << "a third track was queued";
    EXPECT_TRUE(player->currentSource->isPlaying() || player->nextSource->isPlaying()) << "the second track goes on";
    SceneManager::loadScene("scenes/empty");
    step();
    EXPECT_FALSE(music);
    EXPECT_TRUE(std::ranges::all_of(theme->chain, [](const auto& clip) { return clip->letGone(); }));
}

TEST_F(MapLoadingTest, TheScreensFirstFrameShowsTheHeldFrameAloneAndEachPartShowsInALaterFrameOfItsOwn) {
    const auto launched = launch(3, some(GameMode::TeamDeathmatch));
    const auto controller = loadingScreen();
    const std::vector<Handle<SceneNode>> parts{controller->backdrop,
                                               Handle<SceneNode>(controller->gradientFull),
                                               Handle<SceneNode>(controller->mapNameLabel->node()),
                                               Handle<SceneNode>(controller->gameModeLabel->node()),
                                               Handle<SceneNode>(controller->yourTeam->node()),
                                               Handle<SceneNode>(controller->enemyTeam->node())};
    const auto shownParts = [&] {
        return std::ranges::count_if(parts, [](const auto& part) { return part->activeSelf(); });
    };
    const auto cards = [&] { return controller->yourTeam->node().children().size(); };
    EXPECT_TRUE(controller->fade->node().activeSelf()) << "the held frame covers the screen";
    EXPECT_EQ(shownParts(), 0);
    EXPECT_EQ(cards(), 1u) << "only the template: the characters' animations are read in a later frame";

    // Only a hang takes this many frames.
    std::vector<std::int64_t> shownEachFrame{0};
    while (shownEachFrame.back() < std::ssize(parts) && shownEachFrame.size() < 100) {
        step();
        shownEachFrame.push_back(shownParts());
    }
    ASSERT_EQ(shownEachFrame.back(), std::ssize(parts)) << "every part shows once its steps are taken";
    for (size_t frame = 1; frame < shownEachFrame.size(); ++frame)
        EXPECT_LE(shownEachFrame[frame] - shownEachFrame[frame - 1], 2) << "frame " << frame << " showed too much";
    EXPECT_EQ(cards(), 1u + 2) << "the template and this side's two players";
    EXPECT_TRUE(controller->fade->node().activeSelf()) << "the parts show while the intro still dissolves the frame";
    ASSERT_TRUE(stepUntilLoaded([&] { return launched.isCompleted(); }));
    launched.value().get().rightOrThrow()->gameControllerFuture().value().get()->Dispose();
    MapLoadingController::disposeLastSession();
}

TEST_F(MapLoadingTest, TheScreenNamesTheMapAndTheModeInWordsOverTheMapsBlurredPicture) {
    const auto launched = launch(3, some(GameMode::TeamDeathmatch));
    const auto controller = loadingScreen();
    // The mini-map shows a few frames after the screen's first; only a hang takes this many.
    for (int frame = 0; frame < 100 && !controller->gradientFull->activeSelf(); ++frame) step();
    EXPECT_EQ(controller->gameModeLabel->text(), "Team Deathmatch");
    EXPECT_EQ(controller->mapNameLabel->text(), map->extrasAsset()->mapName);
    // The map has no pictures of its own, so one is drawn from its colliders.
    EXPECT_TRUE(controller->gradientFull->activeSelf());
    ASSERT_TRUE(controller->blurTexture->createdTexture());
    EXPECT_EQ(controller->blurTexture->target->texture(), controller->blurTexture->createdTexture());
    EXPECT_GT(controller->parent->rect().width, 0);
    EXPECT_EQ(controller->miniMapRect->sizeDelta().x, controller->parent->rect().width);
    ASSERT_TRUE(stepUntilLoaded([&] { return launched.isCompleted(); }));
    launched.value().get().rightOrThrow()->gameControllerFuture().value().get()->Dispose();
    MapLoadingController::disposeLastSession();
}

TEST_F(MapLoadingTest, AMatchPlayedToItsEndGivesWayToTheVictoryScreenThatClosesOnceLeftAfterTheShutdown) {
    using Screen = GameController::Screen;
    using namespace qel::replays::daily_quests;
    quests = std::make_shared<DailyQuestsProgress>(
        parsed(DailyQuests::parser(), R"({"e": [0, 1, 6], "m": [0, 1000000, 2], "h": [0, 1000000, 2]})"));
    // One against one bot, ten seconds long.
    const auto drawn = Local::createRandomLocal(me, map, GameMode::TeamDeathmatch, 1, None, None, None,
                                                Rng(Rng::Seed(7)), false, false);
    const IServerGameData& data = *drawn->serverData();
    const DurationOption tenSeconds = some(detrix::Duration{600});
    IServerGameData::Ptr shortMatch;
    if (const auto* teams = data.asTeamBased()) {
        shortMatch = std::make_shared<ServerGameData::TeamBased>(teams->teamGameMode(), teams->teamA(), teams->teamB(),
                                                                 None, tenSeconds);
    } else {
        const auto* all = data.asNonTeamBased();
        shortMatch = std::make_shared<ServerGameData::NonTeamBased>(all->nonTeamGameMode(), all->composition(), None,
                                                                    tenSeconds);
    }
    const auto launched =
        launch(std::make_shared<Local>(drawn->rngSeed(), true, map, drawn->localPlayer(), shortMatch, ReplayType()));
    ASSERT_TRUE(stepUntilLoaded([&] { return launched.isCompleted(); }));
    const auto controller = launched.value().get().rightOrThrow()->gameControllerFuture().value().get();
    const Handle<GameController> view = GameController::instance();
    ASSERT_TRUE(view && view->victoryScreen);
    const auto hud = view->node().getComponentInChildren<GameWindow>(true);
    ASSERT_TRUE(hud);
    EXPECT_TRUE(hud->node().activeInHierarchy());

    ASSERT_TRUE(stepUntil([&] { return finished.isSome(); }, 30 * 60)) << "the match ends and hands over its results";
    EXPECT_EQ(controller->screen().value(), Screen::Victory);
    EXPECT_TRUE(view->victoryScreen->node().activeInHierarchy());
    EXPECT_FALSE(hud->node().activeInHierarchy()) << "the HUD gives way to the victory screen";
    EXPECT_EQ(quests->easy.current, results.get().isWinner(me) ? 1 : 0) << "a game won, and only a game won";

    // The match slows to a stop and its simulation shuts down; the player is still on the victory screen.
    ASSERT_TRUE(stepUntil([&] { return controller->isDisposed(); }, 30 * 60));
    EXPECT_FALSE(DetrixRunner::Default() && DetrixRunner::Default()->hasSession());
    step(10, tick);
    EXPECT_FALSE(finished.get().isCompleted());
    EXPECT_EQ(controller->screen().value(), Screen::Victory);

    // The exit shuts the simulation down once more, which changes nothing, and the screen closes.
    PointerEventData press;
    view->victoryScreen->exitGame->getComponent<vrk::UIClickForwarder>()->handlePointerClick(press);
    ASSERT_TRUE(stepUntil([&] { return finished.get().isCompleted(); }, 30 * 10));
    EXPECT_THAT(takeErrors(), IsEmpty());
}

TEST_F(MapLoadingTest, ANewSessionDisposesTheLastAndAControllerAlreadyGoneLeavesOnlyTheSession) {
    const auto first = MapLoadingController::createSession(localMatch(), {});
    first->gameControllerRef = some(std::weak_ptr<const ISessionGameController>());
    ASSERT_TRUE(first->input());
    const auto second = MapLoadingController::createSession(localMatch(), {});
    EXPECT_FALSE(first->input()) << "disposed when the next session is made";
    ASSERT_TRUE(MapLoadingController::lastSession());
    EXPECT_EQ(MapLoadingController::lastSession().get(), second);

    MapLoadingController::disposeLastSession();
    EXPECT_FALSE(second->input());
    EXPECT_FALSE(MapLoadingController::lastSession());
    MapLoadingController::disposeLastSession();
    EXPECT_FALSE(MapLoadingController::lastSession());
}

TEST_F(MapLoadingTest, ThePlaygroundPlaysItsTutorialAndOffersItsWeaponPickerInTheSettings) {
    ASSERT_EQ(KestrumDB::AllOf<GameConfigAsset>().front()->playgroundMap, map);
    // The picker comes from the menus; a stand-in counts what the match asks of it.
    int made = 0, opened = 0;
    const auto madeBefore =
        std::exchange(PlaygroundArmoryHook::factory(),
                      [&](Handle<SceneNode>, IDisposableTracker&, DetrixGame&, PlaygroundArmoryHook::FindItemSpawner) {
                          ++made;
                          return some(PlaygroundArmoryHook::Picker{[&] { ++opened; }, RxVal<bool>::constant(false),
                                                                   RxVal<bool>::constant(false)});
                      });
    const auto launched = launch(3, some(GameMode::Tutorial));
    const bool done = stepUntilLoaded([&] { return launched.isCompleted(); });
    PlaygroundArmoryHook::factory() = madeBefore;
    ASSERT_TRUE(done);
    ASSERT_TRUE(launched.value().get().isRight()) << toText(launched.value().get().unsafeGetLeft());
    for (int i = 0; i < 60; ++i) step(1, tick);
    EXPECT_EQ(made, 1);
    const auto parts = GameController::instance()->node().getComponent<MatchHudParts>();
    ASSERT_TRUE(parts && parts->settingsUI && parts->settingsUI->armory);
    EXPECT_TRUE(parts->settingsUI->armory->node().activeSelf());
    parts->settingsUI->armory->onClick.emit();
    EXPECT_EQ(opened, 1);
    EXPECT_THAT(takeErrors(), IsEmpty()) << "the simulation plays the mode";
    launched.value().get().unsafeGetRight()->gameControllerFuture().value().get()->Dispose();
    MapLoadingController::disposeLastSession();
}

TEST_F(MapLoadingTest, ASceneWithoutTheControllerFailsTheLaunch) {
    Resources::addFile("scenes/MapLoading", "children:\n  Empty: {}\n");
    const auto launched = launch();
    step(2);
    ASSERT_TRUE(launched.isCompleted());
    EXPECT_TRUE(launched.value().get().isLeft());
}

TEST_F(MapLoadingTest, AControllerThatFailsToBuildSaysWhyAndGoesSoTheNextMatchHasOne) {
    const auto launched = launch();
    step();
    const auto loading = findObjectOfType<MapLoadingController>();
    ASSERT_TRUE(loading && loading->dependencies);
    const auto assets = loading->dependencies->gameController->assets;
    ASSERT_TRUE(assets);
    const auto vision = assets->vision;
    assets->vision = Deferred<VisionBinding>();
    std::vector<std::string> errors;
    ASSERT_TRUE(stepUntilLoaded([&] {
        errors = takeErrors();
        return !errors.empty() || launched.isCompleted();
    }));
    step();
    assets->vision = vision;
    ASSERT_THAT(errors, testing::Not(IsEmpty()));
    EXPECT_THAT(errors.front(), testing::HasSubstr("vision template is missing"));
    (void)takeErrors();
    EXPECT_FALSE(launched.isCompleted());
    EXPECT_FALSE(GameController::instance()) << "the half-built controller is gone";
    // The player is taken off the loading screen, once, told why.
    EXPECT_THAT(loadFailures, testing::ElementsAre(testing::HasSubstr("vision template is missing")));
    step(3);
    EXPECT_EQ(loadFailures.size(), 1u);
    loadFailures.clear();

    const auto again = launch();
    ASSERT_TRUE(stepUntilLoaded([&] { return again.isCompleted(); }));
    const auto& init = again.value().get().rightOrThrow();
    const auto controller = init->gameControllerFuture().value().get();
    EXPECT_TRUE(controller && GameController::instance());
    EXPECT_THAT(loadFailures, IsEmpty());
    controller->Dispose();
    MapLoadingController::disposeLastSession();
}

TEST_F(MapLoadingTest, AMatchLeftInTheFrameItsControllerFailedToBuildIsNotReportedAsALoadFailure) {
    const auto launched = launch();
    step();
    const auto loading = findObjectOfType<MapLoadingController>();
    ASSERT_TRUE(loading && loading->dependencies);
    const auto assets = loading->dependencies->gameController->assets;
    ASSERT_TRUE(assets);
    const auto vision = assets->vision;
    assets->vision = Deferred<VisionBinding>();
    ASSERT_TRUE(stepUntilLoaded([&] { return !takeErrors().empty() || launched.isCompleted(); }));
    assets->vision = vision;
    ASSERT_FALSE(launched.isCompleted());
    ASSERT_THAT(loadFailures, IsEmpty()) << "told a frame later";

    // As a lost relay leaves the match, which takes the player to its own error screen, and a newer match begins:
    // neither may be restarted by the failure of the match that was left.
    MainEntryPoint::cleanUpAfterMatch();
    const auto next = launch();
    ASSERT_TRUE(stepUntilLoaded([&] { return next.isCompleted(); }));
    EXPECT_THAT(loadFailures, IsEmpty());
    ASSERT_TRUE(next.value().get().isRight());
    next.value().get().unsafeGetRight()->gameControllerFuture().value().get()->Dispose();
    MapLoadingController::disposeLastSession();
}

} // namespace
} // namespace game
