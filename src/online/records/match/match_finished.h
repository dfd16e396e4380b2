#pragma once

#include <memory>

#include "online/records/state/chest_keys.h"
#include "progression/data/map_guid.h"
#include "progression/metagame/economy/counters.h"
#include "progression/metagame/win_status.h"
#include "records/quests/daily_quests.h"
#include "sim/data/match/match_results.h"

// What the client reports when a match has ended, and the game server's answer.

namespace online::MatchFinished {

using game::MatchFinished::WinStatus;
namespace WinStatus_ = game::MatchFinished::WinStatus_;

/// The body of "match-finished".
struct Request {
    MatchResults results;
    /// Counted during the match; never null.
    std::shared_ptr<const qel::replays::daily_quests::DailyQuestsProgress> questProgress;
    MapGuid map;
    /// The Base64 text of the match's local replay recording.
    std::string inputs;

    /// {"results", "questProgress", "map", "inputs"}.
    JsonObject toJsonObj() const;

    bool operator==(const Request& other) const;
    std::int32_t GetHashCode() const;
    std::string ToString() const;
};

struct MMRChange {
    MMR previous;
    MMR current;
    QEL_RECORD(MMRChange, previous, current)

    static const ConfigParser<MMRChange>& parser();
    /// JSON null gives none.
    static const ConfigParser<Option<MMRChange>>& optParser();
};

struct Response {
    std::uint32_t characterXP = 0;
    std::uint32_t researchTokensAdded = 0;
    /// A doubler doubled the match's experience.
    bool isDouble = false;
    /// For the team points of a won or drawn match.
    float teamPointsMultiplier = 1;
    WinStatus winStatus{};
    qel::replays::daily_quests::DailyQuests dailyQuests;
    Option<MMRChange> maybeMmrChange;
    DBChestKeys chestKeys;
    CampaignStage unlockedCampaignStage;
    QEL_RECORD(Response, characterXP, researchTokensAdded, isDouble, teamPointsMultiplier, winStatus, dailyQuests,
               maybeMmrChange, chestKeys, unlockedCampaignStage)

    /// Its keys are "double" for `isDouble` and "mmrChange" for `maybeMmrChange`; every key is required.
    static const ConfigParser<Response>& parser();
};

} // namespace online::MatchFinished
