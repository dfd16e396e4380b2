#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/json/json_node.h"
#include "server/base.h"
#include "server/content/technologies.h"
#include "server/content/yaml_json.h"

namespace server {

/// Five currency amounts granted together, as the replies carry them.
struct Rewards {
    std::uint32_t softCurrency = 0;
    std::uint32_t hardCurrency = 0;
    std::uint32_t skinTokens = 0;
    std::uint32_t doublers = 0;
    std::uint32_t researchTokens = 0;

    static Rewards read(const JsonNode& node, std::string_view path);
    JsonNode toJson() const;
    bool isEmpty() const { return softCurrency + hardCurrency + skinTokens + doublers + researchTokens == 0; }
};

/// The XP each level costs: the table first, then a growing step.
struct LevelFormula {
    std::vector<std::uint32_t> hardcodedLevelXPs;
    std::uint32_t xpForLevel = 100;

    /// The level, counted from 0, that `xp` reaches.
    std::uint32_t levelOf(std::uint32_t xp) const;
};

/// The research tokens of a character level-up: the level reached, counted from 1, times the multiplier (in the
/// client's single precision), rounded down, plus the addition.
struct LevelUpResearchTokens {
    float multiplier = 0;
    std::uint32_t addition = 0;

    std::uint32_t forLevel(std::uint32_t levelReached) const;
    /// The tokens of every level that a character of this formula reaches from `fromXp` to `toXp`.
    std::uint64_t forXp(const LevelFormula& formula, std::uint32_t fromXp, std::uint32_t toXp) const;
};

/// A character or a weapon of the authored assets.
struct Upgradable {
    enum class Kind { Character, Weapon, StartingWeapon };

    Kind kind = Kind::Weapon;
    /// The asset's name, such as `characters/rook`.
    std::string name;
    std::string guid;
    std::uint32_t unlockCost = 0;
    LevelFormula levelFormula;
    /// The ids of the skill tree's slots, three a row, row by row.
    std::vector<std::string> technologySlots;
    /// The same slots with what each technology changes.
    std::vector<TechnologyRow> technologyRows;
    /// A character's skin parts that every player owns: the default part of each item type, as ids.
    std::vector<std::string> defaultSkinParts;
};

/// One reward of the wheel of fortune.
struct WheelReward {
    std::string type;
    std::uint32_t amount = 0;
    std::uint32_t weight = 1;

    Rewards toRewards() const;
};

/// The chest-key economy, as the "chests" object of the configuration states it.
struct ChestRules {
    std::uint32_t passiveIncomePeriodMs = 0;
    std::array<std::uint32_t, 3> passiveIncomeRate{};
    std::uint32_t keysToSpin = 0;
    std::array<std::uint32_t, 3> maxChestKeys{};
    /// Amount and hard-currency price of each storage extension, in order.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> storageExtensions;
    std::array<WheelReward, 8> wheel;
    /// How often a day a watched rewarded video gives keys, counted by the server's calendar day.
    std::uint32_t adWatchesPerDay = 0;

    std::uint32_t maxKeys(std::uint32_t vipLevel, std::uint32_t expandedStorageLevel) const;
    double incomePerSecond(std::uint32_t vipLevel) const;
};

struct LootBox {
    std::uint32_t hardCurrency = 0;
    Rewards rewards;
};

struct LevelReward {
    std::uint32_t level = 0;
    /// The reward object as the configuration carries it.
    JsonNode reward;
};

struct CampaignBot {
    std::string name;
    std::string character;
    std::string weapon;
    std::uint32_t difficulty = 0;
    std::int32_t mmr = 0;
};

struct CampaignStage {
    std::string map;
    std::string mode;
    std::vector<std::string> allies;
    std::vector<std::string> enemies;
};

/// The campaign bot kinds of a mode tutorial's two teams, besides the player.
struct TutorialBots {
    std::vector<std::string> playerBots;
    std::vector<std::string> enemyBots;
};

struct QuestTemplate {
    std::uint32_t needed = 0;
    /// A number, or [number, parameter].
    JsonNode type;
};

/// What one match can give at most. Gains grow with the minutes that the player was in the match.
struct MatchLimits {
    /// The longest time limit of a mode, in seconds, and what overtime, the start and the end add to it.
    std::uint32_t longestModeSeconds = 0;
    std::uint32_t marginSeconds = 0;
    std::uint32_t playersPerTeam = 0;
    std::uint32_t teamPointsPerMinute = 0;
    std::uint32_t weaponXpPerMinute = 0;
    /// Damage dealt, or the payload moved, for a quest.
    std::uint32_t amountPerMinute = 0;
    std::uint32_t killsPerMinute = 0;
    /// Any other counted event of a quest: a flag delivered, an enemy frozen.
    std::uint32_t eventsPerMinute = 0;
};

struct MatchRules {
    std::uint32_t characterXpPerTeamPoint = 1;
    std::uint32_t characterXpMax = 0;
    /// By outcome: won, draw, lost.
    std::array<double, 3> teamPointsMultiplier{};
    std::array<std::int32_t, 3> mmrChange{};
    /// The most that one match can give, so that a result beyond it is refused.
    MatchLimits limits;
};

/// The keys of config.yaml, all required: the part of the game configuration that is the same for every player.
inline constexpr std::array<std::string_view, 30> fixedConfigurationKeys = {"dailyQuestRewardMultiplier",
                                                                            "matchRewards",
                                                                            "tokenExchange",
                                                                            "fbConversionEvents",
                                                                            "showAutoRunButton",
                                                                            "vip1",
                                                                            "vip2",
                                                                            "techCostLadder",
                                                                            "techLevelLadder",
                                                                            "serverPrefsWaitForStore",
                                                                            "serverPrefsForceStoreAfter",
                                                                            "showInGameStats",
                                                                            "showClaimPromoCode",
                                                                            "showUnlockTalentTutorial",
                                                                            "showPlayerLevels",
                                                                            "showBotIcons",
                                                                            "mmrRanks",
                                                                            "feedback",
                                                                            "discordUrl",
                                                                            "discordExclusiveMessage",
                                                                            "changeNicknameCost",
                                                                            "rankedSelectionEnabled",
                                                                            "logInEvents",
                                                                            "characterLevelUpResearchTokens",
                                                                            "techsCanBeAdditive",
                                                                            "techsCanBeAdditiveCampaign",
                                                                            "adSpinsGivenAfterNormalSpin",
                                                                            "adsEnabled",
                                                                            "tokensNeededToLaunchCampaign",
                                                                            "friendServicePingPeriod"};

/// Everything that `stravelle-server` decides about the game, read once at start from the content folder and the
/// authored assets. Immutable afterwards, so every listener shares it.
struct GameContent {
    /// Reads `contentDir` (assets/server) and the assets below `assetsDir`. Throws `ContentException`, naming the
    /// file and the field.
    static std::shared_ptr<const GameContent> load(const std::filesystem::path& contentDir,
                                                   const std::filesystem::path& assetsDir);

    /// The fixed keys of the game configuration, sent as they stand (all of `fixedConfigurationKeys` but the ping).
    JsonObject staticConfig;
    std::uint32_t friendServicePingPeriodMs = 30000;
    /// The values of the fixed configuration that the rules use.
    std::array<std::uint32_t, 3> dailyQuestRewardMultiplier{};
    /// Score thresholds with the keys each gives, and the keys every match gives.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> matchKeyThresholds;
    std::uint32_t matchDefaultKeys = 0;
    std::vector<std::uint32_t> technologyCostLadder;
    std::uint32_t changeNicknameCost = 0;
    std::uint32_t adSpinsGivenAfterNormalSpin = 0;
    /// Whether the game offers rewarded videos: without them no ad can have been watched, so nothing is granted for
    /// one.
    bool adsEnabled = false;
    std::uint32_t tokensNeededToLaunchCampaign = 0;
    /// Whether every unlocked technology of a row that allows it acts, in a matched match and in the campaign.
    bool techsCanBeAdditive = false;
    bool techsCanBeAdditiveCampaign = false;
    LevelUpResearchTokens levelUpResearchTokens;

    JsonNode chests;
    ChestRules chestRules;

    std::uint32_t offerSlots = 0;
    std::uint32_t offerRefreshHours = 24;
    std::vector<JsonNode> offerPool;
    JsonNode gold, doublers, researchTokens, skinTokens;
    /// The special offer without its expiry, which counts from the account's creation.
    Option<JsonNode> specialOffer;
    std::uint32_t specialOfferHours = 0;
    std::map<std::string, LootBox> lootBoxes;
    /// Upper-case code to its reply object.
    std::map<std::string, JsonNode> promoCodes;

    JsonNode gameProgress;
    std::map<std::int16_t, LevelReward> levelRewards;
    /// By the tutorial's wire text ("intro" or a team mode).
    std::map<std::string, Rewards> tutorialRewards;
    std::vector<CampaignStage> campaign;
    std::map<std::string, CampaignBot> campaignBots;
    /// By team mode: the bots of its tutorial, which the login reply's game progress gives as bot data.
    std::map<std::string, TutorialBots> tutorialBots;

    std::uint32_t questRefreshHours = 24;
    std::array<std::uint32_t, 3> questRewardKeys{};
    std::array<std::vector<QuestTemplate>, 3> quests;

    /// player.yaml, with asset names resolved.
    JsonNode newPlayer;
    MatchRules matchRules;
    TechnologyValueTable technologyValues;

    /// Characters in the order of their files, then weapons; by id.
    std::map<std::string, Upgradable> upgradables;
    std::vector<std::string> characters;
    /// Map name (`foundry`) to its id.
    std::map<std::string, std::string> maps;
    /// Map title ("The Foundry") to its id.
    std::map<std::string, std::string> mapTitles;

    /// The id of a map named by its file name or its title; empty for none.
    std::string mapGuid(std::string_view nameOrTitle) const;

    const Upgradable* findUpgradable(std::string_view guid) const;
    /// The sum of every character's level, counted from 0, for the XP that `xpOf` gives.
    std::uint32_t playerLevel(const std::function<std::uint32_t(const std::string&)>& xpOf) const;
    /// Empty technology values: every key with its zero.
    JsonNode emptyTechnologyValues() const { return emptyTechnologies; }
    /// Made once with the table: a login's reply holds them for every tutorial bot, which took half its time.
    JsonNode emptyTechnologies;
};

/// The id that an authored asset of this name has, the same on every machine.
std::string assetGuid(std::string_view name);

} // namespace server
