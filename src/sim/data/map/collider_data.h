#pragma once

#include "sim/data/assets/damage_data.h"
#include "sim/values/colors.h"
#include "sim/values/team.h"

namespace detrix {

struct EditorGizmoColors {
    UColor outlineColor{255, 0, 255, 150};
    UColor outlineSelectedColor{255, 0, 255, 255};
    UColor fillColor{255, 0, 255, 30};
    UColor fillSelectedColor{255, 0, 255, 100};

    /// For colliders whose asset has no colours.
    static EditorGizmoColors default_() {
        return {{0, 255, 0, 150}, {0, 255, 0, 255}, {0, 255, 0, 30}, {0, 255, 0, 100}};
    }

    UColor fillColor_(bool selected) const { return selected ? fillSelectedColor : fillColor; }
    UColor outlineColor_(bool selected) const { return selected ? outlineSelectedColor : outlineColor; }

    QEL_FIELDS(outlineColor, outlineSelectedColor, fillColor, fillSelectedColor)
};

/// A collider's asset that says how tools draw the collider.
struct IEditorColorData : AssetObject {
    EditorGizmoColors editorGizmoColors;

    QEL_FIELDS(editorGizmoColors)
};

// A map's static collider may link one of the assets below; its class makes the collider what it is.

struct OneWayPlatformData final : IEditorColorData {
    /// Bodies and moving platforms collide with it.
    bool existsForEnvironment = true;
    bool allowsJumpingDown = true;
    bool stairs = false;

    QEL_DERIVED_FIELDS(IEditorColorData, existsForEnvironment, allowsJumpingDown, stairs)
};

struct ZipLineData final : IEditorColorData {};

struct StaticColliderDataAsset final : IEditorColorData {
    bool stairs = false;

    QEL_DERIVED_FIELDS(IEditorColorData, stairs)
};

struct ConveyorBeltData final : AssetObject {
    /// Along the world's x axis.
    FP speed;

    QEL_FIELDS(speed)
};

struct AreaEffectorData final : AssetObject {
    bool affectsCharacters = true;
    bool affectsBodies = true;
    bool gravityAffectsBullets = true;
    FP gravityAddition, linearDrag, angularDrag;

    QEL_FIELDS(affectsCharacters, affectsBodies, gravityAffectsBullets, gravityAddition, linearDrag, angularDrag)
};

struct FanZoneData final : AssetObject {
    /// The push at the bottom and at the top edge of the box.
    FP forceAtStart, forceAtEnd;
    bool ignoreMass = false;

    QEL_FIELDS(forceAtStart, forceAtEnd, ignoreMass)
};

struct LadderData final : AssetObject {};

struct LayerPortalData final : AssetObject {};

struct InstantDamage {
    FPVector2 applyVelocity;
    FP damage;

    QEL_FIELDS(applyVelocity, damage)
};

using InstantDamageOption = Option<InstantDamage>;

struct DamageOverTimeZoneData final : IEditorColorData {
    /// Negative damage heals.
    DamageOverTime damage;
    bool healsOverHealth = false;
    InstantDamageOption instantDamage;

    QEL_DERIVED_FIELDS(IEditorColorData, damage, healsOverHealth, instantDamage)
};

/// Puts out the characters, mobs and fire particles that touch it.
struct ExtinguishFireData final : AssetObject {};

struct TeamGateData final : AssetObject {
    Team team{};
    bool bombingRun = true;
    bool captureTheFlag = true;

    QEL_FIELDS(team, bombingRun, captureTheFlag)
};

struct DefenderCore final : AssetObject {};

/// A zone in which a character gives back a weapon it picked up.
struct DropWeaponData final : AssetObject {};

struct MobSpeedArea final : AssetObject {
    FP speedMultiplier = 0.5_fp;

    QEL_FIELDS(speedMultiplier)
};

/// Turns a walker or makes it jump.
struct MobTriggerAction final : AssetObject {
    Percentage chance{1};
    /// True is right.
    BoolOption setDirection;
    /// A velocity for a walker that faces right; mirrored otherwise.
    FPVector2Option jump;

    QEL_FIELDS(chance, setDirection, jump)
};

} // namespace detrix
