#pragma once

#include "sim/state/entities/entity.h"
#include "sim/state/fields/overlay.h"
#include "sim/state/records/weapon_state.h"

namespace detrix {

enum class TurretLockType : uint8_t { Nothing, Character, Turret, Mob };
QEL_ENUM_NAMES(TurretLockType, Nothing, Character, Turret, Mob)

struct TurretLockUnion : Overlay<EntityRefCharacter, EntityRefTurret, EntityRefMob> {
    DETRIX_VIEWS(421, character, turret, mob)
};

/// The target of a turret.
struct TurretLock {
    TurretLockType type{};
    Padding<3> padding;
    TurretLockUnion union_;

    DETRIX_HASHED_FIELDS(431, type, union_)

    static TurretLock nothing() { return {}; }
    static TurretLock character(EntityRefCharacter ref) { return {.type = TurretLockType::Character, .union_ = ref}; }
    static TurretLock turret(EntityRefTurret ref) { return {.type = TurretLockType::Turret, .union_ = ref}; }
    static TurretLock mob(EntityRefMob ref) { return {.type = TurretLockType::Mob, .union_ = ref}; }

    bool isLocked() const { return type != TurretLockType::Nothing; }

    /// Null for a target of another kind, and for one that is gone.
    auto* characterOut(auto& f) const {
        return type == TurretLockType::Character ? f.GetCharacter(union_.get<EntityRefCharacter>()) : nullptr;
    }
    auto* turretOut(auto& f) const {
        return type == TurretLockType::Turret ? f.GetTurret(union_.get<EntityRefTurret>()) : nullptr;
    }
    auto* mobOut(auto& f) const { return type == TurretLockType::Mob ? f.GetMob(union_.get<EntityRefMob>()) : nullptr; }

    bool operator==(const TurretLock&) const = default;
};

struct TurretState {
    /// In radians from the arm's base rotation.
    FP angle;
    WaitStateOption waitState;
    TurretLock lockedTo;
    bool increasingAngle = false;
    Padding<3> padding;

    DETRIX_HASHED_FIELDS(433, angle, increasingAngle, waitState, lockedTo)

    TurretState() = default;
    TurretState(FP angle, bool increasingAngle) : angle(angle), increasingAngle(increasingAngle) {}

    /// Sweeps on, turning round at the ends of the range.
    void addStep(FP deltaTime, const TurretData& data);
};

/// An entry among the map's turrets.
struct TurretIndex {
    int32_t index = 0;

    DETRIX_HASHED_FIELDS(419, index)

    operator int32_t() const { return index; }
    std::string ToString() const;
};

struct TurretTypeDynamicData {
    /// The body that it sits on.
    EntityRefAnchorableBody ab;
    EntityRefCharacter owner;

    DETRIX_HASHED_FIELDS(439, ab, owner)
};

struct TurretTypeData : Overlay<TurretIndex, TurretTypeDynamicData> {
    DETRIX_VIEWS(443, staticData, dynamicData)

    TurretIndex staticData() const { return get<TurretIndex>(); }
    TurretTypeDynamicData dynamicData() const { return get<TurretTypeDynamicData>(); }
};

/// Placed in the map, or built during the match.
enum class TurretType : uint8_t { Static, Dynamic };
QEL_ENUM_NAMES(TurretType, Static, Dynamic)

struct TurretFields {
    TurretState state;
    TurretTypeData typeData;
    TurretType type{};
    Padding<7> padding;

    DETRIX_FIELDS(state, type, typeData)
};

/// What a working turret stands on and is made of.
template <class Body>
struct TurretParent {
    /// Null for a turret that stands free.
    Body* body = nullptr;
    const TurretData* data = nullptr;
};

/// A gun arm that sweeps, locks on and shoots. Its position comes from its data and its parent body.
struct Turret : EntityOfKind<EntityTypes::Turret, 50>, TurretFields {
    DETRIX_ENTITY(TurretFields)

    Option<TurretTypeDynamicData> typeDynamicData() const;
    /// Null where a built turret has lost its body, or that body has no turret data.
    const TurretData* data(const Frame& f) const;

    /// These two give null for a turret of the map, and where the entity is gone.
    auto* ownerCharacterOut(auto& f) const { return f.GetCharacter(typeDynamicData().unsafeGet().owner); }
    auto* anchorableBodyOut(auto& f) const { return f.GetAnchorableBody(typeDynamicData().unsafeGet().ab); }
    /// As `anchorableBodyOut`, but it is an error to ask a turret of the map.
    auto* getDynamicTurretParent(auto& f) const { return expectDynamic() ? anchorableBodyOut(f) : nullptr; }

    /// None where the body that should carry it, or its data, is gone.
    Option<TurretParent<const AnchorableBody>> findParent(const Frame& f) const;
    /// As `findParent`, and destroys a built turret that has lost its body.
    Option<TurretParent<AnchorableBody>> getParent(Frame& f);

    int32_t calculateMaxHP(const Frame& f, int32_t maxHP) const;
    NullableTeam team(const Frame& f, const TurretData& ownData) const;
    bool isEnemyWith(const Frame& f, const TurretData& ownData, const Character& character) const;
    /// Another turret without an owner is always an enemy.
    bool isEnemyWith(const Frame& f, const TurretData& ownData, const Turret& other) const;

private:
    bool expectDynamic() const;
};

} // namespace detrix
