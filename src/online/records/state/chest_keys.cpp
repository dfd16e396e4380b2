/*
 * Reads the player's key counts and the five chest slots, and works out how many pool keys exist
 * at a given moment. The pool is stored as a count with a time and computed on demand, while spin
 * keys are a plain count. Changes to the keys give a new value and leave the old one as it was.
 */
#include "online/records/state/chest_keys.h"

#include "core/exts/number_exts.h"
#include "progression/metagame/parsing.h"
#include "sim/values/match_credit.h"

namespace online {

const ConfigParser<DBChestKeys>& DBChestKeys::parser() {
    return objectParser([](const Config& c) {
        const auto pool = c.get("poolKeys", ChestKeys::parser());
        const auto spin = c.get("spinKeys", ChestKeys::parser());
        return DBChestKeys{pool, spin, c.get("lastChestKeysChange", UnixTime::parser())};
    });
}

DBChestKeys DBChestKeys::copy(Option<ChestKeys> newSpinKeys) const {
    // The pool count and its time are carried over together, since the count only has meaning as
    // of that time.
    return {poolKeys, newSpinKeys ? newSpinKeys.get() : spinKeys, lastChange};
}

DBChestKeys DBChestKeys::withSpinKeysAdded(std::int32_t amount) const {
    // lastChange stays put: moving it without recomputing the pool would lose the keys earned
    // since then.
    return copy(some(ChestKeys{Extensions::UIntExts::addClamped(spinKeys.keys, amount)}));
}

ChestKeys DBChestKeys::currentPoolKeys(MaxChestKeys maxChestKeys, PassiveIncomeChestKeysPerSecond rate,
                                       UnixTime now) const {
    // A clock earlier than lastChange gives a negative elapsed time, which is passed on as it is.
    // With lastChange at 1000 and now at 1060, the rate applies to 60 seconds.
    const std::int64_t elapsed = wrappingSub(now.secondsSinceEpoch, lastChange.secondsSinceEpoch);
    return {detrix::credit::poolKeysAt(poolKeys.keys, elapsed, rate.v, maxChestKeys.v)};
}

const ConfigParser<Chest>& Chest::parser() {
    return objectParser([](const Config& c) {
        Chest chest;
        chest.lootbox = c.getString("lootbox");
        chest.priceKeys = c.get("priceKeys", ChestKeys::parser());
        chest.priceHardCurrency = c.getUInt("priceHardCurrency");
        chest.humanReadableProbabilities = c.getString("humanReadableProbabilities");
        return chest;
    });
}

const ConfigParser<Chests>& Chests::parser() {
    return objectParser([](const Config& c) {
        Chests chests;
        chests._1 = c.get("1", Chest::parser());
        chests._2 = c.get("2", Chest::parser());
        chests._3 = c.get("3", Chest::parser());
        chests._4 = c.get("4", Chest::parser());
        chests._5 = c.get("5", Chest::parser());
        return chests;
    });
}

const Chest& Chests::byIdx(ChestIdx idx) const {
    // Places count from 0 but the JSON keys from 1, so place 0 is the chest read from "1".
    switch (idx.idx) {
        case 0: return _1;
        case 1: return _2;
        case 2: return _3;
        case 3: return _4;
        case 4: return _5;
        default: throw ArgumentOutOfRangeException("unknown value", "idx", toText(idx.idx));
    }
}

} // namespace online
