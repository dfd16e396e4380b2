/*
 * Plain data that ties the waits of a weapon, and an ability that fires one, to an animation with
 * a delayed sound and particles. `select` maps a wait to one entry of a set, and
 * `CharacterAnimator` fits that entry to the length of the wait.
 */
#pragma once

#include "core/data/duration.h"
#include "platform/engine/scene/handle.h"
#include "progression/data/database/wrappers.h"
#include "progression/data/view_fwd.h"
#include "sim/state/records/weapon_state.h"

namespace game {

struct AnimationSound {
    /// From the start of the animation.
    qel::lib::Duration delay;
    Handle<GameplaySoundSimple> sound;
    QEL_FIELDS(delay, sound)
    QEL_RECORD(AnimationSound, delay, sound)
};

/// Each part may be left out.
struct Animation {
    // When this is empty, `CharacterAnimator::weaponWait` leaves `sound` unplayed as well, but
    // still spawns the particles.
    std::string animation;
    Option<AnimationSound> sound;
    Handle<ObjectHitParticles> particles;
    QEL_FIELDS(animation, sound, particles)
    QEL_RECORD(Animation, animation, sound, particles)
};

/// What plays during each wait of a weapon.
struct WeaponAnimations {
    Animation weaponSwitch, beforeAttacks, betweenAttacks, afterAttacks;
    QEL_FIELDS(weaponSwitch, beforeAttacks, betweenAttacks, afterAttacks)
    QEL_RECORD(WeaponAnimations, weaponSwitch, beforeAttacks, betweenAttacks, afterAttacks)

    const Animation& select(WaitType waitType) const {
        switch (waitType) {
            case WaitType::WeaponSwitch: return weaponSwitch;
            case WaitType::BeforeAttacks: return beforeAttacks;
            case WaitType::BetweenAttacks:
            // The attack frame has no entry of its own and shares the one between attacks.
            case WaitType::AttackFrame: return betweenAttacks;
            case WaitType::AfterAttacks: return afterAttacks;
        }
        // Reached only by a value that no case lists.
        failUnknownValue("waitType", waitType);
    }
};

struct WeaponAnimationsOverride {
    Handle<WeaponDataAsset> weapon;
    WeaponAnimations animations;
    QEL_FIELDS(weapon, animations)
    QEL_RECORD(WeaponAnimationsOverride, weapon, animations)
};

struct RangedWeaponReloadAnimationOverride {
    Handle<RangedWeaponDataAsset> weapon;
    Animation animation;
    QEL_FIELDS(weapon, animation)
    QEL_RECORD(RangedWeaponReloadAnimationOverride, weapon, animation)
};

struct FireWeaponAbilityAnimation {
    Animation animation;
    // No wait supplies a length here, so `abilityFireWeapon` fits the animation to this duration.
    qel::lib::Duration duration{200};
    QEL_FIELDS(animation, duration)
};

} // namespace game
