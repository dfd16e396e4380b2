/*
 * Builds the JSON bodies of the economy requests and the parsers for their replies. A request
 * writes itself with toJsonObj, and its reply is read key by key inside an objectParser lambda.
 * The requests share no state. The key texts are the contract with the server, so one renamed on
 * this side alone no longer matches.
 */
#include "online/records/economy/economy_requests.h"

#include "progression/metagame/parsing.h"
#include "records/matched/parsers.h"

namespace online {

JsonObject PurchaseLootBoxForHardCurrency::Request::toJsonObj() const {
    JsonObject object;
    object.set("id", id);
    object.set("amount", amount);
    return object;
}

const ConfigParser<PurchaseLootBoxForHardCurrency::Response>& PurchaseLootBoxForHardCurrency::Response::parser() {
    return objectParser([](const Config& c) { return Response{c.get("rewards", Rewards::parser())}; });
}

const ConfigParser<RefreshDailyQuests::Response>& RefreshDailyQuests::Response::parser() {
    return objectParser([](const Config& c) {
        // Named locals and the braced list, which C++ evaluates left to right, fix the reading
        // order: refreshAt, quests, maybeMsg.
        const auto refreshAt = c.get("refreshAt", UnixTime::parser());
        auto quests = c.get("quests", qel::replays::daily_quests::DailyQuests::parser());
        return Response{refreshAt, std::move(quests), c.get("maybeMsg", InboxMessage::optParser())};
    });
}

const ConfigParser<SpinWheelOfFortune::Response>& SpinWheelOfFortune::Response::parser() {
    return objectParser([](const Config& c) {
        const auto index = c.get("index", Same8<>::Index_::parser());
        return Response{index, c.getBool("doublingAllowed")};
    });
}

JsonObject UnlockRandomTechnology::Request::toJsonObj() const {
    JsonObject object;
    object.set("upgradable", upgradable.asString());
    return object;
}

const ConfigParser<UnlockRandomTechnology::Response>& UnlockRandomTechnology::Response::parser() {
    // The request names just the upgradable; which technology was opened is learnt from this id.
    return objectParser([](const Config& c) { return Response{c.get("id", qel::replays::Parsers::qGuid())}; });
}

JsonObject UseShopOffer::Request::toJsonObj() const {
    JsonObject object;
    object.set("index", index);
    // Written for every offer, not just for a character.
    object.set("startingWeapon", startingWeapon.guid);
    return object;
}

const ConfigParser<UseShopOffer::Response>& UseShopOffer::Response::parser() {
    // Has the type that ConcreteShopOffers::replaceOffer takes to refill the slot.
    return objectParser([](const Config& c) { return Response{c.get("newOffer", ConcreteShopOffer::optParser())}; });
}

const ConfigParser<GetChestKeysForAdWatched::Response>& GetChestKeysForAdWatched::Response::parser() {
    return objectParser([](const Config& c) { return Response{c.get("keys", DBChestKeys::parser())}; });
}

} // namespace online
