#pragma once

#include "game/components/effects/in_game_effects.h"
#include "game/components/projectiles/projectiles_controller.h"
#include "sim/state/events/event_handlers.h"

namespace game {

class GameConfigAsset;

/// The views of a match's shots, impacts, fires and one-shot effects, with the simulation events that drive them:
/// instant shots, projectile hits, teleports, launch pads and fires put out. It hears only `game`.
class MatchEffects {
public:
    /// `pooledParticles`, `cameraShake` and `config` must outlive it.
    MatchEffects(const DetrixGame& game, PooledParticlesController& pooledParticles, CameraShakeController& cameraShake,
                 const GameConfigAsset& config);
    MatchEffects(const MatchEffects&) = delete;

    /// After each view update: the projectile views (while the developer's switch is on), the fires and the one-shot
    /// effects.
    void update(const DetrixGame& game);

    ProjectilesController& projectiles() { return projectiles_; }
    InGameEffectsController& inGameEffects() { return inGameEffects_; }
    FireParticlesController& fireParticles() { return fireParticles_; }

private:
    const DetrixGame& game_;
    BakedParticlesSO::Init bakedParticles_;
    ProjectilesController projectiles_;
    InGameEffectsController inGameEffects_;
    FireParticlesController fireParticles_;
    std::vector<EventHandler> handlers_;
};

} // namespace game
