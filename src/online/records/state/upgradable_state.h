#pragma once

#include "online/base.h"
#include "progression/data/assets/character_data_asset.h"
#include "progression/data/assets/weapon_data_asset.h"
#include "progression/metagame/economy/level_formula.h"
#include "progression/metagame/upgradable_type.h"

// The records of the player's state that stand for one character or weapon, and for one unlocked technology.

namespace online {

/// Whether an item may be used: a plain flag (true when locked), or locked until a player level.
struct LockedState {
    Either<bool, Level> data;
    QEL_RECORD(LockedState, data)

    bool isLocked() const { return data.isLeft() ? data.unsafeGetLeft() : true; }
    Option<Level> levelRequirement() const { return data.rightValue(); }
};

/// The experience of a character, a weapon or a starting weapon, and whether the player owns it.
struct UpgradableState {
    UpgradableGuid guid;
    XP xp;
    bool unlocked = false;
    QEL_RECORD(UpgradableState, guid, xp, unlocked)

    /// What the state holds for an item that it has not seen: no experience, locked.
    static UpgradableState fresh(const UpgradableGuid& guid) { return {guid, {}, false}; }
    static const ConfigParser<UpgradableState>& parser();
    static const ConfigParser<std::vector<UpgradableState>>& listParser();

    UpgradableState unlock() const { return {guid, xp, true}; }
    /// Wraps, as experience does.
    UpgradableState addXP(XP addXp) const { return {guid, xp + addXp, unlocked}; }
    /// For the weapon `w`: locked until its unlock level while the player is below it, else locked unless owned.
    LockedState lockedState(Level playerLevel, const RangedWeaponDataAsset& w) const;
};

/// One unlocked technology as the server writes it.
struct TechnologyState {
    QGuid id;
    bool active = false;
    QEL_RECORD(TechnologyState, id, active)

    static const ConfigParser<TechnologyState>& parser();
    static const ConfigParser<std::vector<TechnologyState>>& listParser();
};

/// The owner of a skill tree: a character or a ranged weapon.
struct TechnologyFor {
    Either<Handle<CharacterDataAsset>, Handle<RangedWeaponDataAsset>> either;
    QEL_RECORD(TechnologyFor, either)

    bool isCharacter() const { return either.isLeft(); }
    UpgradableGuid upgradableGuid() const;
    const AssetBase& asset() const;
    const LevelFormula& levelFormula() const;
    const data::Technologies& technologies() const;
    const std::string& displayName() const;
    operator UpgradableGuid() const { return upgradableGuid(); }

private:
    const IWithDisplayNameAndTechs& owner() const;
};

} // namespace online
