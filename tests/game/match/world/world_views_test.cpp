#include "game/match/world/world_views.h"

#include "game/components/projectiles/pooled_particles_controller.h"
#include "game/entry/game_init.h"
#include "game/match/loading/game_map_data.h"
#include "game/sounds/continuous_sound_player.h"
#include "game/sounds/sound_system.h"
#include "game/support/game_test.h"
#include "platform/engine/audio/audio_source.h"
#include "platform/engine/scene/scene.h"
#include "progression/data/assets/game_config_asset.h"
#include "sim/headless/bot_match.h"
#include "sim/maps/baked_map.h"
#include "sim/maps/game_content.h"
#include "sim/state/frame.h"
#include "sim/systems/detrix_game.h"

namespace game {
namespace {

/// A bot match on foundry with the map's scene loaded and the world's views following it.
class WorldViewsTest : public DatabaseTest {
protected:
    /// Bots cannot play a tutorial, so its views can follow another mode's match on another map.
    void start(GameMode mode, const std::string& scene = "foundry", Option<GameMode> played = None) {
        defineMapScenes();
        SceneManager::loadSceneNow(KestrumDB::content().findMap(scene)->map->scene);
        step();
        map = findObjectOfType<GameMapData>();
        match = std::make_unique<BotMatch>(KestrumDB::content(),
                                           BotMatchSettings{played ? "foundry" : scene, played.getOrElse(mode), 7});
        views = std::make_unique<WorldViews>(WorldViews::Init{
            .map = map,
            .mode = mode,
            .playersInTeam = PlayersInTeam::_4,
            .pooledParticles = &particles,
            .charactersData = &config->charactersData,
            .spawnIndicator = [this](std::int32_t count, Vector2, IndicatorType) { numbers.push_back(count); },
            .tracker = &tracker});
        views->wireEvents(const_cast<DetrixGame&>(match->game()), {.localTeam = [] { return some(Team::A); }});
        match->step();
        views->initMap(match->frame());
    }

    void play(int steps) {
        for (int i = 0; i < steps; ++i) {
            match->step();
            views->updateEntities(match->game());
            views->updateStatics(match->frame());
            views->updateModeObjects(match->game(), some(Team::A));
            step(1, 1 / 30.f);
        }
    }

    Handle<GameConfigAsset> config = GameConfigAsset::instance();
    PooledParticlesController particles{BakedParticlesSO::Init(*create<BakedParticlesSO>())};
    Handle<GameMapData> map;
    std::unique_ptr<BotMatch> match;
    std::unique_ptr<WorldViews> views;
    /// The floating numbers of the outposts.
    std::vector<std::int32_t> numbers;
};

TEST_F(WorldViewsTest, ConquestOutpostsShowWhoTakesThemAndTheirPoints) {
    start(GameMode::Conquest);
    ASSERT_EQ(views->outposts().size(), 3u);
    bool owned = false;
    for (int i = 0; i < 60 && (!owned || numbers.empty()); ++i) {
        play(30);
        for (const auto& outpost : views->outposts()) owned |= outpost->owner() != ConquestOutpost::Owner::NoOne;
    }
    EXPECT_TRUE(owned) << "bots take an outpost within a minute";
    EXPECT_FALSE(numbers.empty()) << "and it scores";
}

TEST_F(WorldViewsTest, CaptureTheFlagGatesShowTheFlagsAtHome) {
    start(GameMode::CaptureTheFlag);
    play(5);
    EXPECT_TRUE(map->ctfKestrumData.teamA->yourFlagIsInBase->activeSelf());
    EXPECT_TRUE(map->ctfKestrumData.teamB->enemyFlagIsInBase->activeSelf());
    EXPECT_FALSE(map->ctfKestrumData.teamB->yourFlagIsInBase->activeSelf());
}

TEST_F(WorldViewsTest, ThePayloadCartFollowsItsBody) {
    start(GameMode::Payload);
    play(400);
    const auto& payload = map->payloadKestrumData.payload;
    ASSERT_TRUE(payload);
    const auto* body = match->frame().GetAnchorableBody(EntityRefAnchorableBody(payload->anchorableBody->entityRef()));
    ASSERT_NE(body, nullptr);
    EXPECT_NEAR(payload->transform().position().x, body->transform2D.position.x.asFloat(), 1);
    EXPECT_TRUE(payload->lastType().isSome());
}

TEST_F(WorldViewsTest, ThePayloadCartIsHeardFromWhereItStands) {
    // It ends the loops that nobody keeps alive, as in the program.
    GameInit::instance(false, false);
    sounds::ContinuousSoundPlayer::viewportPosition = {};
    SoundSystem::create(RxVal<>::a(some(Viewport{ViewportDeployment{}})), {});
    start(GameMode::Payload);
    const auto& payload = map->payloadKestrumData.payload;
    ASSERT_TRUE(payload);
    ASSERT_TRUE(payload->soundRespawn && payload->soundDelivered && payload->soundAnnouncerSpawned);
    ASSERT_TRUE(payload->soundIdle && payload->soundMoving);
    const auto playing = [](const std::vector<Handle<AudioClip>>& clips) {
        const auto sources = findObjectsOfType<AudioSource>();
        return std::ranges::count_if(sources, [&](const auto& source) {
            return source->isPlaying() && std::ranges::find(clips, source->clip) != clips.end();
        });
    };
    // The cart rolls out at the start, and hums while it waits or rolls.
    play(1);
    EXPECT_EQ(playing(payload->soundRespawn->clips), 1);
    EXPECT_EQ(playing(payload->soundAnnouncerSpawned->clips), 1);
    EXPECT_EQ(playing({payload->soundIdle->loop, payload->soundMoving->loop}), 1);
    // Once the cart has rolled, the other loop fades out within its timeout.
    int rolled = 0, steady = 0;
    for (int i = 0; i < 600; ++i) {
        const bool moving = GameModeSystemBase::payloadOwningTeam(match->frame()).isSome();
        play(1);
        const bool movingNow = GameModeSystemBase::payloadOwningTeam(match->frame()).isSome();
        steady = movingNow == moving ? steady + 1 : 0;
        rolled += movingNow;
        if (steady < 4) continue;
        ASSERT_EQ(playing({payload->soundMoving->loop}), movingNow ? 1 : 0) << i;
        ASSERT_EQ(playing({payload->soundIdle->loop}), movingNow ? 0 : 1) << i;
    }
    EXPECT_GT(rolled, 0) << "the bots push the cart";
    EXPECT_EQ(payload->transform().parent().get(), &payload->anchorableBody->transform()) << "it rides on the cart";
    EXPECT_NE(payload->pathVisuals->transform().parent().get(), &payload->anchorableBody->transform());
}

TEST_F(WorldViewsTest, AMapTurretIsHeardWhenItFires) {
    GameInit::instance(false, false);
    SoundSystem::create(RxVal<>::a(some(Viewport{ViewportDeployment{}})), {});
    start(GameMode::TeamDeathmatch, "test_range");
    std::vector<Handle<AudioClip>> shots;
    for (const auto& turret : findObjectsOfType<components::Turret>()) {
        ASSERT_TRUE(turret->weapon);
        const auto* sound = dynamic_cast<const GameplaySoundSimple*>(turret->weapon->soundShoot.get());
        ASSERT_NE(sound, nullptr) << "every map turret's barrel has a shot";
        shots.insert(shots.end(), sound->clips.begin(), sound->clips.end());
    }
    ASSERT_FALSE(shots.empty());
    bool heard = false;
    for (int i = 0; i < 1800 && !heard; ++i) {
        play(1);
        const Character& viewer = *match->frame().GetAllCharacters().begin();
        views->updateHarvestFiresAndTurrets(match->frame(), &viewer);
        const auto sources = findObjectsOfType<AudioSource>();
        heard = std::ranges::any_of(sources, [&](const auto& source) {
            return source->isPlaying() && std::ranges::find(shots, source->clip) != shots.end();
        });
    }
    EXPECT_TRUE(heard) << "the turret in the middle fires at someone within a minute";
}

TEST_F(WorldViewsTest, TheTutorialsOutpostShowsThePlayerTakingIt) {
    start(GameMode::Tutorial, "tutorial", some(GameMode::Deathmatch));
    ASSERT_TRUE(views->tutorialOutpost());
    // Nobody has a team in a tutorial; the outpost counts the player as team A.
    auto& frame = const_cast<Frame&>(*match->game().Frames().Current);
    auto& outpost = frame.Global().gameModeState.tutorial().maybeConquestOutpostState;
    outpost.owner = NullableTeam(Team::A);
    views->updateModeObjects(match->game(), None);
    EXPECT_EQ(views->tutorialOutpost()->owner(), ConquestOutpost::Owner::YourTeam);
    outpost.owner = NullableTeam(Team::B);
    views->updateModeObjects(match->game(), None);
    EXPECT_EQ(views->tutorialOutpost()->owner(), ConquestOutpost::Owner::Enemy);
}

} // namespace
} // namespace game
