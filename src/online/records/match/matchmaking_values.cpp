/*
 * Carries the measured regions and the ranked flag to and from their JSON forms, and the flag to
 * and from a byte. Regions go out as one object keyed by region text and come back through a
 * dictionary that is then copied into a list. Both ways hold to one entry per region, and the
 * reader also holds to at least one.
 */
#include "online/records/match/matchmaking_values.h"

#include "core/binary/serialized_rw.h"
#include "core/json/collection_parsers.h"
#include "core/json/config.h"
#include "online/wire/parsers_u.h"
#include "online/wire/strs.h"
#include "progression/metagame/parsing.h"

namespace online {

bool Regions::operator==(const Regions& other) const {
    return std::ranges::equal(regions.a().items(), other.regions.a().items());
}

std::int32_t Regions::GetHashCode() const {
    // Folds the regions in list order, as the comparison walks them, so equal lists give equal
    // hashes; an empty walk would leave 0.
    std::int32_t hash = 0;
    for (const auto& region : regions.a()) hash = combineHash(hash, hashOf(region));
    return hash;
}

JsonObject Regions::dataJsonObj() const {
    JsonObject object;
    for (const auto& region : regions.a()) {
        const std::string code = Strs::cloudRegionCode().asString(region.code);
        // Looked up before it is set, as an object key can stand for only one ping: a region
        // listed with 30 and again with 45 throws at the second entry.
        if (object.find(code)) fail<ArgumentException>(format("The region {0} is listed twice.", code), "regions");
        object.set(code, region.pingMs);
    }
    return object;
}

const ConfigParser<Regions>& Regions::parser() {
    using Pings = Dictionary<corvex::CloudRegionCode, std::int32_t>;
    // A region named twice, in whatever case, is refused by the dictionary's reader.
    static const auto& parser = immortal(
        Config::dictParser(ParsersU::cloudRegionCode(), Config::intParser())
            .flatMap([](const Pings& pings) -> Option<Regions> {
                std::vector<RegionAndPing> list;
                list.reserve(pings.size());
                for (const auto& entry : pings) list.push_back({entry.Key, entry.Value});
                // Empty input is turned away here, before the list is wrapped as non-empty below:
                // {} gives no regions, {"x": 30} with a known region x gives a list of one.
                if (list.empty()) return None;
                return some(Regions{NonEmpty<ImmutableArray<RegionAndPing>>::unsafeNew(toImmutableArray(list))});
            }));
    return parser;
}

const ConfigParser<Option<Regions>>& Regions::optParser() {
    static const auto& parser = immortal(Config::opt(Regions::parser()));
    return parser;
}

const ISerializedRW<MatchmakingSettings>& MatchmakingSettings::rw() {
    // The two functions are each other's inverse, so a flag written and read back is unchanged.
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
    // The key must stay the one that dataJsonObj writes.
    return objectParser([](const Config& c) { return MatchmakingSettings{c.getBool("pvpMode")}; });
}

} // namespace online
