/*
 * Supplies one complete login reply as JSON text, together with the ids of the character and the
 * starting weapon that occur in it. Tests can parse the text as it stands or change a copy of it,
 * then look up the parsed state by these ids. The ids are typed again inside the text rather than
 * inserted, so the constants and the JSON have to be changed together. The definitions are inline,
 * which lets several test programs' sources include the header without clashing at link time.
 */
#pragma once

#include <string>

namespace online::fixtures {

// The same id stands in four places of the reply: as the user's current character, as the first
// upgradable with 250 xp, as the key in selectedStartingWeapons and as the key in skinParts.
// Changing it in one place alone would leave the state pointing at a character that the
// upgradables don't list.
inline constexpr const char* characterId = "1c000000-0000-4000-8000-000000000001";
// This is the second upgradable, unlocked with 0 xp, and the starting weapon selected for the
// character above. The weapon in shopOffers has a different id, ending in 2, and is not among the
// upgradables, so the two must not be merged.
inline constexpr const char* weaponId = "2b000000-0000-4000-8000-000000000001";

/// A whole login reply as the server writes it: every key of the reply, the state and the game configuration.
inline std::string loginReply() {
    // Several values are uneven on purpose of telling readers apart, so keep them when editing.
    // The rating is 1300 at the top but 9999 inside the user, claimedRewards holds 3 twice, one
    // skin part is both active and inactive, and hardCurrency is negative. Names such as doublers
    // and researchTokens stand for a number in the user and for a list at the top level, so a text
    // replacement needs enough context to hit the right one. The wheel has eight rewards, which
    // fits the indexes 0 to 7 that a spin reply may carry. The raw string ends at the first
    // closing parenthesis followed by a quote, so no value may contain that pair.
    return R"({
 "mmr": 1300,
 "userId": "0f8e2b7c-1111-4a2b-9c3d-000000000001",
 "loginToken": "7d6a1f0e-2222-4b3c-8d4e-000000000002",
 "sessionToken": "5e4f3a2b-3333-4c5d-9e6f-000000000003",
 "state": {
  "user": {"nickname": null, "softCurrency": 100, "hardCurrency": -3, "availableAdSpins": 2, "skinTokens": 5,
           "researchTokens": 7, "character": "1c000000-0000-4000-8000-000000000001",
           "chestKeys": {"poolKeys": 3, "spinKeys": 2, "lastChestKeysChange": 1700000000},
           "nextOffersRefresh": 0, "dailyQuestRefresh": 1700003600, "doublers": 1,
           "dailyQuests": {"e": [null, 10, 0], "m": [5, 20, 2], "h": [null, 3, 6]},
           "tutorialsPassed": 5, "claimedRewards": [3, 3, 7], "mmr": 9999, "expandedStorageLevel": 1,
           "campaignStage": 2},
  "upgradables": [{"guid": "1c000000-0000-4000-8000-000000000001", "xp": 250, "unlocked": true},
                  {"guid": "2b000000-0000-4000-8000-000000000001", "xp": 0, "unlocked": true}],
  "technologies": [{"id": "3a000000-0000-4000-8000-000000000001", "active": true},
                   {"id": "3a000000-0000-4000-8000-000000000002", "active": false}],
  "selectedStartingWeapons": {"1c000000-0000-4000-8000-000000000001": "2b000000-0000-4000-8000-000000000001"},
  "skinParts": {"1c000000-0000-4000-8000-000000000001": {"active": ["4d000000-0000-4000-8000-000000000001"],
                "inactive": ["4d000000-0000-4000-8000-000000000002", "4d000000-0000-4000-8000-000000000001"]}}
 },
 "serverStoredData": {"s": {"counter:name": "x"}, "i": {"counter:matches": 4}, "f": {"volume": 0.5}},
 "inbox": [{"id": "AAAAAAAAAAAAAAAAAAAAAQ", "createdOn": 1700000100, "payload": [0, 12]}],
 "gameProgress": {
  "intro": {"map": "5f000000-0000-4000-8000-000000000001", "rewards": {"softCurrency": 10, "hardCurrency": 0,
            "skinTokens": 0, "doublers": 0, "researchTokens": 0}, "enemyBots": []},
  "startingGameModeTutorial": {"map": "5f000000-0000-4000-8000-000000000002", "rewards": {"softCurrency": 0,
            "hardCurrency": 5, "skinTokens": 0, "doublers": 0, "researchTokens": 0}, "enemyBots": []},
  "startingGameMode": "team-deathmatch",
  "gameModeTutorials": {"payload": {"unlocksAt": 3, "map": "5f000000-0000-4000-8000-000000000003",
            "rewards": {"softCurrency": 0, "hardCurrency": 0, "skinTokens": 1, "doublers": 0, "researchTokens": 0},
            "playerBots": [], "enemyBots": []}},
  "levelRewards": [{"level": 2, "id": 3, "reward": {"type": "SoftCurrency", "amount": 50}}]
 },
 "chests": {"passiveIncomeRatio": 3600000, "passiveIncomeRate": {"default": 6, "vip1": 8, "vip2": 10},
            "keysToSpin": 3, "maxChestKeys": {"default": 10, "vip1": 15, "vip2": 20},
            "storageExtensionLevels": [{"amount": 5, "cost": 10}, {"amount": 5, "cost": 20}, {"amount": 10, "cost": 40}],
            "wheelOfFortune": {"rewards": [{"type": "soft-currency", "amount": 10}, {"type": "doubler", "amount": 1},
              {"type": "research-token", "amount": 2}, {"type": "skin-token", "amount": 3},
              {"type": "soft-currency", "amount": 20}, {"type": "doubler", "amount": 2},
              {"type": "research-token", "amount": 4}, {"type": "skin-token", "amount": 6}]}},
 "dailyQuestRewardMultiplier": {"default": 2, "vip1": 3, "vip2": 4},
 "shopOffers": [null, {"type": "soft-currency", "discount": 300, "currency": 500, "cost": 50},
                {"type": "weapon", "discount": 0, "weapon": "2b000000-0000-4000-8000-000000000002", "cost": 900}],
 "gold": [{"amount": 1000, "hardCurrency": 10, "badge": {"text": "Best", "bgColor": "#ff0000", "fgColor": "#fff"}}],
 "doublers": [{"amount": 1, "hardCurrency": 5, "badge": null}],
 "researchTokens": [], "skinTokens": [],
 "specialOffer": null,
 "matchRewards": {"table": [[100, {"keysGiven": 1, "isMajor": false}], [300, {"keysGiven": 2, "isMajor": true}]],
                  "defaultKeys": 1},
 "tokenExchange": {
  "fromWeapon": {"default": {"toWeapon": 1, "toStartingWeapon": 2, "toCharacter": 3},
                 "vip1": {"toWeapon": 1, "toStartingWeapon": 2, "toCharacter": 3},
                 "vip2": {"toWeapon": 1, "toStartingWeapon": 2, "toCharacter": 3}},
  "fromStartingWeapon": {"default": {"toWeapon": 4, "toStartingWeapon": 5, "toCharacter": 6},
                 "vip1": {"toWeapon": 4, "toStartingWeapon": 5, "toCharacter": 6},
                 "vip2": {"toWeapon": 4, "toStartingWeapon": 5, "toCharacter": 6}},
  "fromCharacter": {"default": {"toWeapon": 7, "toStartingWeapon": 8, "toCharacter": 9},
                 "vip1": {"toWeapon": 7, "toStartingWeapon": 8, "toCharacter": 9},
                 "vip2": {"toWeapon": 10, "toStartingWeapon": 11, "toCharacter": 12}}},
 "friendServiceConfig": {"port": 8081, "pingPeriod": 5000},
 "replaySenderConfig": {"port": 8082},
 "fbConversionEvents": {"eventsPlayerLevelReached": [{"level": 5, "eventName": "level5"}]},
 "isGoogleConnected": false, "showAutoRunButton": true,
 "vipState": {"vipLevel": 1, "expiresAt": 1800000000},
 "vip1": {"badge": null, "description": "Gold"}, "vip2": {"badge": null, "description": "Platinum"},
 "techCostLadder": [10, 20, 40], "techLevelLadder": [0, 2, 4],
 "serverPrefsWaitForStore": 2000, "serverPrefsForceStoreAfter": 10000,
 "showInGameStats": 7, "showClaimPromoCode": true, "showUnlockTalentTutorial": false, "showPlayerLevels": true,
 "showBotIcons": false,
 "mmrRanks": [[0, 999], [1000, 1499], [1500, 1999]],
 "feedback": {"showFeedbackPopupAfterMatch": true, "title": "t", "description": "d", "fillFormDescription": "f",
              "textGood": "g", "textMeh": "m", "textBad": "b", "afterFeedbackTitle": "a", "afterFeedbackInfo": ""},
 "discordUrl": "https://chat.example.com/stravelle", "discordExclusiveMessage": "Join us",
 "changeNicknameCost": 50, "rankedSelectionEnabled": true,
 "logInEvents": [{"int": {"n": 1}, "double": {"x": 2}, "string": {"s": "v"}, "bool": {"b": true}, "name": "login",
                  "emitOn": 3}],
 "characterLevelUpResearchTokens": {"multiplier": "1.5", "addition": 2},
 "techsCanBeAdditive": true, "techsCanBeAdditiveCampaign": false,
 "adSpinsGivenAfterNormalSpin": 2, "adsEnabled": false,
 "maxCampaignStage": 12, "tokensNeededToLaunchCampaign": 3
})";
}

} // namespace online::fixtures
