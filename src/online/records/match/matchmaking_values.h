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

/// The relay regions with their measured pings; at least one, each region once.
struct Regions {
    NonEmpty<ImmutableArray<RegionAndPing>> regions;

    /// Element by element, in order: two measurements alike are equal, though their lists are two.
    bool operator==(const Regions& other) const;
    std::int32_t GetHashCode() const;
    template <class Visitor_>
    constexpr decltype(auto) applyFields(Visitor_&& visitor) const {
        return visitor(regions);
    }
    std::string ToString() const { return ::qel::lib::detail::recordText<Regions>(*this, "Regions", "regions"); }

    /// From each region's text to its ping in milliseconds, in list order. Throws `ArgumentException` for a region
    /// that is listed twice.
    JsonObject dataJsonObj() const;
    /// The same object read back: region texts in any case, integer pings, in the object's order; never empty.
    static const ConfigParser<Regions>& parser();
    /// The same, and null for none.
    static const ConfigParser<Option<Regions>>& optParser();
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
