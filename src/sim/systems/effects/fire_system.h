#pragma once

#include "sim/state/signals/signals.h"
#include "sim/systems/game_system_base.h"
#include "sim/values/layers.h"

namespace detrix {

/// Ages fire particles, and spreads and puts out fire by touch. It also lets characters pass through each other.
class FireSystem final : public GameSystemBase,
                         public ISignalOnCollisionDynamicCharacterCharacter,
                         public ISignalOnCollisionDynamicCharacterFireParticle,
                         public ISignalOnCollisionDynamicFireParticleItem,
                         public ISignalOnCollisionDynamicFireParticleMob,
                         public ISignalOnTriggerStaticCharacter,
                         public ISignalOnTriggerStaticMob,
                         public ISignalOnTriggerStaticFireParticle {
public:
    /// Where no slot is free, it replaces the particle that is nearest to burning out.
    static void spawnParticle(Frame& f, FPVector2 position, Layer layer, FPVector2 velocity,
                              const DamageSourceRef& creator);
    /// Null where there are none.
    static FireParticle* findParticleWithMinLife(Frame& f);

    void GameUpdate(Frame& f) override;

    void OnCollisionDynamicCharacterCharacter(Frame& f, Character& a, Character& b, DynamicCollisionInfo info) override;
    void OnCollisionDynamicCharacterFireParticle(Frame& f, Character& character, FireParticle& particle,
                                                 DynamicCollisionInfo info) override;
    void OnCollisionDynamicFireParticleItem(Frame& f, FireParticle& particle, Item& item,
                                            DynamicCollisionInfo info) override;
    void OnCollisionDynamicFireParticleMob(Frame& f, FireParticle& particle, Mob& mob,
                                           DynamicCollisionInfo info) override;
    void OnTriggerStaticCharacter(Frame& f, Character& character, StaticCollisionInfo info) override;
    void OnTriggerStaticMob(Frame& f, Mob& mob, StaticCollisionInfo info) override;
    void OnTriggerStaticFireParticle(Frame& f, FireParticle& particle, StaticCollisionInfo info) override;
};

} // namespace detrix
