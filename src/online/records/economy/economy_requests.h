#pragma once

#include "core/json/json_node.h"
#include "core/time/unix_time.h"
#include "online/records/inbox_messages.h"
#include "online/records/state/chest_keys.h"
#include "progression/metagame/economy/rewards.h"
#include "progression/metagame/economy/same8.h"
#include "progression/metagame/economy/shop_offers.h"
#include "records/quests/daily_quests.h"

// The economy's direct requests, whose replies the menus need before they can show the result.

namespace online {

namespace PurchaseLootBoxForHardCurrency {

struct Request {
    std::string id;
    std::uint32_t amount = 0;
    QEL_RECORD(Request, id, amount)

    /// {"id", "amount"}.
    JsonObject toJsonObj() const;
};

struct Response {
    Rewards rewards;
    QEL_RECORD(Response, rewards)

    static const ConfigParser<Response>& parser();
};

} // namespace PurchaseLootBoxForHardCurrency

namespace RefreshDailyQuests {

struct Response {
    UnixTime refreshAt;
    qel::replays::daily_quests::DailyQuests quests;
    /// Read from "maybeMsg".
    Option<InboxMessage> maybeInboxMessage;
    QEL_RECORD(Response, refreshAt, quests, maybeInboxMessage)

    static const ConfigParser<Response>& parser();
};

} // namespace RefreshDailyQuests

namespace SpinWheelOfFortune {

struct Response {
    /// The slot won, 0 to 7.
    Same8<>::Index index{};
    bool doublingAllowed = false;
    QEL_RECORD(Response, index, doublingAllowed)

    static const ConfigParser<Response>& parser();
};

} // namespace SpinWheelOfFortune

namespace UnlockRandomTechnology {

struct Request {
    /// The character or weapon whose technology is unlocked.
    UpgradableGuid upgradable;
    QEL_RECORD(Request, upgradable)

    /// {"upgradable": its GUID text}.
    JsonObject toJsonObj() const;
};

struct Response {
    /// Read from "id".
    QGuid technologyId;
    QEL_RECORD(Response, technologyId)

    static const ConfigParser<Response>& parser();
};

} // namespace UnlockRandomTechnology

namespace UseShopOffer {

struct Request {
    /// The slot of the offer taken.
    std::uint32_t index = 0;
    /// Goes with an offered character.
    RangedWeaponDataLink startingWeapon;
    QEL_RECORD(Request, index, startingWeapon)

    /// {"index", "startingWeapon": the weapon's GUID text}.
    JsonObject toJsonObj() const;
};

struct Response {
    /// What now fills the slot; none leaves it empty.
    Option<ConcreteShopOffer> newOffer;
    QEL_RECORD(Response, newOffer)

    static const ConfigParser<Response>& parser();
};

} // namespace UseShopOffer

namespace GetChestKeysForAdWatched {

struct Response {
    /// The stored keys after the grant.
    DBChestKeys keys;
    QEL_RECORD(Response, keys)

    static const ConfigParser<Response>& parser();
};

} // namespace GetChestKeysForAdWatched
} // namespace online
