/*
 * Ties one match's simulation events to the controllers that draw and sound them. The constructor
 * picks the templates, builds the controllers and then subscribes handlers that forward an event
 * only if it was raised by the game given at construction. After that, events push one-off effects
 * in as they occur, while `update` pulls the continuous state from the simulation. The pooled
 * particles are used here but not advanced, so their owner must update them separately.
 */
#include "game/components/match_effects.h"

#include "game/character/appearance.h"
#include "game/match/controller/game_controller.h"
#include "game/sounds/sound_system.h"
#include "progression/data/assets/game_config_asset.h"
#include "sim/state/events/event_types.h"
#include "sim/systems/detrix_game.h"

namespace game {
namespace {

// With no baked asset configured this falls back to an empty one, so lookups find nothing and the
// detailed visuals are used. The fallback is created once and is not freed, so it outlives
// whatever is built from it.
BakedParticlesSO::Init bakedOf(const GameConfigAsset& config) {
    if (const auto baked = config.bakedParticles.get()) return BakedParticlesSO::Init(*baked);
    static const auto* none = new BakedParticlesSO();
    return BakedParticlesSO::Init(*none);
}

} // namespace

// The initialisers run in the order in which the header declares the members: `bakedParticles_`
// must stay ahead of `projectiles_`, whose constructor reads it. `handlers_` is declared last, so
// it is filled when the controllers exist and is destroyed before them. The fire template is
// chosen once here, so a later change of the visuals setting does not swap it.
MatchEffects::MatchEffects(const DetrixGame& game, PooledParticlesController& pooledParticles,
                           CameraShakeController& cameraShake, const GameConfigAsset& config)
    : game_(game),
      bakedParticles_(bakedOf(config)),
      projectiles_(SoundSystem::instance(), pooledParticles, cameraShake, bakedParticles_),
      inGameEffects_(config.inGameEffects),
      fireParticles_(
          (ProjectilesController::useOptimizedVisuals() ? config.fireParticlesTemplate : config.fireParticlesTemplateHD)
              .get()) {
    // Compares identity, not content. The cast brings both addresses to the same base type, so
    // they can be compared. The handlers copy this lambda, because they outlive the constructor's
    // scope.
    const auto mine = [this](IDeterministicGame& game) {
        return &game == static_cast<const IDeterministicGame*>(&game_);
    };
    handlers_.push_back(OnRaisedFromGame<EventInstantProjectileShot>(
        [this, mine](const EventInstantProjectileShot& event, IDeterministicGame& game) {
            if (mine(game)) projectiles_.onInstantProjectileShot(event, game_);
        }));
    handlers_.push_back(OnRaisedFromGame<EventProjectileHitObject>(
        [this, mine](const EventProjectileHitObject& event, IDeterministicGame& game) {
            if (mine(game)) projectiles_.onProjectileHitObject(event, game_);
        }));
    handlers_.push_back(
        OnRaisedFromGame<EventItemTeleported>([this, mine](const EventItemTeleported& event, IDeterministicGame& game) {
            if (mine(game))
                inGameEffects_.itemTeleported(toVector2(event.from), toVector2(event.target), event.isAssassin);
        }));
    handlers_.push_back(
        OnRaisedFromGame<EventLaunchPadUsed>([this, mine](const EventLaunchPadUsed& event, IDeterministicGame& game) {
            if (mine(game)) inGameEffects_.launchPadUsed(toVector2(event.position));
        }));
    handlers_.push_back(OnRaisedFromGame<EventFireParticleExtinguished>(
        [this, mine](const EventFireParticleExtinguished& event, IDeterministicGame& game) {
            if (mine(game)) inGameEffects_.fireExtinguished(toVector2(event.position));
        }));
}

void MatchEffects::update(const DetrixGame& game) {
    // Switching this off freezes the projectile views as they stand. The handlers above are not
    // gated by it, so sounds and camera shakes of hits go on.
    if (GameController::Init::runProjectilesController()) projectiles_.update(game);
    fireParticles_.updateParticles(game);
    inGameEffects_.update();
}

} // namespace game
