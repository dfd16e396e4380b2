#pragma once

#include "platform/lockstep/physics/body.h"
#include "platform/lockstep/physics/transform.h"
#include "sim/state/fwd.h"
#include "sim/state/records/damage.h"
#include "sim/state/records/weapon_state.h"
#include "sim/values/layers.h"

namespace detrix {

/// Whose shot it is, as far as that decides what it collides with.
struct ShotFilter {
    EntityRef shooterEntity;
    NullableTeam shooterTeam;
    /// The shot has once been clear of its shooter.
    bool leftShooter = false;
    /// A shot at rest knows no friends.
    bool isMoving = true;
    ChainData chainData{};
};

struct MeleeHitTarget {
    Entity* entity;
    Transform2D* transform2D;
    DynamicBody* body;
};

/// Who is credited with the damage of an attraction force.
struct AttractionForceEffectSource {
    EntityRefCharacter character;
    AssetRefRangedWeaponData holdingWeapon;
    DamageType damageType{};
};

/// One step of a field that pulls or pushes, and hurts. Both fade from the centre to the end of their range.
struct AttractionForceEffect {
    FPVector2 position;
    Layers::Mask mask = 0;
    FP forceRange;
    FP damageRange;
    FP force;
    FP damageMultiplier = 1;
    bool attract = true;
    Option<AttractionForceEffectSource> maybeSource{};
    /// These two matter only with a source.
    bool affectTeammates = true;
    bool affectSelf = true;
};

enum class HandleRangedOnUpdateResult : uint8_t { NoEffect, Attacked, ProjectileActivated, Dashed };
QEL_ENUM_NAMES(HandleRangedOnUpdateResult, NoEffect, Attacked, ProjectileActivated, Dashed)

/// What the ranged button does to the match. A dry run has none of it.
class IHandleRangedOnUpdateStateChanges {
public:
    /// Sets off one of the character's own projectiles where it is.
    virtual void activateShooterProjectiles(Frame& f, Projectile& projectile) = 0;
    virtual void attack(Frame& f, Character& character, RangedWeaponState& state) = 0;

protected:
    ~IHandleRangedOnUpdateStateChanges() = default;
};

} // namespace detrix
