/*
 * Applies one step of a force field that pulls entities to its centre or pushes them away, and may
 * hurt them too. `manageAttractionForceEffect` collects the bodies in reach, leaves out the spared
 * ones, and hands the rest to `hurt` and `push`, which each fade with distance over their own
 * range.
 */
#include "platform/lockstep/physics/scene.h"
#include "platform/lockstep/session/log.h"
#include "sim/state/frame_exts.h"
#include "sim/state/helpers/body_exts.h"
#include "sim/systems/damage/damage.h"
#include "sim/systems/weapons/weapon_system.h"
#include "sim/values/fp_exts.h"

namespace detrix {
namespace {

// Without a source nobody is spared. If the source character no longer exists, its team is
// unknown, so teammates are affected as well.
bool isSpared(const Frame& f, const AttractionForceEffect& effect, const Entity& entity) {
    const Character* character = CastToCharacter(&entity);
    if (!character || !effect.maybeSource) return false;
    const EntityRefCharacter sourceRef = effect.maybeSource.get().character;
    if (!effect.affectSelf && character->entityRef() == sourceRef) return true;
    const Character* source = f.GetCharacter(sourceRef);
    return !effect.affectTeammates && source && !TeamExts::isEnemyWith(source->team, character->team);
}

/// 1 at the centre; 0 at the end of `range`, beyond it, and for no range at all.
FP strengthAt(FPVector2 offset, FP range) {
    if (range == 0) return 0;
    // Fades with the square of the distance: at 2 of a range of 4 the strength is 1 - 4/16 = 0.75,
    // not 0.5.
    return FPExts::remapClamped(offset.sqrMagnitude(), 0, FPExts::square(range), 1, 0);
}

void hurt(Frame& f, const AttractionForceEffect& effect, const DamageOverTime& damageOverTime, Entity& entity,
          FP strength) {
    Health* health = GetHealth(&entity);
    if (!health || strength <= 0) return;
    const FP amount =
        strength * effect.damageMultiplier * damageOverTime.damage(f, Functions::maybeGetBodyMaterial(entity, f));
    // Damage gathers in a pool here, and the same amount is credited to the source.
    health->damageOverTimePool += amount;

    if (Character* victim = CastToCharacter(&entity); victim && effect.maybeSource) {
        const AttractionForceEffectSource& source = effect.maybeSource.get();
        Functions::creditDamageOverTime(f, *victim, amount, {source.character, source.holdingWeapon},
                                        source.damageType);
    }
}

void push(const AttractionForceEffect& effect, DynamicBody& body, FPVector2 offset) {
    const FP strength = strengthAt(offset, effect.forceRange);
    if (body.isTrigger || strength <= 0) return;
    const FPVector2 impulse = offset.normalized() * effect.force * strength;
    if (DynamicBodyExts::addSmartImpulse(body, impulse)) return;
    gameLog().error(format("{0} failed to add smart impulse {1}!", "manageAttractionForceEffect", impulse));
}

} // namespace

void WeaponSystem::manageAttractionForceEffect(Frame& f, const AttractionForceEffect& effect,
                                               const DamageOverTime& damageOverTime) {
    // One query serves both ranges. With force range 5 and damage range 2, a body at distance 3 is
    // pushed at strength 0.64 but not hurt.
    const FP radius = FPMath::max(effect.forceRange, effect.damageRange);
    for (const DynamicHit& hit :
         f.Scene().overlapCircle(effect.position, radius, effect.mask, QueryOptions::SkipStatics)) {
        // `SkipStatics` ensures that each hit has an entity to dereference.
        Entity& entity = *hit.entityAs<Entity>();
        if (isSpared(f, effect, entity)) continue;
        const FPVector2 toCenter = effect.position - GetTransform2D(&entity)->position;
        const FPVector2 offset = effect.attract ? toCenter : -toCenter;
        hurt(f, effect, damageOverTime, entity, strengthAt(offset, effect.damageRange));
        push(effect, *GetDynamicBody(&entity), offset);
    }
}

} // namespace detrix
