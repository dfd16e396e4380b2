#include "online/records/match/matchmaking_values.h"

#include "core/binary/serialized_rw.h"
#include "core/json/config.h"
#include "game/metagame/parsing.h"
#include "online/wire/strs.h"

namespace online {

JsonObject Regions::dataJsonObj() const {
    JsonObject object;
    for (const auto& region : regions.a()) {
        object.set(Strs::cloudRegionCode().asString(region.code), region.pingMs);
    }
    return object;
}

const ISerializedRW<MatchmakingSettings>& MatchmakingSettings::rw() {
    static const auto& rw =
        immortal(SerializedRW::boolean().mapNoFail([](bool ranked) { return MatchmakingSettings{ranked}; },
                                                   [](const MatchmakingSettings& s) { return s.rankedMode; }));
    return rw;
}

JsonObject MatchmakingSettings::dataJsonObj() const {
    JsonObject object;
    object.set("pvpMode", rankedMode);
    return object;
}

const ConfigParser<MatchmakingSettings>& MatchmakingSettings::parser() {
    return objectParser([](const Config& c) { return MatchmakingSettings{c.getBool("pvpMode")}; });
}

} // namespace online
