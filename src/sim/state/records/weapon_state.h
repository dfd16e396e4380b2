#pragma once

#include "platform/lockstep/math/fp_math.h"
#include "sim/state/entities/entity_ref.h"
#include "sim/state/fields/flat_option.h"
#include "sim/state/fwd.h"
#include "sim/values/duration.h"
#include "sim/values/links.h"
#include "sim/values/weapon_types.h"

namespace detrix {

/// A pause of a weapon's attack state machine, in times of the game clock.
struct WaitState {
    static constexpr std::string_view typeName = "WaitState";

    WeaponType weaponType{};
    WaitType type{};
    Padding<2> padding;
    int32_t startedAt = 0;
    int32_t endsAt = 0;

    DETRIX_HASHED_FIELDS(331, weaponType, type, startedAt, endsAt)

    WaitState() = default;
    WaitState(WeaponType weaponType, WaitType type, int32_t startedAt, int32_t endsAt)
        : weaponType(weaponType), type(type), startedAt(startedAt), endsAt(endsAt) {}
    /// Starts now.
    WaitState(WeaponType weaponType, WaitType type, const Frame& f, Duration wait);

    int32_t duration() const { return endsAt - startedAt; }

    bool operator==(const WaitState&) const = default;
    std::string ToString() const;
};
using WaitStateOption = FlatOption<WaitState>;

struct WeaponHeat {
    /// Negative while the weapon is overheated.
    FP signedHeat;

    DETRIX_HASHED_FIELDS(337, signedHeat)

    bool isOverheated() const { return signedHeat < 0; }
    FP heat() const { return FPMath::abs(signedHeat); }

    void addHeat(FP heatAdded, FP overheatAt);
    /// An overheated weapon recovers only once it is quite cold.
    void reduceHeat(FP heatReduced);
};

struct RangedWeaponState {
    AssetRefRangedWeaponData weapon;
    uint16_t ammoInClip = 0;
    Padding<2> padding;
    WeaponHeat heat;

    DETRIX_HASHED_FIELDS(347, weapon, ammoInClip, heat)

    bool hasAmmoForShot() const;
};

/// The countdown of a character that lingers on a weapon.
struct PickingUpWeapon {
    /// Zero while no pick-up is planned.
    int32_t pickUpStartFrame = 0;
    int32_t lastTouchFrame = 0;
    EntityRefItem item;

    DETRIX_HASHED_FIELDS(349, pickUpStartFrame, lastTouchFrame, item)

    void setToNotPickingUp() { *this = {}; }
    /// Called in every step in which `character` overlaps `touched`. Moving on or touching another item starts over.
    void registerTouchingItem(const Frame& f, const Character& character, EntityRefItem touched);

    bool lastTouchThisFrame(const Frame& f) const;
    bool touchedSameItemLastFrame(const Frame& f, EntityRefItem touched) const;
    Option<int32_t> pickUpFrame(const Frame& f) const;
    bool shouldPickUp(const Frame& f) const;
};

struct Inventory {
    RangedWeaponState ranged;
    PickingUpWeapon pickingUpWeapon;

    DETRIX_HASHED_FIELDS(353, ranged, pickingUpWeapon)

    std::string ToString() const;
};

/// How far a chain attack has come.
struct ChainData {
    int32_t chainsBounced = 0;
    EntityRef lastChainHitEntityRef;

    DETRIX_HASHED_FIELDS(101, chainsBounced, lastChainHitEntityRef)

    static constexpr ChainData zero() { return {}; }
};

} // namespace detrix
