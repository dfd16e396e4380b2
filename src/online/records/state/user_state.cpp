/*
 * Builds the user record from its JSON object plus a rating supplied by the caller, and turns it
 * into a hash or a text. The parser collects the values into locals and hands them to the
 * constructor in one go, so a record exists only once every field has been read. Hash and text
 * both follow the constructor's field order, which makes that order the one to keep in step when a
 * field is added.
 */
#include "online/records/state/user_state.h"

#include "online/wire/parsers_u.h"
#include "records/matched/parsers.h"

namespace online {

// Five plain 32-bit numbers stand in a row: soft currency, hard currency, skin tokens, research
// tokens, ad spins. Swapping two of them at a call still compiles, so check the order by hand.
UserState::UserState(Option<std::string> nickname, std::int32_t softCurrency, std::int32_t hardCurrency,
                     std::int32_t skinTokens, std::int32_t researchTokens, std::int32_t availableAdSpins,
                     DBChestKeys chestKeys, UpgradableGuid characterGuid, UnixTime nextOffersRefresh,
                     UnixTime dailyQuestRefresh, std::int32_t doublers, DailyQuests dailyQuests,
                     TutorialsPassed tutorialsPassed, ImmutableHashSet<std::int16_t> claimedRewards, MMR mmr,
                     ExpandedStorageLevel expandedStorageLevel, CampaignStage campaignStage)
    : nickname(std::move(nickname)),
      softCurrency(softCurrency),
      hardCurrency(hardCurrency),
      skinTokens(skinTokens),
      researchTokens(researchTokens),
      availableAdSpins(availableAdSpins),
      chestKeys(chestKeys),
      characterGuid(std::move(characterGuid)),
      nextOffersRefresh(nextOffersRefresh),
      dailyQuestRefresh(dailyQuestRefresh),
      doublers(doublers),
      dailyQuests(std::move(dailyQuests)),
      tutorialsPassed(tutorialsPassed),
      claimedRewards(std::move(claimedRewards)),
      mmr(mmr),
      expandedStorageLevel(expandedStorageLevel),
      campaignStage(campaignStage) {}

// The rating is captured by value in the lambda, so the parser belongs to that one rating and
// cannot be shared as a static, unlike the parsers of records that depend on the JSON alone.
ConfigParser<std::shared_ptr<UserState>> UserState::parser(MMR mmr) {
    return Config::configParser().flatMapTry([mmr](const Config& c) {
        // Not const, like `character`, `dailyQuests` and `claimedRewards` below, so that it can be
        // moved into the record; a const local would be copied silently.
        auto nickname = c.get("nickname", ParsersU::strOpt());
        const auto softCurrency = c.getInt("softCurrency");
        const auto hardCurrency = c.getInt("hardCurrency");
        // Read before the two token counts, though the constructor takes it after them; the names,
        // not the reading order, decide what goes where.
        const auto availableAdSpins = c.getInt("availableAdSpins");
        const auto skinTokens = c.getInt("skinTokens");
        const auto researchTokens = c.getInt("researchTokens");
        // The key is "character", while the field it fills is `characterGuid`.
        auto character = c.get("character", qel::replays::Parsers::upgradableGuid());
        const auto chestKeys = c.get("chestKeys", DBChestKeys::parser());
        const auto nextOffersRefresh = c.get("nextOffersRefresh", UnixTime::parser());
        const auto dailyQuestRefresh = c.get("dailyQuestRefresh", UnixTime::parser());
        const auto doublers = c.getInt("doublers");
        auto dailyQuests = c.get("dailyQuests", DailyQuests::parser());
        const auto tutorialsPassed = c.get("tutorialsPassed", TutorialsPassed_::parser());
        auto claimedRewards = c.get("claimedRewards", ParsersU::shortHS());
        const auto expandedStorageLevel = c.get("expandedStorageLevel", ExpandedStorageLevel::parser());
        const auto campaignStage = c.get("campaignStage", CampaignStage::parser());
        // The arguments follow the constructor's order, and `mmr` is the captured rating, placed
        // between the claimed rewards and the storage level.
        return std::make_shared<UserState>(std::move(nickname), softCurrency, hardCurrency, skinTokens, researchTokens,
                                           availableAdSpins, chestKeys, std::move(character), nextOffersRefresh,
                                           dailyQuestRefresh, doublers, std::move(dailyQuests), tutorialsPassed,
                                           std::move(claimedRewards), mmr, expandedStorageLevel, campaignStage);
    });
}

// Covers all the fields, so the value changes whenever one is edited in place. Do not use it as a
// lasting key for the record.
std::int32_t UserState::GetHashCode() const {
    std::int32_t hash = hashOf(nickname);
    // The nickname seeds the hash and the other fields are folded in one by one. A new field has
    // to be added to this list by hand, or changes to it will not show in the hash.
    for (const std::int32_t field :
         {hashOf(softCurrency), hashOf(hardCurrency), hashOf(skinTokens), hashOf(researchTokens),
          hashOf(availableAdSpins), hashOf(chestKeys), hashOf(characterGuid), hashOf(nextOffersRefresh),
          hashOf(dailyQuestRefresh), hashOf(doublers), hashOf(dailyQuests), hashOf(tutorialsPassed),
          hashOf(claimedRewards), hashOf(mmr), hashOf(expandedStorageLevel), hashOf(campaignStage)}) {
        hash = combineHash(hash, field);
    }
    return hash;
}

std::string UserState::ToString() const {
    std::string rewards;
    // The separator is added only once there is text before it: ids 3 and 7 give "3, 7", and an
    // empty set leaves "[]" in the result.
    for (const auto id : claimedRewards) rewards.append(rewards.empty() ? "" : ", ").append(toText(id));
    return "UserState(nickname: " + toText(nickname) + ", softCurrency: " + toText(softCurrency) +
           ", hardCurrency: " + toText(hardCurrency) + ", skinTokens: " + toText(skinTokens) +
           ", researchTokens: " + toText(researchTokens) + ", availableAdSpins: " + toText(availableAdSpins) +
           ", chestKeys: " + toText(chestKeys) + ", characterGuid: " + characterGuid.asString() +
           ", nextOffersRefresh: " + toText(nextOffersRefresh) + ", dailyQuestRefresh: " + toText(dailyQuestRefresh) +
           ", doublers: " + toText(doublers) + ", dailyQuests: " + toText(dailyQuests) +
           ", tutorialsPassed: " + toText(tutorialsPassed) + ", claimedRewards: [" + rewards +
           "], mmr: " + toText(mmr) + ", expandedStorageLevel: " + toText(expandedStorageLevel) +
           ", campaignStage: " + toText(campaignStage) + ")";
}

} // namespace online
