#pragma once

#include "core/collections/immutable_list.h"
#include "core/collections/non_empty.h"
#include "core/data/forward.h"
#include "core/json/json_node.h"
#include "game/networking/corvex/region_pings.h"
#include "online/base.h"
#include "platform/lockstep/stream/bytes.h"

// What a matchmaking request carries besides the modes: the measured relay regions and the player's settings.

namespace online {

/// The relay regions with their measured pings; at least one.
struct Regions {
    NonEmpty<ImmutableArray<RegionAndPing>> regions;
    QEL_RECORD(Regions, regions)

    /// From each region's text to its ping in milliseconds.
    JsonObject dataJsonObj() const;
};

struct MatchmakingSettings {
    bool rankedMode = false;
    QEL_RECORD(MatchmakingSettings, rankedMode)

    static MatchmakingSettings default_() { return {}; }
    /// The ranked flag as one byte.
    static const ISerializedRW<MatchmakingSettings>& rw();

    /// {"pvpMode": the ranked flag}.
    JsonObject dataJsonObj() const;
    static const ConfigParser<MatchmakingSettings>& parser();
    /// The flag replaced when one is given.
    MatchmakingSettings copy(Option<bool> ranked = None) const {
        return MatchmakingSettings{ranked.isSome() ? ranked.get() : rankedMode};
    }
};

} // namespace online
