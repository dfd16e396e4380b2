#pragma once

#include <vector>

#include "platform/lockstep/physics/hits.h"
#include "sim/data/assets/damage_data.h"
#include "sim/systems/game_system_base.h"
#include "sim/systems/weapons/attack_user.h"
#include "sim/systems/weapons/shot_segments_cache.h"
#include "sim/systems/weapons/shot_types.h"

namespace detrix {

class DamageDoneThisFrame;
class SystemDependencies;
struct Shooter;
struct ShotContext;

/// Flies the projectiles, then handles every character's weapons. Mobs, turrets and abilities fire through it too.
/// All damage is entered in the shared record of the step.
class WeaponSystem final : public GameSystemBase {
public:
    static constexpr Layer layer = Layers::FRONT;

    explicit WeaponSystem(SystemDependencies& dependencies);

    void GameUpdate(Frame& f) override;

    /// Paces one weapon through warm-up, attacks, pauses and cool-down; all its timing is in `waitState`.
    /// Call once a step. True if the user attacked.
    static bool stateMachine(Frame& f, AttackUser& user, WaitStateOption& waitState, WeaponType weaponType);

    /// What the character's own ranged button does in this step. True if it attacked.
    bool handleRangedOnUpdate(Frame& f, Character& character, bool emitEvent);
    /// Without `maybeStateChanges` this is a dry run, for which the caller passes copies of `state` and `waitState`.
    /// Even a dry run starts a dash.
    static HandleRangedOnUpdateResult handleRangedOnUpdate(Frame& f, Character& character, const Button& button,
                                                           RangedWeaponState& state, WaitStateOption& waitState,
                                                           IHandleRangedOnUpdateStateChanges* maybeStateChanges);

    /// One attack: the recoil, and every shot of the spread. It costs no ammunition.
    void shootWithRangedWeapon(Frame& f, const Shooter& shooter, const RangedWeaponData& weapon, bool emitEvent);

    /// One swing. `ranged` is the weapon that the damage is credited to.
    void handleMelee(Frame& f, Character& character, const MeleeWeaponData& melee, AssetRefRangedWeaponData ranged);
    /// Replaces `targets` with whatever is in reach of a swing.
    static void detectMelee(const Frame& f, const Character& character, const MeleeWeaponData& melee,
                            std::vector<MeleeHitTarget>& targets);
    /// Whether a swing now would hit an enemy, or a loose body that is safe to break. `targets` is working memory.
    static bool canHitWithMelee(const Frame& f, const Character& character, const MeleeWeaponData& melee,
                                std::vector<MeleeHitTarget>& targets);

    /// Whether such a shot would stop at `hit`. These four only look, so they also serve as tests of sight.
    static bool shouldCollide_pure(const Frame& f, const ShotFilter& filter, const DynamicHit& hit);
    static bool isShootable(const Entity& entity);
    static bool isShootableStatic(const StaticColliderData& collider);
    static bool isAttackable(const Entity& entity, WeaponType weaponType);

    /// Damages and pushes all that is within the drawn radius, which it gives.
    static FP aoeExplosion(Frame& f, RngCache& rngCache, const AOEData& aoe, FPVector2 center, Layers::Mask mask,
                           const DamageSourceWithType& source, DamageDoneThisFrame& damageDone);

    static void manageAttractionForceEffect(Frame& f, const AttractionForceEffect& effect,
                                            const DamageOverTime& damageOverTime);

private:
    class HandleRangedOnUpdateStateChangesLocal;

    ShotContext shotContext(Frame& f);
    void updateCharacters(Frame& f);
    /// True if the character fired.
    bool handleWeapons(Frame& f, Character& character);
    void handleMeleeOnUpdate(Frame& f, Character& character);

    SystemDependencies& dependencies_;
    RngCache rngCache_;
    ShotSegmentsCache shotSegmentsCache_;
    std::vector<MeleeHitTarget> cache_handleMelee_;
};

} // namespace detrix
