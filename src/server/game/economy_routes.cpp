#include <algorithm>
#include <cmath>
#include <utility>

#include "core/values/guid.h"
#include "server/game/match_check.h"
#include "server/game/match_limits.h"
#include "server/game/matched.h"
#include "server/game/routes.h"
#include "sim/values/match_credit.h"

namespace server {
namespace {

using Kind = Upgradable::Kind;

constexpr std::uint32_t maxLootBoxes = 100;
constexpr std::array<std::string_view, 3> winStatuses = {"won", "draw", "lost"};

std::uint32_t addClamped(std::uint32_t a, std::uint64_t b) {
    return std::uint32_t(std::min<std::uint64_t>(a + b, std::numeric_limits<std::uint32_t>::max()));
}

const std::string& requireId(const JsonFields& body, std::string_view key) {
    const std::string& text = body.text(key);
    if (!Guid::parse(text)) body.fail(key, "expected an id");
    return text;
}

/// What a finished match gives: the player's state is credited with it, and the reply says what.
JsonNode creditMatch(RouteContext& c) {
    MatchClaim claim = readMatchClaim(c.body, c.userId);
    c.body.text("map");
    const StartedMatch start = requireCreditable(c);
    // Results without teams tell no outcome: whoever the standings put first won, as its client shows.
    if (c.check->firstWithoutTeams) claim.outcome = c.check->firstWithoutTeams.unsafeGet() ? 0 : 2;
    const MatchRules& rules = c.content.matchRules;
    requirePlausible(rules.limits, c.settings.matchTimeLimitFrames, claim);
    const bool questsCounted = requireQuestProgress(c, claim, start);
    const std::size_t outcome = claim.outcome;

    const bool isDouble = c.state.doublers > 0;
    c.state.doublers = detrix::credit::doublersAfter(c.state.doublers, isDouble);
    const std::uint32_t teamPoints = claim.teamPoints;
    std::string character = c.state.character;
    if (claim.inResults) {
        const Upgradable* played = c.content.findUpgradable(claim.character);
        if (played && played->kind == Kind::Character) character = played->guid;
        for (const auto& [weapon, xp] : claim.weaponXps) {
            // A character's experience comes from its team points alone, within its own limit.
            const Upgradable* asset = c.content.findUpgradable(weapon);
            if (!asset || asset->kind == Kind::Character) continue;
            UpgradableState& state = c.state.upgradable(weapon);
            state.xp = addClamped(state.xp, detrix::credit::doubled(xp, isDouble));
        }
    }
    const std::uint32_t characterXp =
        std::min<std::uint64_t>(std::uint64_t(teamPoints) * rules.characterXpPerTeamPoint, rules.characterXpMax);
    UpgradableState& played = c.state.upgradable(character);
    const std::uint32_t xpBefore = played.xp;
    played.xp = addClamped(played.xp, detrix::credit::doubled(characterXp, isDouble));
    // The tokens of each level that the character reached, and no others: its reward card shows them level by level,
    // and no card of the match shows any more.
    std::uint64_t levelUpTokens = 0;
    if (const Upgradable* asset = c.content.findUpgradable(character))
        levelUpTokens = c.content.levelUpResearchTokens.forXp(asset->levelFormula, xpBefore, played.xp);
    const auto researchTokens =
        std::uint32_t(std::min<std::uint64_t>(levelUpTokens, std::numeric_limits<std::uint32_t>::max()));
    c.state.researchTokens = addSaturated(c.state.researchTokens, researchTokens);

    // The client counts on from the stored progress, but for the score, which the server adds from the results that
    // the match gave; a claimed quest stays claimed.
    for (std::size_t i = 0; i < claim.questProgress.size(); ++i) {
        DailyQuest& quest = c.state.dailyQuests[i];
        if (!quest.progress || !questsCounted) continue;
        const std::uint32_t stored = quest.progress.unsafeGet();
        const std::uint32_t counted = countsScore(quest.type) ? addClamped(stored, teamPoints) : claim.questProgress[i];
        quest.progress = some(std::min(quest.needed, std::max(stored, counted)));
    }

    // In the precision of the reply, which the client multiplies by.
    const auto multiplier = float(rules.teamPointsMultiplier[outcome]);
    const std::uint32_t pool = poolKeysNow(c.content, c.state, c.now);
    const std::uint32_t earned = matchKeys(c.content, teamPoints, outcome, pool);
    // A doubler doubles the keys as well: the pool gives its share once, and the reward screen shows twice that.
    c.state.chestKeys = {pool - earned,
                         addClamped(c.state.chestKeys.spinKeys, detrix::credit::doubled(earned, isDouble)),
                         std::uint32_t(std::max<std::int64_t>(c.now, 0))};

    const std::int32_t previous = c.state.mmr;
    c.state.mmr = addSaturated(c.state.mmr, rules.mmrChange[outcome]);
    // A won stage opens the next one: the stage that this match's launch started, whatever was launched since.
    if (start.campaignStage && outcome == 0)
        c.state.campaignStage = std::max(
            c.state.campaignStage,
            std::min<std::uint32_t>(start.campaignStage.unsafeGet() + 1, std::uint32_t(c.content.campaign.size() - 1)));

    JsonObject quests;
    for (std::size_t i = 0; i < 3; ++i) quests.set(std::string(1, "emh"[i]), c.state.dailyQuests[i].toJson());
    return JsonObject{{"characterXP", characterXp},
                      {"researchTokensAdded", researchTokens},
                      {"double", isDouble},
                      {"teamPointsMultiplier", multiplier},
                      {"winStatus", winStatuses[outcome]},
                      {"dailyQuests", std::move(quests)},
                      {"mmrChange", JsonObject{{"previous", previous}, {"current", c.state.mmr}}},
                      {"chestKeys", c.state.chestKeys.toJson()},
                      {"unlockedCampaignStage", c.state.campaignStage}};
}

/// A report that carries the id its client made for it is credited once: sent again (its reply lost on the way, or
/// the game restarted before it came), however late, it gets the first reply. A report without one is credited only
/// as its match is: once. Ids are the account's own: another account's report of the same id is another match.
JsonNode matchFinished(RouteContext& c) {
    if (!c.body.has("reportId") || c.body.node("reportId").isNull()) return creditMatch(c);
    // In one form, so that the braces or capitals that an id may be written with make no other report of it.
    const std::string reportId = Guid::parseOrThrow(requireId(c.body, "reportId")).ToString();
    // What an older version kept in the state moves to the table, which keeps every credited id.
    for (const auto& [id, reply] : std::exchange(c.state.creditedMatchReports, {}))
        c.accounts.recordCreditedReport(c.userId, id, reply, c.now);
    if (const auto seen = c.accounts.creditedReport(c.userId, reportId)) return seen.unsafeGet();
    JsonNode reply = creditMatch(c);
    c.accounts.recordCreditedReport(c.userId, reportId, reply, c.now);
    return reply;
}

void pay(PlayerState& state, std::string_view currency, std::uint32_t price) {
    std::int32_t& balance = currency == "soft"   ? state.softCurrency
                            : currency == "hard" ? state.hardCurrency
                                                 : state.skinTokens;
    spend(balance, price, "not-enough-currency");
}

JsonNode useShopOffer(RouteContext& c) {
    const std::uint32_t index = c.body.u32("index");
    const std::string& startingWeapon = requireId(c.body, "startingWeapon");
    if (index >= c.state.shopOffers.size() || c.state.shopOffers[index].isNull())
        throw RefusedException("no-such-offer");
    const JsonFields offer(c.state.shopOffers[index], "offer");
    const std::string& type = offer.text("type");
    const std::uint32_t cost = offer.u32("cost");
    if (type == "skin-part") {
        pay(c.state, "skin", cost);
        auto& all = c.state.skinParts[offer.text("character")].all;
        if (std::ranges::find(all, offer.text("id")) == all.end()) all.push_back(offer.text("id"));
    } else if (type == "character") {
        requireUpgradable(c.content, startingWeapon, {Kind::StartingWeapon});
        requireUnlocked(c.state, startingWeapon);
        pay(c.state, "soft", cost);
        unlockCharacter(c.state, offer.text("character"), startingWeapon);
    } else if (type == "weapon") {
        pay(c.state, "soft", cost);
        unlockUpgradable(c.state, offer.text("weapon"));
    } else {
        pay(c.state, "hard", cost);
        Rewards rewards;
        if (type == "skin-tokens") rewards.skinTokens = offer.u32("tokens");
        if (type == "research-tokens") rewards.researchTokens = offer.u32("tokens");
        if (type == "soft-currency") rewards.softCurrency = offer.u32("currency");
        c.state.claimReward(rewards);
    }
    // The used offer still fills its slot here, so the draw cannot hand it out again at once.
    const JsonNode replacement = drawShopOffer(c.content, c.state, c.random);
    c.state.shopOffers[index] = replacement;
    return JsonObject{{"newOffer", replacement}};
}

JsonNode expandChestStorage(RouteContext& c) {
    const auto& levels = c.content.chestRules.storageExtensions;
    if (c.state.expandedStorageLevel >= levels.size()) throw RefusedException("storage-at-maximum");
    pay(c.state, "hard", levels[c.state.expandedStorageLevel].second);
    c.state.expandedStorageLevel += 1;
    return ok();
}

std::uint32_t spinWheel(RouteContext& c) {
    const auto& wheel = c.content.chestRules.wheel;
    std::vector<std::uint32_t> weights;
    for (const WheelReward& reward : wheel) weights.push_back(reward.weight);
    const auto index =
        std::uint32_t(std::discrete_distribution<std::uint32_t>(weights.begin(), weights.end())(c.random));
    c.state.claimReward(wheel[index].toRewards());
    return index;
}

JsonNode spinWheelOfFortune(RouteContext& c) {
    const std::uint32_t keysToSpin = c.content.chestRules.keysToSpin;
    spendSpinKeys(c.state, keysToSpin);
    const std::uint32_t index = spinWheel(c);
    // Ad spins come only once the keys left no longer pay for another spin.
    if (c.state.chestKeys.spinKeys < keysToSpin)
        c.state.availableAdSpins = addSaturated(c.state.availableAdSpins, c.content.adSpinsGivenAfterNormalSpin);
    c.state.lastSpin = some(WheelSpin{index, true, false});
    return JsonObject{{"index", index}, {"doublingAllowed", true}};
}

/// A client with the configuration's ads off has no ad to show, so a claim of a watched one is refused.
void requireAds(const RouteContext& c) {
    if (!c.content.adsEnabled) throw RefusedException("ads-disabled");
}

JsonNode spinWheelOfFortuneFromAd(RouteContext& c) {
    requireAds(c);
    if (c.state.availableAdSpins <= 0) throw RefusedException("no-ad-spins");
    c.state.availableAdSpins -= 1;
    const std::uint32_t index = spinWheel(c);
    c.state.lastSpin = some(WheelSpin{index, false, false});
    return JsonObject{{"index", index}, {"doublingAllowed", false}};
}

JsonNode doubleWheelOfFortuneReward(RouteContext& c) {
    if (!c.state.lastSpin || !c.state.lastSpin.unsafeGet().doublingAllowed || c.state.lastSpin.unsafeGet().doubled)
        throw RefusedException("nothing-to-double");
    WheelSpin spin = c.state.lastSpin.unsafeGet();
    c.state.claimReward(c.content.chestRules.wheel[spin.index].toRewards());
    spin.doubled = true;
    c.state.lastSpin = some(spin);
    return ok();
}

/// The quests and the offers are drawn anew once their time has come, and not before.
void requireDue(const RouteContext& c, std::uint32_t refreshAt) {
    if (c.now < std::int64_t(refreshAt)) throw RefusedException("not-due");
}

JsonNode refreshDailyQuests(RouteContext& c) {
    requireDue(c, c.state.dailyQuestRefresh);
    // A completed quest that was not claimed becomes an inbox message of its keys.
    std::uint64_t unclaimed = 0;
    for (std::size_t i = 0; i < c.state.dailyQuests.size(); ++i) {
        const DailyQuest& quest = c.state.dailyQuests[i];
        if (quest.progress && quest.progress.unsafeGet() >= quest.needed) unclaimed += c.content.questRewardKeys[i];
    }
    JsonNode message;
    if (unclaimed > 0) {
        InboxMessage created{randomId(), std::uint32_t(std::max<std::int64_t>(c.now, 0)), addClamped(0, unclaimed)};
        c.state.inbox.push_back(created);
        message = created.toJson();
    }
    drawDailyQuests(c.content, c.state, c.now, c.random);
    if (c.questDraws && c.steadyNow) c.questDraws->drawn(c.userId, c.state.dailyQuestRefresh, c.steadyNow.unsafeGet());
    JsonObject quests;
    for (std::size_t i = 0; i < 3; ++i) quests.set(std::string(1, "emh"[i]), c.state.dailyQuests[i].toJson());
    return JsonObject{{"refreshAt", c.state.dailyQuestRefresh}, {"quests", std::move(quests)}, {"maybeMsg", message}};
}

JsonNode refreshShopOffers(RouteContext& c) {
    requireDue(c, c.state.nextOffersRefresh);
    drawShopOffers(c.content, c.state, c.now, c.random);
    return ok();
}

JsonNode purchaseLootBox(RouteContext& c) {
    const std::string& id = c.body.text("id");
    const std::uint32_t amount = c.body.u32("amount");
    const auto found = c.content.lootBoxes.find(id);
    if (found == c.content.lootBoxes.end()) throw RefusedException("unknown-loot-box");
    if (amount == 0 || amount > maxLootBoxes) c.body.fail("amount", "out of range");
    pay(c.state, "hard", found->second.hardCurrency * amount);
    const Rewards& one = found->second.rewards;
    const Rewards rewards{one.softCurrency * amount, one.hardCurrency * amount, one.skinTokens * amount,
                          one.doublers * amount, one.researchTokens * amount};
    c.state.claimReward(rewards);
    return JsonObject{{"rewards", rewards.toJson()}};
}

JsonNode tutorialPassed(RouteContext& c) {
    const std::string& type = c.body.text("type");
    const std::int32_t flag = tutorialFlag(type);
    if (flag == 0) c.body.fail("type", "unknown tutorial");
    Rewards rewards;
    // A tutorial pays once.
    if ((c.state.tutorialsPassed & flag) == 0) {
        c.state.tutorialsPassed |= flag;
        if (const auto found = c.content.tutorialRewards.find(type); found != c.content.tutorialRewards.end())
            rewards = found->second;
        c.state.claimReward(rewards);
    }
    return JsonObject{{"rewards", rewards.toJson()}};
}

JsonNode unlockRandomTechnology(RouteContext& c) {
    const Upgradable& owner = requireUpgradable(c.content, requireId(c.body, "upgradable"),
                                                {Kind::Character, Kind::StartingWeapon, Kind::Weapon});
    std::vector<const std::string*> locked;
    for (std::size_t i = 0; i < owner.technologySlots.size(); ++i) {
        if (i % 3 != 0 && !c.state.hasTechnology(owner.technologySlots[i])) locked.push_back(&owner.technologySlots[i]);
    }
    if (locked.empty()) throw RefusedException("all-technologies-unlocked");
    const std::uint32_t price = technologyPrice(c.content, unlockedTechnologies(owner, c.state));
    spend(c.state.researchTokens, price, "not-enough-research-tokens");
    const std::string& chosen = *locked[std::uniform_int_distribution<std::size_t>(0, locked.size() - 1)(c.random)];
    c.state.setTechnology(chosen, false);
    return JsonObject{{"id", chosen}};
}

JsonNode getChestKeysForAdWatched(RouteContext& c) {
    requireAds(c);
    constexpr std::int64_t secondsPerDay = 24 * 60 * 60;
    const auto today = std::uint32_t(std::max<std::int64_t>(c.now, 0) / secondsPerDay);
    if (c.state.adWatchDay != today) c.state.adWatchesThatDay = 0;
    if (c.state.adWatchesThatDay >= c.content.chestRules.adWatchesPerDay) throw RefusedException("ad-limit-reached");
    c.state.adWatchDay = today;
    c.state.adWatchesThatDay += 1;
    c.state.chestKeys.spinKeys = addClamped(c.state.chestKeys.spinKeys, c.content.chestRules.keysToSpin);
    return JsonObject{{"keys", c.state.chestKeys.toJson()}};
}

JsonNode launchCampaign(RouteContext& c) {
    const std::uint32_t stage = c.body.u32("stage");
    if (stage >= c.content.campaign.size() || stage > c.state.campaignStage) throw RefusedException("stage-locked");
    // The pool alone opens a stage, as the menu counts before it asks: spin keys are the wheel's.
    if (poolKeysNow(c.content, c.state, c.now) < c.content.tokensNeededToLaunchCampaign)
        throw RefusedException("not-enough-keys");
    const CampaignStage& definition = c.content.campaign[stage];
    const std::string nonce = randomNonce();
    JsonObject players;
    players.set(c.userId, matchedUserJson(c.content, c.state, nonce, MatchKind::Campaign));
    BotNamer namer;
    namer.reserveUser(*players.find(c.userId));
    const auto team = [&](const std::vector<std::string>& bots, JsonObject users) {
        JsonObject botMap;
        for (const std::string& kind : bots) {
            const CampaignBot& bot = c.content.campaignBots.at(kind);
            botMap.set(randomId(), matchedBotJson(c.content, bot, namer.nameFor(bot)));
        }
        return JsonObject{{"users", std::move(users)}, {"bots", std::move(botMap)}};
    };
    JsonObject matched{{"sessionMode", JsonObject{{"type", "offline"}}},
                       {"gameModeWithTeams", JsonObject{{"type", "teamBased"},
                                                        {"gameMode", definition.mode},
                                                        {"teamA", team(definition.allies, std::move(players))},
                                                        {"teamB", team(definition.enemies, {})}}},
                       {"nonce", nonce},
                       {"map", definition.map},
                       {"rngSeed", std::int32_t(c.random())},
                       {"pointsLimitOverride", nullptr},
                       {"timeLimitOverride",
                        c.settings.matchTimeLimitFrames > 0 ? JsonNode(c.settings.matchTimeLimitFrames) : JsonNode()}};
    StartedMatch start = startedMatch(c.userId, matched, c.now, c.steadyNow);
    start.campaignStage = some(stage);
    c.matches->record(start);
    return matched;
}

constexpr Route routes[] = {
    {detrix::credit::reportRoute, matchFinished},
    {"use-shop-offer", useShopOffer},
    {"expand-chest-key-storage", expandChestStorage},
    {"spin-wheel-of-fortune", spinWheelOfFortune},
    {"spin-wheel-of-fortune-from-ad", spinWheelOfFortuneFromAd},
    {"refresh-daily-quests", refreshDailyQuests},
    {"refresh-shop-offers", refreshShopOffers},
    {"purchase-lootbox-for-hard-currency", purchaseLootBox},
    {"tutorial-passed", tutorialPassed},
    {"unlock-random-technology", unlockRandomTechnology},
    {"launch-campaign", launchCampaign},
    {"double-wheel-of-fortune-reward", doubleWheelOfFortuneReward},
    {"get-chest-keys-for-ad-watched", getChestKeysForAdWatched},
};

} // namespace

std::span<const Route> economyRoutes() { return routes; }

} // namespace server
