#pragma once

#include "platform/lockstep/math/rng_session.h"
#include "sim/state/entities/entity_ref.h"
#include "sim/state/fields/enums.h"
#include "sim/state/fields/flat_option.h"
#include "sim/state/fields/overlay.h"
#include "sim/state/fwd.h"
#include "sim/values/links.h"
#include "sim/values/percentage.h"
#include "sim/values/weapon_types.h"

namespace detrix {

enum class DamageType : uint8_t { Ranged, Melee, AbilityPushAway, Turret, Fire, Environment, DeathEffect, Other, Dash };
QEL_ENUM_NAMES(DamageType, Ranged, Melee, AbilityPushAway, Turret, Fire, Environment, DeathEffect, Other, Dash)

namespace DamageTypeExts {

DamageSourceRefCharacterType toDamageSourceRefCharacterType(DamageType type);

template <class A>
A fold(DamageSourceRefCharacterType t, A ranged, A melee, A other) {
    switch (t) {
        case DamageSourceRefCharacterType::Ranged: return ranged;
        case DamageSourceRefCharacterType::Melee: return melee;
        case DamageSourceRefCharacterType::Other: return other;
    }
    failUnknownValue("t", t);
}

} // namespace DamageTypeExts

/// What one hit takes from hit points and from armour.
struct Damage {
    int32_t hp = 0;
    int32_t armor = 0;

    DETRIX_HASHED_FIELDS(97, hp, armor)

    bool nonZero() const { return hp != 0 || armor != 0; }
    uint16_t total() const;

    bool operator==(const Damage&) const = default;
    std::string ToString() const;
};

struct Health {
    FP damageOverTimePool;
    /// Fractions of damage that rounding has dropped so far.
    FP leftOverDamagePool;
    FP lastImpactAngle;
    int32_t hp = 0;
    uint16_t armor = 0;
    bool invulnerable = false;
    Padding<1> padding;

    DETRIX_HASHED_FIELDS(307, hp, armor, damageOverTimePool, leftOverDamagePool, lastImpactAngle, invulnerable)

    bool isDead() const { return hp <= 0; }
    bool isAlive() const { return hp > 0; }

    /// Splits `damage` in whole points, the armour taking up to the given share. What rounding drops joins the pool.
    Damage calculateDamage(FP damage, Percentage armorReductionMultiplier, FP& damageLeftPool) const;
    void apply(Damage damage);
};

/// Counts the lives of an entity that keeps its slot.
struct IncarnationNumber {
    uint16_t number = 0;

    DETRIX_HASHED_FIELDS(311, number)

    bool operator==(const IncarnationNumber&) const = default;
};

/// Who hurt a character last, so that a later fall or fire is still credited.
struct LastDamagedBy {
    static constexpr std::string_view typeName = "LastDamagedBy";

    int32_t damageFrame = 0;
    EntityRefCharacter character;
    AssetRefRangedWeaponData weaponHeld;
    DamageType damageType{};
    Padding<3> padding;

    DETRIX_HASHED_FIELDS(151, damageFrame, character, weaponHeld, damageType)

    bool isValid(int32_t frameNumber, const GameConfig& config) const;

    bool operator==(const LastDamagedBy&) const = default;
    std::string ToString() const;
};
using LastDamagedByOption = FlatOption<LastDamagedBy>;

struct DamageSourceRefCharacterData {
    EntityRefCharacter character;
    DamageSourceRefCharacterType type{};
    Padding<3> padding;
    AssetRefRangedWeaponData holdingWeapon;

    DETRIX_HASHED_FIELDS(131, character, type, holdingWeapon)

    DamageSourceRefCharacterData() = default;
    DamageSourceRefCharacterData(EntityRefCharacter character, DamageSourceRefCharacterType type,
                                 AssetRefRangedWeaponData holdingWeapon)
        : character(character), type(type), holdingWeapon(holdingWeapon) {}

    bool operator==(const DamageSourceRefCharacterData&) const = default;
    std::string ToString() const;
};

enum class DamageSourceRefType : uint8_t { Environment, Character, Turret, Mob };
QEL_ENUM_NAMES(DamageSourceRefType, Environment, Character, Turret, Mob)

struct DamageSourceRefUnion : Overlay<DamageSourceRefCharacterData, EntityRefTurret, EntityRefMob> {
    DETRIX_VIEWS(137, character, turret, mob)
};

/// The character that damage is credited to, and the weapon in its hands.
struct Attacker {
    EntityRefCharacter character;
    AssetRefRangedWeaponData holdingWeapon;
};

/// Who caused some damage.
struct DamageSourceRef {
    DamageSourceRefType type{};
    Padding<3> padding;
    DamageSourceRefUnion union_;

    DETRIX_HASHED_FIELDS(139, type, union_)

    static DamageSourceRef environment() { return {}; }
    static DamageSourceRef character(const DamageSourceRefCharacterData& data) {
        return {.type = DamageSourceRefType::Character, .union_ = data};
    }
    static DamageSourceRef turret(EntityRefTurret ref) { return {.type = DamageSourceRefType::Turret, .union_ = ref}; }
    static DamageSourceRef mob(EntityRefMob ref) { return {.type = DamageSourceRefType::Mob, .union_ = ref}; }
    static DamageSourceRef lastDamagedBy(const LastDamagedBy& record);

    Option<DamageSourceRefCharacterData> characterShooterOut() const;
    Option<EntityRefTurret> turretOut() const;
    Option<EntityRefMob> mobOut() const;
    Option<DamageSourceRefCharacterType> characterDamageType() const;
    /// The character that built the turret, which may be gone by now.
    Option<EntityRefCharacter> turretOwnerOut(const Frame& f) const;
    /// A turret's damage goes to its living owner, with the weapon that the owner holds now.
    Option<Attacker> attackerOut(const Frame& f) const;

    /// The attacking character's own generator, or the frame's main one where there is no such character.
    RNGSession& rng(Frame& f) const;
    const Technologies& techs(const Frame& f) const;

    bool operator==(const DamageSourceRef& other) const;
    std::string ToString() const;
};

struct DamageSourceWithType {
    DamageType damageType{};
    Padding<3> padding;
    DamageSourceRef sourceRef;

    DETRIX_HASHED_FIELDS(149, damageType, sourceRef)

    DamageSourceWithType() = default;
    DamageSourceWithType(DamageType damageType, const DamageSourceRef& sourceRef)
        : damageType(damageType), sourceRef(sourceRef) {}

    static DamageSourceWithType environment() { return {DamageType::Environment, DamageSourceRef::environment()}; }
    static DamageSourceWithType lastDamagedBy(const LastDamagedBy& record) {
        return {record.damageType, DamageSourceRef::lastDamagedBy(record)};
    }

    operator DamageSourceRef() const { return sourceRef; }

    bool operator==(const DamageSourceWithType&) const = default;
    std::string ToString() const;
};

struct KillerData {
    EntityRefCharacter character;
    Option<AssetRefRangedWeaponData> usingRangedWeapon;
};

/// The character or the mob that a death is put down to; neither for the environment.
struct KillerDataOption {
    Option<KillerData> killerData;
    EntityRefMob mobRef;

    KillerDataOption() = default;
    KillerDataOption(const KillerData& killer) : killerData(some(killer)) {}
    KillerDataOption(EntityRefMob mob) : mobRef(mob) {}
};

/// An entity that touches a damage-over-time zone.
struct DOTContactState {
    EntityRef ent;
    int32_t DOTColliderIdx = 0;

    DETRIX_HASHED_FIELDS(409, ent, DOTColliderIdx)

    bool operator==(const DOTContactState&) const = default;
};

} // namespace detrix
