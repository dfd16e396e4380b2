#pragma once

#include "platform/lockstep/physics/body.h"
#include "platform/lockstep/physics/transform.h"
#include "sim/state/entities/entity.h"
#include "sim/state/records/shooter_ref.h"
#include "sim/state/records/weapon_state.h"

namespace detrix {

struct ProjectileFields {
    /// The share of `range` that it has covered.
    FP percentageTravelled;
    FP range;
    FPVector2 velocity;
    ChainData chainData;
    int32_t frameSpawned = 0;
    /// From `ShooterRef::getProjectileId`.
    int32_t id = 0;
    uint8_t timesBounced = 0;
    Padding<7> padding;

    DETRIX_FIELDS(percentageTravelled, range, velocity, frameSpawned, id, timesBounced, chainData)
};

/// A shot in flight. It has no body: the weapon system casts along its path.
struct Projectile : EntityOfKind<EntityTypes::Projectile, 256>, ProjectileFields {
    Transform2D transform2D;
    ShotData shotData;

    DETRIX_ENTITY(ProjectileFields, transform2D, shotData)
};

struct FireParticleFields {
    FP life;
    /// Who is credited with its damage.
    DamageSourceRef creator;
    int32_t lastFrameWasSuckedByFireLizard = 0;
    EntityRefCharacter fireLizard;

    DETRIX_FIELDS(life, creator, lastFrameWasSuckedByFireLizard, fireLizard)
};

/// A flame that sets fire to what it touches.
struct FireParticle : EntityOfKind<EntityTypes::FireParticle, 75>, FireParticleFields {
    Transform2D transform2D;
    DynamicBody dynamicBody;

    DETRIX_ENTITY(FireParticleFields, transform2D, dynamicBody)
};

} // namespace detrix
