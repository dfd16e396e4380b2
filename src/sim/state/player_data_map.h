#pragma once

#include "platform/lockstep/session/player_ref.h"
#include "platform/lockstep/stream/bytes.h"
#include "sim/data/match/runtime_player.h"
#include "sim/state/fields/field_list.h"

namespace detrix {

struct RuntimePlayerData {
    /// The sender's number in the room.
    int32_t ActorId = 0;
    /// As received.
    Bytes Data;
    RuntimePlayer Player;
};

/// The join data by player slot. Frames share one until new data arrives, which makes a new map.
struct PlayerDataMap {
    FixedArray<Option<RuntimePlayerData>, maxPlayers> bySlot;

    /// Null where nothing has arrived, and for a slot that does not exist.
    const RuntimePlayerData* find(int32_t player) const {
        return player >= 0 && player < maxPlayers && bySlot[player] ? &bySlot[player].get() : nullptr;
    }
};

} // namespace detrix
