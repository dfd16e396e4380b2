#pragma once

#include "platform/lockstep/math/fp_vector.h"
#include "platform/lockstep/physics/body.h"
#include "sim/state/fwd.h"
#include "sim/state/records/shooter_ref.h"
#include "sim/values/layers.h"
#include "sim/values/weapon_types.h"

namespace detrix {

struct MobWeapon;

/// Where a ranged attack starts. It points into the frame, so it is good for one step.
struct Shooter {
    /// What takes the recoil.
    struct BodyData {
        DynamicBody* body = nullptr;
        KnockbackState knockbackState{};
    };

    FPVector2 position;
    /// Where the shots leave.
    FPVector2 barrel;
    /// The aim in the world, in radians; 0 points right.
    FP weaponRotation;
    ShooterRef shooterRef;
    /// The environment layer to which the shots belong.
    Layer layer = Layers::FRONT;
    /// Null for mobs and turrets.
    Character* maybeCharacter = nullptr;
    Option<BodyData> maybeBody;

    Shooter(Character& character, AssetRefRangedWeaponData weapon);
    Shooter(Mob& mob, const MobWeapon& weapon, FP weaponRotation);
    Shooter(EntityRefTurret turret, FPVector2 position, FPVector2 barrel, FP weaponRotation, DynamicBody* maybeBody);

    /// A character's aim in the world: its own is relative to the side it faces.
    static FP characterWeaponRotation(const Character& character);

    /// A character's own session, else the match's main one.
    RNGSession& rng(Frame& f) const;
};

} // namespace detrix
