/*
 * Turns contact with zones into gradual damage or healing through pools kept in Health. Trigger
 * callbacks add a fraction to damageOverTimePool for each contact, positive for damage and
 * negative for healing, and GameUpdate takes out whole points and deals them. Contacts are
 * gathered in currentContacts_ between PrePhysics and EndOfFrame, which copies them into the
 * frame's globals. There the next step looks them up, so a zone's instant damage strikes on entry
 * and not on every step inside.
 */
#include "sim/systems/damage/damage_over_time_system.h"

#include <algorithm>

#include "core/values/clamp.h"
#include "platform/lockstep/session/log.h"
#include "sim/data/assets/mob_data.h"
#include "sim/data/map/body_data.h"
#include "sim/data/map/collider_data.h"
#include "sim/data/match/technologies.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/damage/damage.h"
#include "sim/systems/damage/healing.h"
#include "sim/systems/physics_queries.h"
#include "sim/systems/system_dependencies.h"
#include "sim/systems/world/triggers_system.h"

namespace detrix {
namespace {

bool touchedInLastStep(const Globals& globals, const DOTContactState& contact) {
    // Only the first DOTContactsCount entries count; those behind them may be left from earlier
    // steps.
    for (int32_t index = 0; index < globals.DOTContactsCount; ++index) {
        if (globals.DOTContacts[index] == contact) return true;
    }
    return false;
}

DamageSourceWithType sourceOfPools(const Frame& f, const Character& character) {
    const LastDamagedByOption& record = character.lastDamagedBy;
    // Pools do not store who filled them, so the last attacker is held responsible while its
    // record is valid, and the environment otherwise.
    return record.isSome() && record->isValid(f.NumberGame(), f.gameConfig())
               ? DamageSourceWithType::lastDamagedBy(record.value())
               : DamageSourceWithType::environment();
}

void raiseHp(Health& health, int32_t amount, int32_t maxHp) {
    // The outer max keeps health that is already above the maximum: with a maximum of 100, 98 plus
    // 5 gives 100, while 120 stays 120.
    health.hp = std::max(health.hp, std::min(maxHp, health.hp + amount));
}

void healFromPool(Frame& f, Entity& entity, Health& health) {
    // Rounding up a negative pool leaves the fraction behind: -2.5 gives an amount of 2 and a pool
    // of -0.5. What the clamp cuts off stays in the pool as well.
    const uint16_t amount = exts::Int32Exts::toUShortClamped(-FPMath::ceilToInt(health.damageOverTimePool));
    health.damageOverTimePool += amount;
    if (Character* character = CastToCharacter(&entity)) {
        // Passes true whatever the zone allows, because applyDOT has checked the zone's own limit
        // before filling the pool.
        Functions::heal(f, *character, amount, true, HealType::HealOverTime);
    } else if (const Mob* mob = CastToMob(&entity)) {
        raiseHp(health, amount, mob->data->hpAtLevel(mob->level));
    } else if (const AnchorableBody* body = CastToAnchorableBody(&entity)) {
        raiseHp(health, amount, body->staticData(f).maxHP);
    }
}

} // namespace

DamageOverTimeSystem::DamageOverTimeSystem(SystemDependencies& dependencies) : dependencies_(dependencies) {
    currentContacts_.reserve(256);
}

void DamageOverTimeSystem::FirstOnEnable(Frame& f) {
    const auto count = static_cast<int32_t>(f.map().staticColliders.size());
    for (int32_t index = 0; index < count; ++index) f.Global().staticColliderEnabled.Set(index);
    // Must follow the loop, which would otherwise switch on again the colliders that start
    // disabled.
    TriggersSystem::applyInitialEnabledStates(f);
}

// The list lives outside the frame, so contacts left by a step that did not reach the end of
// EndOfFrame are dropped here.
void DamageOverTimeSystem::PrePhysics(Frame&) { currentContacts_.clear(); }

void DamageOverTimeSystem::EndOfFrame(Frame& f) {
    Globals& globals = f.Global();
    const auto capacity = static_cast<size_t>(globals.DOTContacts.size());
    if (currentContacts_.size() > capacity) {
        gameLog().error("Max number of active DOT contacts reached");
        // A contact cut off here is unknown to the next step, which treats it as a new entry if
        // the entity is still inside.
        currentContacts_.resize(capacity);
    }
    std::copy(currentContacts_.begin(), currentContacts_.end(), globals.DOTContacts.begin());
    globals.DOTContactsCount = static_cast<int32_t>(currentContacts_.size());
    currentContacts_.clear();
}

void DamageOverTimeSystem::OnTriggerStaticCharacter(Frame& f, Character& character, StaticCollisionInfo info) {
    // Collider ids start at 1 and the enabled bits at 0, so id 5 uses bit 4. applyDOT adds the 1
    // back to look up the collider.
    if (const auto* zone = colliderAsset<DamageOverTimeZoneData>(*info.StaticData))
        applyToCharacter(f, character, *zone, info.StaticData->colliderId - 1);
}

void DamageOverTimeSystem::applyToCharacter(Frame& f, Character& character, const DamageOverTimeZoneData& zone,
                                            int32_t colliderIndex) {
    const Technologies& techs = character.techs(f);
    applyDOT(f, character, zone, colliderIndex, techs.healingMultiplier, character.maxHp(zone.healsOverHealth, techs));
}

void DamageOverTimeSystem::OnTriggerStaticAnchorableBody(Frame& f, AnchorableBody& body, StaticCollisionInfo info) {
    const auto* zone = colliderAsset<DamageOverTimeZoneData>(*info.StaticData);
    if (zone) applyDOT(f, body, *zone, info.StaticData->colliderId - 1, 1, body.staticData(f).maxHP);
}

void DamageOverTimeSystem::applyDOT(Frame& f, Entity& entity, const DamageOverTimeZoneData& zone, int32_t colliderIndex,
                                    FP healMultiplier, int32_t maxHp) {
    // Returns before the contact is recorded, so a zone switched on around an entity counts as
    // just entered and deals its instant damage.
    if (!f.Global().staticColliderEnabled.IsSet(colliderIndex)) return;
    // The physics reports each pair once in a step, so the list needs no test for duplicates.
    const DOTContactState contact{entity.entityRef(), colliderIndex};
    currentContacts_.push_back(contact);

    const BodyMaterialTypeData* material = Functions::maybeGetBodyMaterial(entity, f);
    FP damage = zone.damage.damage(f, material);
    // Decided before instant damage is added, so the zone's continuous part alone makes it a
    // healing zone.
    const bool heals = damage < 0;
    if (zone.instantDamage && !touchedInLastStep(f.Global(), contact)) {
        const InstantDamage& instant = zone.instantDamage.get();
        damage += instant.damage * zone.damage.damageType->multiplierFor(material);
        // Replaces the velocity instead of adding to it, so the push is the same however fast the
        // entity came in. Its direction turns with the collider.
        GetDynamicBody(&entity)->velocity =
            rotate(instant.applyVelocity, f.map().staticCollider(colliderIndex + 1).rotation);
    }

    Health& health = *GetHealth(&entity);
    // At full health nothing enters the pool, so healing is not saved up for later wounds.
    if (heals && health.hp >= maxHp) return;
    health.damageOverTimePool += heals ? damage * healMultiplier : damage;
}

void DamageOverTimeSystem::GameUpdate(Frame& f) {
    for (const auto& [entity, health] : GetAllHealths(f)) {
        const Character* character = CastToCharacter(entity);
        // The pools of a character that cannot be hit are kept, and are dealt once it can be hit
        // again.
        if (character && !character->canBeHit()) continue;
        updatePools(f, *entity, *health,
                    character ? sourceOfPools(f, *character) : DamageSourceWithType::environment());
    }
}

void DamageOverTimeSystem::updatePools(Frame& f, Entity& entity, Health& health, const DamageSourceWithType& source) {
    const Transform2D* transform = GetTransform2D(&entity);
    if (!transform) {
        return gameLog().error(format("Object that has health, does not have transform! {0}", entity.entityRef()));
    }
    const auto dealWholePoints = [&](FP& pool, DotType dotType) {
        const FP damage = FPMath::floor(pool);
        // Taken out before dealing, so rules that read the pool during the hit see only the rest:
        // 2.75 deals 2 and keeps 0.75. The hit goes straight to damageEntityRaw because applyDOT
        // has already allowed for the body material.
        pool -= damage;
        Functions::damageEntityRaw(f, rngCache_, entity,
                                   {.damageInflictedBy = source, .damage = damage, .hitPoint = transform->position},
                                   dependencies_.damageDoneThisFrame, {.dotType = some(dotType)});
    };

    if (health.leftOverDamagePool >= 1) dealWholePoints(health.leftOverDamagePool, DotType::LeftoverDamage);
    if (health.damageOverTimePool >= 1) {
        dealWholePoints(health.damageOverTimePool, DotType::Normal);
    } else if (health.damageOverTimePool <= -1) {
        healFromPool(f, entity, health);
    }
}

} // namespace detrix
