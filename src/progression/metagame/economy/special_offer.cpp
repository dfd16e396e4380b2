/*
 * Reads special offers from config and finds the assets they refer to. The parsers nest: an offer
 * contains a variant, which may contain a character and a starting weapon besides its amounts.
 * Parsing keeps only ids, and the asset methods look them up in the database later, when called.
 */
#include "progression/metagame/economy/special_offer.h"

#include "progression/data/assets/character_data_asset.h"
#include "progression/data/assets/weapon_data_asset.h"
#include "progression/metagame/parsing.h"
#include "records/matched/parsers.h"

namespace game {

namespace Parsers = qel::replays::Parsers;

const ConfigParser<SpecialOfferCharacter>& SpecialOfferCharacter::parser() {
    return objectParser([](const Config& c) {
        // The skin parts form a set, so a part listed twice counts once and the order of the list
        // is lost.
        return SpecialOfferCharacter{c.get("id", Parsers::upgradableGuid()), c.get("skinParts", Parsers::qGuidHS())};
    });
}

// Looked up anew on each call, so an id unknown to the database shows up here and not while the
// config is parsed.
Handle<CharacterDataAsset> SpecialOfferCharacter::asset() const {
    return KestrumDB2::FindAssetOrThrow<CharacterDataAsset>(id.asString());
}

const ConfigParser<SpecialOfferStartingWeapon>& SpecialOfferStartingWeapon::parser() {
    return objectParser(
        [](const Config& c) { return SpecialOfferStartingWeapon{c.get("id", Parsers::upgradableGuid())}; });
}

Handle<RangedWeaponDataAsset> SpecialOfferStartingWeapon::asset() const {
    return KestrumDB2::FindAssetOrThrow<RangedWeaponDataAsset>(id.asString());
}

const ConfigParser<SpecialOfferVariant>& SpecialOfferVariant::parser() {
    return objectParser([](const Config& c) {
        // Character and weapon are independent options: an offer can hold both, one or neither.
        // The three amounts are plain numbers, with 0 for none.
        return SpecialOfferVariant{c.get("character", Config::opt(SpecialOfferCharacter::parser())),
                                   c.get("startingWeapon", Config::opt(SpecialOfferStartingWeapon::parser())),
                                   c.getUInt("doubler"), c.getUInt("softCurrency"), c.getUInt("hardCurrency")};
    });
}

const ConfigParser<SpecialOffer>& SpecialOffer::parser() {
    return objectParser([](const Config& c) {
        return SpecialOffer{c.getInt("id"), c.getString("name"), c.get("variant", SpecialOfferVariant::parser()),
                            c.get("expiresAt", UnixTime::parser()), c.getInt("previousPriceMultiplier")};
    });
}

// For places in the config where there may be no special offer at all.
const ConfigParser<Option<SpecialOffer>>& SpecialOffer::optParser() {
    static const auto& optional = immortal(Config::opt(parser()));
    return optional;
}

} // namespace game
