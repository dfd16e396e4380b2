#pragma once

#include "sim/data/assets/status_effects.h"
#include "sim/state/fwd.h"
#include "sim/state/records/damage.h"
#include "sim/systems/damage/damage_done_this_frame.h"

namespace detrix {

struct RngCache;

/// The pool that a hit over time is dealt from.
enum class DotType : uint8_t { Normal, LeftoverDamage };

} // namespace detrix

/// Compared in every hit over time, so it declares its equality rather than have it reported as missing.
template <>
inline constexpr bool qel::lib::enumHasTypedEquality<detrix::DotType> = true;

namespace detrix {

/// One blow, before any multiplier.
struct Hit {
    DamageSourceWithType damageInflictedBy;
    FP damage;
    /// In radians.
    FP impactAngle{};
    bool isHeadshot = false;
    FPVector2 hitPoint{};
    WeaponEffects weaponEffects{};
};

/// What a hit's damage type would otherwise decide.
struct RawHitOptions {
    /// None for a direct hit.
    Option<DotType> dotType{};
    /// Replaces the share that an ice cube absorbs.
    Option<Percentage> customIceBlockAbsorption{};
    /// Of one source's hits on one target in one step, only the largest counts.
    bool shouldAccountForDamageDoneThisFrame = false;
};

/// Every loss of health passes through these rules. An entity that is gone or has no health is left alone.
namespace Functions {

/// Scales the hit by what its damage type does to the entity's body material.
void damageEntity(Frame& f, RngCache& rngCache, Entity& entity, const Hit& hit, const DamageTypeData& damageType,
                  DamageDoneThisFrame& damageDone);
void damageEntity(Frame& f, RngCache& rngCache, Entity& entity, Hit hit, const DamageTypeData& damageType,
                  const BodyMaterialTypeData* maybeBodyMaterial, DamageDoneThisFrame& damageDone);

/// Scales the hit by the attacker's technologies and the match's multiplier, then deals it.
void damageEntityRaw(Frame& f, RngCache& rngCache, Entity& entity, Hit hit, DamageDoneThisFrame& damageDone,
                     const RawHitOptions& options = {});

/// Deals an already scaled hit through ice and armour, and carries out the death that it may cause.
void damageCharacter(Frame& f, Character& character, const Hit& hit, const RawHitOptions& options = {});

/// For bodies and mobs. True if this hit took the last hit point.
bool damageSomething(Health& health, FP damage, FP impactAngle);

/// Its explosion, loot and effects happen once: a body that is already gone is left alone.
void destroyAnchorableBody(Frame& f, RngCache& rngCache, const DamageSourceWithType& damageInflictedBy,
                           AnchorableBody& body, FP impactAngle, DamageDoneThisFrame& damageDone);

/// Only characters and anchorable bodies have one.
const BodyMaterialTypeData* maybeGetBodyMaterial(const Entity& entity, const Frame& f);

/// For `amount` that has gone into the victim's pool: makes `attacker` the last to have hurt it, and pays weapon
/// experience.
void creditDamageOverTime(Frame& f, Character& victim, FP amount, const Attacker& attacker, DamageType damageType);

} // namespace Functions
} // namespace detrix
