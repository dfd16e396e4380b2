/*
 * Collects what a ranged attack needs to know of its source, be it a character, a mob or a turret,
 * so that later code need not tell them apart.
 */
#include "sim/data/targeting/shooter.h"

#include "sim/state/frame.h"

namespace detrix {

// The barrel is computed from the character's own rotation, while the field keeps the aim in the
// world.
Shooter::Shooter(Character& character, AssetRefRangedWeaponData weapon)
    : position(character.transform2D.position),
      barrel(character.barrel(character.weaponRotation)),
      weaponRotation(characterWeaponRotation(character)),
      shooterRef(ShooterRefCharacterData{character.entityRef(), weapon}),
      layer(Layers::fromPlayerToEnvLayer(character.layer())),
      maybeCharacter(&character),
      maybeBody(BodyData{&character.dynamicBody, character.knockbackState()}) {}

Shooter::Shooter(Mob& mob, const MobWeapon& weapon, FP weaponRotation)
    : position(mob.transform2D.position),
      barrel(mob.barrel(weapon)),
      weaponRotation(weaponRotation),
      shooterRef(mob.entityRef()),
      maybeBody(BodyData{&mob.dynamicBody, KnockbackState::Standing}) {}

// Without a body `maybeBody` is none, so nothing takes the recoil.
Shooter::Shooter(EntityRefTurret turret, FPVector2 position, FPVector2 barrel, FP weaponRotation,
                 DynamicBody* maybeBody)
    : position(position),
      barrel(barrel),
      weaponRotation(weaponRotation),
      shooterRef(turret),
      maybeBody(maybeBody ? some(BodyData{maybeBody, KnockbackState::Standing}) : None) {}

FP Shooter::characterWeaponRotation(const Character& character) {
    return character.isFacingRight ? character.weaponRotation : FP::pi - character.weaponRotation;
}

RNGSession& Shooter::rng(Frame& f) const { return maybeCharacter ? maybeCharacter->rng() : f.RNG(); }

} // namespace detrix
