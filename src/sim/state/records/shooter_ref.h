#pragma once

#include "sim/state/records/damage.h"

namespace detrix {

struct ShooterRefCharacterData {
    EntityRefCharacter character;
    /// What the character held when it fired.
    AssetRefRangedWeaponData holdingWeapon;

    DETRIX_HASHED_FIELDS(107, character, holdingWeapon)

    bool operator==(const ShooterRefCharacterData&) const = default;
    std::string ToString() const;
};

/// The origin of an item that a weapon threw.
struct ShotByCharacter {
    EntityRefCharacter character;
    AssetRefRangedWeaponData weapon;

    DETRIX_HASHED_FIELDS(127, character, weapon)

    bool operator==(const ShotByCharacter&) const = default;
    std::string ToString() const;
};

enum class ShooterRefType : uint8_t { Character, Turret, Mob };
QEL_ENUM_NAMES(ShooterRefType, Character, Turret, Mob)

struct ShooterRefData : Overlay<ShooterRefCharacterData, EntityRefTurret, EntityRefMob> {
    DETRIX_VIEWS(109, character, turret, mob)
};

/// Who fired a shot. The shot may outlive its shooter.
struct ShooterRef {
    /// Shot ids come in blocks of this size: one for the environment, then one for each character slot.
    static constexpr int32_t BULLET_COUNTER = 10000;

    ShooterRefType type{};
    Padding<3> padding;
    ShooterRefData data;

    DETRIX_HASHED_FIELDS(113, type, data)

    ShooterRef() = default;
    ShooterRef(const ShooterRefCharacterData& character) : type(ShooterRefType::Character), data(character) {}
    ShooterRef(EntityRefTurret turret) : type(ShooterRefType::Turret), data(turret) {}
    ShooterRef(EntityRefMob mob) : type(ShooterRefType::Mob), data(mob) {}

    /// Takes the shooter's next shot id. A turret counts in its owner's block.
    int32_t getProjectileId(Frame& f) const;
    /// The shooting character's own generator, or the frame's main one where there is no such character.
    RNGSession& rng(Frame& f) const;
    const Technologies& techs(const Frame& f) const;
    NullableTeam team(const Frame& f) const;
    EntityRef entityRef() const;

    Option<ShooterRefCharacterData> characterShooterOut() const;
    Option<EntityRefCharacter> characterRefOut() const;

    /// Null for a shooter of another kind, and for one that is gone.
    auto* characterOut(auto& f) const {
        return type == ShooterRefType::Character ? f.GetCharacter(data.get<ShooterRefCharacterData>().character)
                                                 : nullptr;
    }
    auto* turretOut(auto& f) const {
        return type == ShooterRefType::Turret ? f.GetTurret(data.get<EntityRefTurret>()) : nullptr;
    }
    auto* mobOut(auto& f) const { return type == ShooterRefType::Mob ? f.GetMob(data.get<EntityRefMob>()) : nullptr; }
    /// The shooter of any kind.
    auto* valueOut(auto& f) const { return f.GetEntity(entityRef()); }

    /// A character or turret that is gone is hostile to nobody.
    bool isEnemyWithCharacter(const Frame& f, const Character& other) const;
    bool isEnemyWithTurret(const Frame& f, const Turret& other, const TurretData& otherData) const;
    bool isEnemyWithMobs() const;

    operator DamageSourceRef() const;
    /// A mob's shot counts as damage from the environment.
    operator DamageSourceWithType() const;

    bool operator==(const ShooterRef& other) const;
    /// Never true of a turret.
    bool operator==(EntityRef entity) const;
    template <EntityTypes Kind>
    bool operator==(TypedEntityRef<Kind> entity) const {
        return *this == EntityRef(entity);
    }
    std::string ToString() const;
};

struct ShotData {
    ShooterRef shooter;
    AssetRefProjectileAttackData data;
    /// Set once the projectile is clear of its shooter.
    bool leftShooter = false;
    Padding<3> padding;

    DETRIX_HASHED_FIELDS(103, shooter, leftShooter, data)
};

} // namespace detrix
