#include "game/match/player/player_controller.h"

#include "game/components/projectiles/pooled_particles_controller.h"
#include "game/input/local_input.h"
#include "game/match/camera/camera_zones.h"
#include "game/match/camera/vision_system.h"
#include "game/match/player/camera_shake_controller.h"
#include "game/match/support/bot_match_view_test.h"
#include "platform/engine/animation/camera_shaker.h"
#include "platform/engine/text/text.h"
#include "progression/data/assets/game_config_asset.h"
#include "sim/headless/bot_match.h"
#include "sim/state/frame.h"
#include "sim/systems/detrix_game.h"

namespace game {
namespace {

/// A bot match seen through the player controller, stepped with the engine.
class PlayerControllerTest : public BotMatchViewTest {
protected:
    void play(int steps) {
        for (int i = 0; i < steps; ++i) {
            match->step();
            controller->update(match->game(), EntityRefCharacter::None);
            step(1, 1 / 30.f);
        }
    }
};

TEST_F(PlayerControllerTest, FindsEveryBotAndFollowsTheLocalCharacter) {
    start();
    size_t characters = 0;
    for (const Character& c : f().GetAllCharacters()) characters += c.isBot();
    EXPECT_EQ(controller->getRemotePlayers().size(), characters - 1);
    EXPECT_FALSE(viewport.value().isSome()) << "no view yet";

    spawnAll();
    play(1);
    ASSERT_TRUE(viewport.value().isSome());
    EXPECT_TRUE(controller->isCurrentPlayer(local->id()));
    const Vector3 before = rig->transform().position();
    play(60);
    const Character& hero = *f().GetCharacter(local->character()->entityRef);
    const Vector2 rigAt = rig->transform().position().xy();
    EXPECT_LT(Vector2::distance(rigAt, {hero.transform2D.position.x.asFloat(), hero.transform2D.position.y.asFloat()}),
              8)
        << toText(before);
    EXPECT_LT(rig->transform().position().z, 0);
}

TEST_F(PlayerControllerTest, AZoomZoneSetsTheCamerasDepthFromTheNextUpdate) {
    start();
    spawnAll();
    play(30);
    const float normal = rig->transform().position().z;
    const FPVector2 at = f().GetCharacter(local->character()->entityRef)->transform2D.position;
    spawn(
        format("{{position: [{0}, {1}], CircleCollider2D: {{radius: 40, isTrigger: true}}, CameraZoomOverride2D: "
               "{{zoom: -40}}}}",
               at.x.asFloat(), at.y.asFloat()));
    play(30);
    EXPECT_NEAR(rig->transform().position().z, -40, 0.5f) << "from " << normal;
}

TEST_F(PlayerControllerTest, ASecondSpawnReplacesTheViewAndADestroyRemovesIt) {
    start();
    spawnAll();
    const Character& hero = *f().GetCharacter(local->character()->entityRef);
    const auto first = local->character()->binding;
    const Handle<SceneNode> firstNode = &first->transform().node();
    controller->onSpawn({hero.data, hero.entityRef()});
    EXPECT_NE(local->character()->binding, first);
    step(1);
    EXPECT_FALSE(firstNode.exists());

    controller->onDestroy({QGuid(12345, 678)});
    EXPECT_TRUE(local->character());
    controller->onDestroy({local->id()});
    EXPECT_FALSE(local->character());
    play(1);
    EXPECT_FALSE(viewport.value().isSome());
    EXPECT_FALSE(controller->showCrosshair().value());
}

TEST_F(PlayerControllerTest, TheTimeTextShowsMinutesAndTheNextWave) {
    start(GameMode::Defender);
    auto label = spawn("{Text: {}}")->getComponent<Text>();
    struct Case {
        std::int32_t seconds;
        bool overtime;
        std::string text;
    };
    for (const Case& c :
         {Case{59, false, " 0:59\n"}, Case{600, false, "10:00\n"}, Case{5, true, "OT 0:05\n"}, Case{-1, false, ""}}) {
        f().Global().gameModeState.defender().nextWaveAt = 0;
        PlayerController::updateTimeText(*label, f(), c.seconds, c.overtime, "OT");
        EXPECT_EQ(label->text(), c.text) << c.seconds;
    }
    // The game clock counts 60ths of a second.
    f().Global().gameModeState.defender().nextWaveAt = f().NumberGame() + 125 * 60;
    PlayerController::updateTimeText(*label, f(), 59, false, "");
    EXPECT_EQ(label->text(), " 0:59\n<size=40%>\nNext wave in:  2:05\n");
}

} // namespace
} // namespace game
