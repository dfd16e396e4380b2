#include "game/match/world/world_views.h"

#include "game/components/projectiles/pooled_particles_controller.h"
#include "game/data/assets/game_config_asset.h"
#include "game/match/loading/game_map_data.h"
#include "game/support/game_test.h"
#include "platform/engine/scene/scene.h"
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
