#pragma once

#include <memory>

#include "game/components/projectiles/pooled_particles_controller.h"
#include "game/input/local_input.h"
#include "game/match/camera/vision_system.h"
#include "game/match/hud/game_window.h"
#include "game/match/hud/match_hud.h"
#include "game/match/player/camera_shake_controller.h"
#include "game/match/player/player_controller.h"
#include "game/support/game_test.h"
#include "platform/engine/animation/camera_shaker.h"
#include "progression/data/assets/game_config_asset.h"
#include "sim/headless/bot_match.h"
#include "sim/state/frame.h"
#include "sim/systems/detrix_game.h"

namespace game {

/// A match of bots seen as if the first of them were the local player, through a real player controller.
class BotMatchViewTest : public DatabaseTest {
protected:
    /// Plays 200 steps of a bot match of `mode` on its first map, then builds the controller.
    void start(GameMode mode = GameMode::TeamDeathmatch) {
        const auto pairs = playablePairs(KestrumDB::content());
        const auto pair = std::find_if(pairs.begin(), pairs.end(), [&](const auto& p) { return p.second == mode; });
        ASSERT_NE(pair, pairs.end()) << toText(mode);
        match = std::make_unique<BotMatch>(KestrumDB::content(), BotMatchSettings{pair->first, mode, 5});
        for (int i = 0; i < 200; ++i) match->step();
        local = std::make_unique<LocalPlayerData>((*f().GetAllCharacters().begin()).type.id, camera, vision, noOp);
        controller = std::make_unique<PlayerController>(
            match->game(), *local, viewport, PlayerController::VisionParameters{},
            PlayerController::Dependencies{particles, shake, hud, GameConfigAsset::instance(), nullptr, false});
    }

    /// A view for every character there is.
    void spawnAll() {
        for (const Character& c : f().GetAllCharacters()) controller->onSpawn({c.data, c.entityRef()});
    }

    Frame& f() const { return const_cast<Frame&>(match->frame()); }

    /// The match's game window, on a canvas of the game's reference size.
    Handle<GameWindow> spawnGameWindow() {
        const auto canvas = spawn("{Canvas: {}, CanvasScaler: {referenceResolution: [1920, 1080]}}");
        return instantiate(Resources::require<SceneNode>("templates/hud/game_window"), canvas)
            ->getComponent<GameWindow>();
    }

    /// The HUD of a team deathmatch in `window`, seen by the local player; `matchTracker` holds what it subscribes.
    std::unique_ptr<MatchHud> teamDeathmatchHud(const Handle<GameWindow>& window, DisposableTracker& matchTracker) {
        MatchHud::Settings settings;
        settings.mode = GameMode::TeamDeathmatch;
        return std::make_unique<MatchHud>(window, matchTracker, *local, viewport, GameConfigAsset::instance(),
                                          settings);
    }

    Handle<SceneNode> rig = spawn(
        R"({position: [0, 0, -15], CharacterCamera: {frontLayerCamera: ., positionSmoothing: {type: Damp, smoothingValue: 0.1}},
                                      CharacterFrontCamera: {camera: .}, Camera: {}, CameraShaker: {}})");
    CharacterCamera::Init camera{rig->getComponent<CharacterCamera>()};
    VisionSystem vision{spawn("{}")->transform()};
    LocalInputSO::LocalInputNoOp noOp;
    PlayerControllerHud hud;
    PooledParticlesController particles{BakedParticlesSO::Init(*create<BakedParticlesSO>())};
    RxRef<Option<Viewport>> viewport;
    CameraShakeController shake{rig->getComponent<CameraShaker>(), 50, viewport, tracker};
    std::unique_ptr<BotMatch> match;
    std::unique_ptr<LocalPlayerData> local;
    std::unique_ptr<PlayerController> controller;
};

} // namespace game
