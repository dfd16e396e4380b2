#pragma once

#include <array>

#include "core/time/unix_time.h"
#include "online/records/config/chests_config.h"

// The player's chest keys as the server stores them, and the chest slots of the player's state.

namespace online {

struct DBChestKeys {
    /// As stored at `lastChange`; the pool grows by itself from then on.
    ChestKeys poolKeys;
    ChestKeys spinKeys;
    /// Its key is "lastChestKeysChange".
    UnixTime lastChange;
    QEL_RECORD(DBChestKeys, poolKeys, spinKeys, lastChange)

    static const ConfigParser<DBChestKeys>& parser();

    DBChestKeys copy(Option<ChestKeys> newSpinKeys = None) const;
    /// Clamped to what 32 unsigned bits hold: a negative amount takes keys away, never below 0.
    DBChestKeys withSpinKeysAdded(std::int32_t amount) const;
    /// The pool at `now`: the stored count plus what the rate gave since, rounded half to even, at most the cap.
    ChestKeys currentPoolKeys(MaxChestKeys maxChestKeys, PassiveIncomeChestKeysPerSecond rate,
                              UnixTime now = UnixTime::now()) const;
};

/// What one chest slot holds and costs.
struct Chest {
    std::string lootbox;
    std::string humanReadableProbabilities;
    ChestKeys priceKeys;
    std::uint32_t priceHardCurrency = 0;
    QEL_RECORD(Chest, lootbox, humanReadableProbabilities, priceKeys, priceHardCurrency)

    static const ConfigParser<Chest>& parser();
};

/// The place of a chest slot, from 0.
struct ChestIdx {
    std::int32_t idx = 0;
    QEL_RECORD(ChestIdx, idx)
};

struct Chests {
    static constexpr int CHEST_COUNT = 5;
    static constexpr std::array<ChestIdx, CHEST_COUNT> all{{{0}, {1}, {2}, {3}, {4}}};

    Chest _1, _2, _3, _4, _5;
    QEL_RECORD(Chests, _1, _2, _3, _4, _5)

    /// Reads the keys "1" to "5".
    static const ConfigParser<Chests>& parser();

    /// Throws `ArgumentOutOfRangeException` outside 0 to 4.
    const Chest& byIdx(ChestIdx idx) const;
};

} // namespace online
