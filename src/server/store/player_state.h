#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "core/json/json_node.h"
#include "server/base.h"
#include "server/content/game_content.h"

namespace server {

/// Stored chest keys: the pool as it was at `lastChange` and the spin keys.
struct ChestKeys {
    std::uint32_t poolKeys = 0;
    std::uint32_t spinKeys = 0;
    /// Seconds since the epoch.
    std::uint32_t lastChange = 0;

    JsonNode toJson() const;
    /// The pool now: it grows by `perSecond` from `lastChange` up to `cap`.
    std::uint32_t poolAt(std::int64_t now, std::uint32_t cap, double perSecond) const;
};

struct DailyQuest {
    Option<std::uint32_t> progress;
    std::uint32_t needed = 0;
    JsonNode type;

    JsonNode toJson() const;
};

struct UpgradableState {
    std::uint32_t xp = 0;
    bool unlocked = false;
};

struct InboxMessage {
    /// The 8-4-4-4-12 text.
    std::string id;
    std::uint32_t createdOn = 0;
    std::uint32_t reward = 0;

    JsonNode toJson() const;
};

/// The last wheel spin, which the player may double once.
struct WheelSpin {
    std::uint32_t index = 0;
    bool doublingAllowed = false;
    bool doubled = false;
};

/// Everything the server keeps of one player, as one stored document. The login reply shows part of it.
struct PlayerState {
    Option<std::string> nickname;
    std::int32_t softCurrency = 0;
    std::int32_t hardCurrency = 0;
    std::int32_t skinTokens = 0;
    std::int32_t researchTokens = 0;
    std::int32_t availableAdSpins = 0;
    std::int32_t doublers = 0;
    ChestKeys chestKeys;
    std::string character;
    std::uint32_t nextOffersRefresh = 0;
    std::uint32_t dailyQuestRefresh = 0;
    /// Easy, medium, hard.
    std::array<DailyQuest, 3> dailyQuests;
    std::int32_t tutorialsPassed = 0;
    std::vector<std::int16_t> claimedRewards;
    std::uint32_t expandedStorageLevel = 0;
    std::uint32_t campaignStage = 0;
    std::int32_t mmr = 0;
    std::uint32_t vipLevel = 0;
    bool googleConnected = false;
    /// Seconds since the epoch when the account was made.
    std::uint32_t createdOn = 0;

    /// In the order first met.
    std::vector<std::pair<std::string, UpgradableState>> upgradables;
    /// Technology id to whether it is active, in the order unlocked.
    std::vector<std::pair<std::string, bool>> technologies;
    std::map<std::string, std::string> selectedStartingWeapons;
    struct SkinParts {
        /// Worn parts with their item type ("hat", ...).
        std::vector<std::pair<std::string, std::string>> active;
        std::vector<std::string> all;
    };
    std::map<std::string, SkinParts> skinParts;
    std::vector<InboxMessage> inbox;
    /// The shop's slots; null for an empty one.
    std::vector<JsonNode> shopOffers;
    Option<WheelSpin> lastSpin;
    /// The calendar day (days since the epoch) of the last rewarded video that gave keys, and how many did that day.
    std::uint32_t adWatchDay = 0;
    std::uint32_t adWatchesThatDay = 0;
    std::vector<std::string> claimedPromoCodes;
    /// Match reports credited by an older version, which kept its last ones here, by the id that the client made for
    /// each, with the reply each got. They still count; the account's next credited report moves them to the
    /// accounts' table of credited reports, which keeps every one. Oldest first.
    std::vector<std::pair<std::string, JsonNode>> creditedMatchReports;

    UpgradableState& upgradable(const std::string& guid);
    const UpgradableState* findUpgradable(const std::string& guid) const;
    void setTechnology(const std::string& id, bool active);
    void deactivateTechnology(const std::string& id);
    bool hasTechnology(const std::string& id) const;
    void claimReward(const Rewards& rewards);

    /// The object under "state" of the login reply.
    JsonNode loginStateJson() const;
    /// The inbox as the login reply lists it, newest first.
    JsonNode inboxJson() const;
    /// The whole document, for the database.
    std::string store() const;
    /// Reads a stored document. A key that an older version did not write takes its value in a new `PlayerState`;
    /// a key of the wrong type throws `FieldException`.
    static PlayerState restore(std::string_view stored);
};

/// A balance plus an amount, saturated to the signed 32-bit range.
std::int32_t addSaturated(std::int32_t balance, std::int64_t amount);
/// The short form of an id: Base64 of its 16 bytes without the trailing "==".
std::string shortId(std::string_view id);

} // namespace server
