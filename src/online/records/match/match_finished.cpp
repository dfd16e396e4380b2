/*
 * Turns the report of a finished match into the JSON body sent to the server, and reads the
 * server's answer back into a record. The two directions stay apart: the request is written,
 * compared, hashed and shown here, while the response and its rating change are only read.
 * Comparison, hash and text take the match results through their JSON form.
 */
#include "online/records/match/match_finished.h"

#include "progression/metagame/parsing.h"

namespace online::MatchFinished {

JsonObject Request::toJsonObj() const {
    JsonObject object;
    object.set("results", results.toJsonObj());
    // A null pointer becomes JSON null, so the key is present either way and the pointer is not
    // followed.
    object.set("questProgress", questProgress ? JsonNode(questProgress->toJsonObj()) : JsonNode());
    object.set("map", map.asString());
    object.set("inputs", inputs);
    return object;
}

namespace {

/// The results by their JSON form, which holds every field.
JsonNode resultsNode(const MatchResults& results) { return results.toJsonObj(); }

} // namespace

// The quest progress is compared as a pointer, so two requests are equal only when they share one
// progress object.
bool Request::operator==(const Request& other) const {
    return resultsNode(results) == resultsNode(other.results) && questProgress == other.questProgress &&
           map == other.map && inputs == other.inputs;
}

// Takes in the same four parts as the comparison above; a part added to one belongs in the other,
// or equal requests could hash apart.
std::int32_t Request::GetHashCode() const {
    std::int32_t hash = resultsNode(results).GetHashCode();
    for (const std::int32_t field : {hashOf(questProgress), hashOf(map), hashOf(inputs)}) {
        hash = combineHash(hash, field);
    }
    return hash;
}

std::string Request::ToString() const {
    return format("Request(results: {0}, questProgress: {1}, map: {2}, inputs: {3})", resultsNode(results),
                  questProgress ? JsonNode(questProgress->toJsonObj()).ToString() : "null", map, inputs);
}

const ConfigParser<MMRChange>& MMRChange::parser() {
    return objectParser([](const Config& c) {
        // {"previous": 1200, "current": 1215} gives a change from 1200 to 1215.
        const MMR previous{c.getInt("previous")};
        return MMRChange{previous, MMR{c.getInt("current")}};
    });
}

const ConfigParser<Option<MMRChange>>& MMRChange::optParser() {
    static const auto& optional = immortal(Config::opt(parser()));
    return optional;
}

const ConfigParser<Response>& Response::parser() {
    return objectParser([](const Config& c) {
        Response response;
        response.characterXP = c.getUInt("characterXP");
        response.researchTokensAdded = c.getUInt("researchTokensAdded");
        response.isDouble = c.getBool("double");
        response.teamPointsMultiplier = c.getFloat("teamPointsMultiplier");
        response.winStatus = c.get("winStatus", WinStatus_::parser());
        response.dailyQuests = c.get("dailyQuests", qel::replays::daily_quests::DailyQuests::parser());
        response.maybeMmrChange = c.get("mmrChange", MMRChange::optParser());
        response.chestKeys = c.get("chestKeys", DBChestKeys::parser());
        response.unlockedCampaignStage = c.get("unlockedCampaignStage", CampaignStage::parser());
        return response;
    });
}

} // namespace online::MatchFinished
