#pragma once

#include "core/collections/immutable_set.h"
#include "core/time/unix_time.h"
#include "progression/data/database/wrappers.h"
#include "sim/data/match/match_values.h"

namespace game {

struct SpecialOfferCharacter {
    UpgradableGuid id;
    ImmutableHashSet<QGuid> skinParts;
    QEL_RECORD(SpecialOfferCharacter, id, skinParts)

    static const ConfigParser<SpecialOfferCharacter>& parser();
    /// Throws when the database has none.
    Handle<CharacterDataAsset> asset() const;
};

struct SpecialOfferStartingWeapon {
    UpgradableGuid id;
    QEL_RECORD(SpecialOfferStartingWeapon, id)

    static const ConfigParser<SpecialOfferStartingWeapon>& parser();
    /// Throws when the database has none.
    Handle<RangedWeaponDataAsset> asset() const;
};

/// What a special offer holds.
struct SpecialOfferVariant {
    Option<SpecialOfferCharacter> character;
    Option<SpecialOfferStartingWeapon> startingWeapon;
    std::uint32_t doubler = 0, softCurrency = 0, hardCurrency = 0;
    QEL_RECORD(SpecialOfferVariant, character, startingWeapon, doubler, softCurrency, hardCurrency)

    static const ConfigParser<SpecialOfferVariant>& parser();
};

struct SpecialOffer {
    std::int32_t id = 0;
    std::string name;
    SpecialOfferVariant variant;
    UnixTime expiresAt;
    /// The price times this is shown as the former price.
    std::int32_t previousPriceMultiplier = 0;
    QEL_RECORD(SpecialOffer, id, name, variant, expiresAt, previousPriceMultiplier)

    static const ConfigParser<SpecialOffer>& parser();
    static const ConfigParser<Option<SpecialOffer>>& optParser();
};

} // namespace game
