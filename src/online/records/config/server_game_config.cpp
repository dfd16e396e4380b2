/*
 * Turns the server's game configuration from JSON into one `ServerGameConfig` and answers the
 * lookups that depend on VIP level, item type or rating. `ServerGameConfig::read` is the root: it
 * takes the top-level keys one by one and hands each to the parser of its type, several of which
 * are defined above it. Parsers composed from others are mostly kept in local statics, so they are
 * built once. The lookups afterwards only read the parsed values, and a type or VIP level outside
 * its enum ends in `failUnknownValue`.
 */
#include "online/records/config/server_game_config.h"

#include "core/json/collection_parsers.h"
#include "online/wire/parsers_u.h"
#include "progression/metagame/parsing.h"
#include "reactive/log/log.h"
#include "sim/values/out_of_range.h"

namespace online {
namespace {

// Copies the parsed dictionary into the map type that game events use and shares it as const, so
// copies of the event can point to one map.
template <class V>
game::ServerParams<V> serverParams(const ImmutableDictionary<std::string, V>& read) {
    Dictionary<std::string, V> map;
    for (const auto& [key, value] : read) map.add(key, value);
    return {std::make_shared<const Dictionary<std::string, V>>(std::move(map))};
}

} // namespace

const ConfigParser<Vip>& Vip::parser() {
    return objectParser([](const Config& c) {
        auto badge = c.get("badge", ShopBadgeData::optParser());
        return Vip{std::move(badge), c.getString("description")};
    });
}

const ConfigParser<VipState>& VipState::parser() {
    return objectParser([](const Config& c) {
        // The level is required to parse as a `VipLevel`, whereas the expiry goes through an
        // optional parser, so a state may carry no end time.
        const auto level = c.get("vipLevel", VipLevel_::parser());
        return VipState{level, c.get("expiresAt", UnixTime::parserOpt())};
    });
}

const ConfigParser<Option<VipState>>& VipState::parserOpt() {
    static const auto& optional = immortal(Config::opt(parser()));
    return optional;
}

const ConfigParser<TokenExchange::To>& TokenExchange::To::parser() {
    return objectParser([](const Config& c) {
        const auto weapon = c.getUInt("toWeapon");
        const auto startingWeapon = c.getUInt("toStartingWeapon");
        return To{weapon, startingWeapon, c.getUInt("toCharacter")};
    });
}

// Picks the figure for the type converted to. The switch has no default, so a value outside the
// enum falls through to the failure below it.
std::uint32_t TokenExchange::To::get(UpgradableType type) const {
    switch (type) {
        case UpgradableType::Weapon: return toWeapon;
        case UpgradableType::StartingWeapon: return toStartingWeapon;
        case UpgradableType::Character: return toCharacter;
    }
    failUnknownValue("type", type);
}

const ConfigParser<TokenExchange>& TokenExchange::parser() {
    return objectParser([](const Config& c) {
        // One parser serves all three source types, since each holds a `To` for every VIP level.
        static const auto& each = immortal(DependsOnVIP<To>::parser(To::parser()));
        auto weapon = c.get("fromWeapon", each);
        auto startingWeapon = c.get("fromStartingWeapon", each);
        return TokenExchange{weapon, startingWeapon, c.get("fromCharacter", each)};
    });
}

// Picks by the type converted from and then by VIP level. The result refers into this object, so
// it must not outlive the exchange table.
const TokenExchange::To& TokenExchange::get(UpgradableType type, VipLevel vipLevel) const {
    switch (type) {
        case UpgradableType::Weapon: return fromWeapon[vipLevel];
        case UpgradableType::StartingWeapon: return fromStartingWeapon[vipLevel];
        case UpgradableType::Character: return fromCharacter[vipLevel];
    }
    failUnknownValue("type", type);
}

// `from` chooses the row and `to` the entry in it: from a weapon to a character, this is
// `fromWeapon[vipLevel].toCharacter`.
std::uint32_t TokenExchange::ratio(UpgradableType from, UpgradableType to, VipLevel vipLevel) const {
    return get(from, vipLevel).get(to);
}

const ConfigParser<MMRRankTable>& MMRRankTable::parser() {
    // The JSON is a bare list of ranges; their order is kept, and a range's position becomes the
    // rank index.
    static const auto& parser =
        immortal(Config::immutableListParser(URange::parser()).map([](ImmutableList<URange> table) {
            return MMRRankTable{std::move(table)};
        }));
    return parser;
}

// Finds the rank of a rating, with both ends of a range included. Given ranges 0 to 99 and 100 to
// 199, a rating of 150 gives index 1 and that range, while 250 gives index 1 with the range 250 to
// 250. If ranges overlap, the first match wins.
std::pair<std::uint32_t, URange> MMRRankTable::getIndexAndRange(MMR mmr) const {
    // Negative ratings count as 0; without the clamp, the cast would turn -5 into a number above
    // four billion.
    const auto r = static_cast<std::uint32_t>(std::max(mmr.mmr, 0));
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].from() <= r && r <= table[i].to()) return {static_cast<std::uint32_t>(i), table[i]};
    }
    // Stands in for the range when no entry contains the rating, so the returned range still
    // includes the clamped rating.
    const URange point(r, r);
    // Must come before the test below, where `table.size() - 1` would wrap around for an empty
    // table.
    if (table.size() == 0) {
        vrk::Log::d().error("invalid MMR: " + toText(mmr.mmr));
        return {0, point};
    }
    // Above the last range, the last rank applies. Whatever is left lies below the first range or
    // in a gap, and gets index 0 with the point range.
    if (r > table[table.size() - 1].to()) return {static_cast<std::uint32_t>(table.size() - 1), point};
    return {0, point};
}

// Parameters come in four dictionaries, one for each value type, and are stored apart in the
// event. `emitOn` is read as a plain byte and interpreted only by `shouldEmit`.
const ConfigParser<ServerGameConfig::AnalyticsEvent>& ServerGameConfig::AnalyticsEvent::parser() {
    return objectParser([](const Config& c) {
        game::GameEvent::ServerGameConfigEvent evt;
        evt.intParams = serverParams(c.get("int", ParsersU::strIntDict()));
        evt.doubleParams = serverParams(c.get("double", ParsersU::strDoubleDict()));
        evt.stringParams = serverParams(c.get("string", ParsersU::strStrDict()));
        evt.boolParams = serverParams(c.get("bool", ParsersU::strBoolDict()));
        evt.name = c.getString("name");
        return AnalyticsEvent{std::move(evt), c.get("emitOn", Config::byteParser())};
    });
}

bool ServerGameConfig::AnalyticsEvent::shouldEmit(bool firstSession) const {
    // `emitOn` is a set of bits, so one event can be sent in first sessions, in other sessions or
    // in both; with neither bit set it is not sent.
    const auto bit = static_cast<std::uint8_t>(firstSession ? EmitOn::FirstSession : EmitOn::OtherSessions);
    return (emitOn & bit) != 0;
}

// Fills a default-made config field by field. The string keys are the contract with the server and
// don't always match the field names, so renaming a field must leave its key alone.
ServerGameConfig ServerGameConfig::read(const Config& c) {
    // The parsers below adapt generic ones to this config's own types. As statics they are built
    // at the first read and shared by later reads.
    static const auto& offers = immortal(ConcreteShopOffer::arrayParser().map(
        [](ImmutableArray<Option<ConcreteShopOffer>> slots) { return ConcreteShopOffers{std::move(slots)}; }));
    static const auto& multiplier = immortal(DependsOnVIP<std::uint32_t>::parser(Config::uintParser()));
    static const auto& events = immortal(Config::immutableArrayCParser(AnalyticsEvent::parser()));
    static const auto& flag = immortal(Config::boolParser().map([](bool b) { return TechsCanBeAdditive{b}; }));
    static const auto& stats = immortal(Config::byteParser().map([](std::uint8_t n) { return ShowInGameStats(n); }));

    ServerGameConfig config;
    config.gameProgress = c.get("gameProgress", GameProgress::parser());
    config.chests = c.get("chests", ServerChestsConfig::parser());
    config.dailyQuestRewardMultiplier = c.get("dailyQuestRewardMultiplier", multiplier);
    config.shopOffers = c.get("shopOffers", offers);
    // These four lists are separate top-level keys in the JSON and are gathered into one member
    // here.
    config.hardCurrencyShopItems.gold = c.get("gold", ItemForHardCurrency::listParser());
    config.hardCurrencyShopItems.doublers = c.get("doublers", ItemForHardCurrency::listParser());
    config.hardCurrencyShopItems.researchTokens = c.get("researchTokens", ItemForHardCurrency::listParser());
    config.hardCurrencyShopItems.skinTokens = c.get("skinTokens", ItemForHardCurrency::listParser());
    config.specialOffer = c.get("specialOffer", SpecialOffer::optParser());
    // The key is "matchRewards", although the field is `matchCompletedInfo`.
    config.matchCompletedInfo = c.get("matchRewards", MatchRewards::parser());
    config.tokenExchange = c.get("tokenExchange", TokenExchange::parser());
    config.friendServiceConfig = c.get("friendServiceConfig", FriendServiceConfig::parser());
    // Newer than the rest: a server that names no relay leaves it to the client's default.
    if (c.root().asObject()->find("relayConfig")) config.relayConfig = c.get("relayConfig", RelayConfig::optParser());
    // Unlike the relay's entry above, this one is looked up without a test for its key; the
    // optional parser deals with the value.
    config.replaySenderConfig = c.get("replaySenderConfig", ReplaySenderConfig::optParser());
    config.fbConversionEvents = c.get("fbConversionEvents", FBConversionEvents::parser());
    config.isGoogleConnected = c.getBool("isGoogleConnected");
    config.showAutoRunButton = c.getBool("showAutoRunButton");
    config.vipState = c.get("vipState", VipState::parser());
    config.vip1 = c.get("vip1", Vip::parser());
    config.vip2 = c.get("vip2", Vip::parser());
    config.technologyCostLadder = c.get("techCostLadder", TechnologyCostLadder::parser());
    config.technologyLevelLadder = c.get("techLevelLadder", TechnologyLevelLadder::parser());
    config.serverPrefsWaitForStore = c.get("serverPrefsWaitForStore", qel::lib::Duration::configParser());
    config.serverPrefsForceStoreAfter = c.get("serverPrefsForceStoreAfter", qel::lib::Duration::configParser());
    config.showInGameStats = c.get("showInGameStats", stats);
    config.showClaimPromoCode = c.getBool("showClaimPromoCode");
    config.showUnlockTalentTutorial = c.getBool("showUnlockTalentTutorial");
    config.showPlayerLevels = c.getBool("showPlayerLevels");
    config.showBotIcons = c.getBool("showBotIcons");
    config.mmrRanks = c.get("mmrRanks", MMRRankTable::parser());
    config.feedback = c.get("feedback", Feedback::parser());
    config.discordUrl = c.getString("discordUrl");
    config.discordExclusiveMessage = c.getString("discordExclusiveMessage");
    config.changeNicknameCost = c.get("changeNicknameCost", UnlockCostHard::parser());
    config.rankedSelectionEnabled = c.getBool("rankedSelectionEnabled");
    // Filled from the key "logInEvents"; each element is parsed as an `AnalyticsEvent`.
    config.analyticsEvents = c.get("logInEvents", events);
    config.characterLevelUpResearchTokens = c.get("characterLevelUpResearchTokens", ResearchTokensPerLevelUp::parser());
    // The next two switches share a parser but are independent keys, so additive technologies can
    // be set differently for the campaign.
    config.techsCanBeAdditive = c.get("techsCanBeAdditive", flag);
    config.techsCanBeAdditiveCampaign = c.get("techsCanBeAdditiveCampaign", flag);
    config.adSpinsGivenAfterNormalSpin = c.getUInt("adSpinsGivenAfterNormalSpin");
    config.adsEnabled = c.getBool("adsEnabled");
    config.maxCampaignStage = c.get("maxCampaignStage", CampaignStage::parser());
    config.tokensNeededToLaunchCampaign = c.get("tokensNeededToLaunchCampaign", ChestKeys::parser());
    return config;
}

std::uint32_t ServerGameConfig::dailyQuestReward(VipLevel vipLevel) const {
    // The reward is counted in wheel spins: a multiplier of 3 with spins costing 10 keys gives 30
    // keys. The product wraps around on overflow.
    return wrappingMul(dailyQuestRewardMultiplier[vipLevel], chests.keysToSpin.keys);
}

Option<Vip> ServerGameConfig::vip(VipLevel vipLevel) const {
    switch (vipLevel) {
        // Level 0 is a player without VIP, so there is no badge or description to return; the
        // other levels return a copy of theirs.
        case VipLevel::_0: return None;
        case VipLevel::_1: return some(vip1);
        case VipLevel::_2: return some(vip2);
    }
    failUnknownValue("vipLevel", vipLevel);
}

} // namespace online
