/*
 * Parses the records for characters, weapons and technologies, decides whether a weapon is locked,
 * and gives one view of a skill tree's owner whichever asset type it is. The list parsers wrap the
 * single-record ones, and the accessors at the end go through `owner()` where the shared base
 * offers the field.
 */
#include "online/records/state/upgradable_state.h"

#include "core/json/collection_parsers.h"
#include "progression/metagame/parsing.h"
#include "records/matched/parsers.h"

namespace online {

const ConfigParser<UpgradableState>& UpgradableState::parser() {
    return objectParser([](const Config& c) {
        auto guid = c.get("guid", qel::replays::Parsers::upgradableGuid());
        const XP xp{c.getUInt("xp")};
        return UpgradableState{std::move(guid), xp, c.getBool("unlocked")};
    });
}

const ConfigParser<std::vector<UpgradableState>>& UpgradableState::listParser() {
    // Built on the first call and kept for good, so the returned reference stays valid.
    static const auto& list = immortal(Config::listParser(parser()));
    return list;
}

// The level is tested before ownership. With an unlock level of 5, a player at 3 gets Right(5)
// even for an owned weapon; at 5 the result is Left(false) if owned and Left(true) if not.
LockedState UpgradableState::lockedState(Level playerLevel, const RangedWeaponDataAsset& w) const {
    const std::int32_t player = playerLevel;
    const std::int32_t needed = w.unlockLevel;
    if (player < needed) return {Either<bool, Level>::Right(w.unlockLevel)};
    return {Either<bool, Level>::Left(!unlocked)};
}

const ConfigParser<TechnologyState>& TechnologyState::parser() {
    return objectParser([](const Config& c) {
        const auto id = c.get("id", qel::replays::Parsers::qGuid());
        return TechnologyState{id, c.getBool("active")};
    });
}

const ConfigParser<std::vector<TechnologyState>>& TechnologyState::listParser() {
    static const auto& list = immortal(Config::listParser(parser()));
    return list;
}

// Left is the character, right the weapon. Both convert to the same base, so callers need not
// branch; the reference points into the asset that the handle refers to.
const IWithDisplayNameAndTechs& TechnologyFor::owner() const {
    if (either.isLeft()) return *either.unsafeGetLeft();
    return *either.unsafeGetRight();
}

UpgradableGuid TechnologyFor::upgradableGuid() const {
    return either.isLeft() ? either.unsafeGetLeft()->guid : either.unsafeGetRight()->guid;
}

const AssetBase& TechnologyFor::asset() const {
    if (either.isLeft()) return *either.unsafeGetLeft();
    return *either.unsafeGetRight();
}

const LevelFormula& TechnologyFor::levelFormula() const { return owner().levelFormula; }

const data::Technologies& TechnologyFor::technologies() const { return owner().technologies; }

const std::string& TechnologyFor::displayName() const { return owner().displayName; }

} // namespace online
