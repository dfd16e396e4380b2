/*
 * Drives the server's routes as a game client does, from login through shop, research, matches,
 * quests and level rewards, and checks both the answers and what was stored. The fixture's tests
 * start from the first login of a rich new player and compare later logins with it. Refusals are
 * checked by status or error, and several also by a state that stayed the same. Two tests write
 * campaign progress straight into the database during a restart, then log in again with a login
 * token kept from before.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "core/exts/encodings.h"
#include "core/json/json.h"
#include "server/content/game_content.h"
#include "server/game/rules.h"
#include "server/matchmaking/match_assembly.h"
#include "server/store/database.h"
#include "server/store/player_state.h"
#include "server/support/played_stage.h"
#include "server/support/served_player.h"
#include "server/support/server_fixture.h"
#include "sim/values/byte_tools.h"
#include "sim/values/match_credit.h"

namespace server::testing {
namespace {

namespace fs = std::filesystem;

const std::string rook = assetGuid("characters/rook");
const std::string floe = assetGuid("characters/floe");
const std::string pistol = assetGuid("weapons/pistol");
const std::string smg = assetGuid("weapons/smg");
const std::string flamethrower = assetGuid("weapons/flamethrower");

// The default content as it stands on disk, loaded once and shared by the tests. The edits that a
// test's server gets are not in it, so starting balances must not be read from here; prices, slots
// and technologies are.
const GameContent& content() {
    static const auto loaded = GameContent::load(defaultContentDir(), defaultContentDir().parent_path());
    return *loaded;
}

// Each edit pairs a piece of the content's text with the text that takes its place, as in
// "softCurrency: 500" becoming "softCurrency: 200".
LocalServerOptions playerWith(const fs::path& folder,
                              std::initializer_list<std::pair<const char*, const char*>> edits) {
    return servedContent(quiet(), folder, edits);
}

/// A new player who can afford everything, with quests that one won match of Rook's completes.
LocalServerOptions richPlayer(const fs::path& folder) {
    LocalServerOptions options = servedContent(shortMatches(quiet()), folder,
                                               {{"softCurrency: 500", "softCurrency: 100000"},
                                                {"hardCurrency: 25", "hardCurrency: 100000"},
                                                {"researchTokens: 10", "researchTokens: 1000"},
                                                {"poolKeys: 5", "poolKeys: 20"}},
                                               {});
    // Written after servedContent, so that this version of the quests is the one left in the
    // folder. The stream is a temporary, closed at the end of the statement and so before a server
    // can read the file. Each quest pays 5 keys, and the sums 5, 10 and 15 in the tests below rest
    // on that.
    std::ofstream(folder / "quests.yaml") << "refreshHours: 24\nrewardKeys: {e: 5, m: 5, h: 5}\n"
                                             "easy: [[1, 6]]\nmedium: [[1, 6]]\nhard: [[1, [4, $characters/rook]]]\n";
    return options;
}

// Gives the first item whose text under the key equals the value, or null when there is none. The
// pointer leads into the given list, so the login reply it came from must outlive it.
const JsonNode* findIn(const JsonNode& list, std::string_view key, std::string_view value) {
    for (const JsonNode& item : *list.asList()) {
        if (textAt(item, key) == value) return &item;
    }
    return nullptr;
}

// False both for an item that the state does not list and for one listed as still locked.
bool unlocked(const JsonNode& login, const std::string& guid) {
    const JsonNode* found = findIn(at(login, "state.upgradables"), "guid", guid);
    return found && at(*found, "unlocked") == JsonNode(true);
}

// Adds match play to the served player. Winning a stage goes through a real launch and report, so
// quests, keys, rating and campaign progress change by the same routes that the tests check
// afterwards.
class GameRoutes : public ServedPlayer<richPlayer> {
protected:
    // The time handed to the played matches. A test that needs a match near a refresh sets it
    // before calling winStage.
    std::int64_t now = 1'800'000'000;
    // Used by the tests that call playStage themselves, which raise it so that each match gets its
    // own seed. winStage passes a fixed 1 instead.
    std::uint32_t seed = 1;
    /// Plays `stage` and wins it, the player's moves chosen for it; the reply of the match's report, whose quests'
    /// progress is the client's count.
    JsonNode winStage(std::uint32_t stage) {
        // A few launches, in case the bots decide a match whatever the player does.
        for (int launch = 0; launch < 4; ++launch) {
            // A std::runtime_error from the match or from its report leads to the next launch, up
            // to four. Other exceptions leave the method and fail the test. After the fourth the
            // failure is recorded without ending the test, and the caller gets an empty node.
            try {
                const PlayedStage played = playStage(fixture, client, now, stage, 1, true);
                return json("match-finished", played.report());
            } catch (const std::runtime_error&) {
            }
        }
        ADD_FAILURE() << "stage " << stage << " was never won";
        return {};
    }
    /// The same for an unlock: the acknowledgement, or the shop's whole row when an offer's goods were unlocked.
    void expectUnlocked(std::string_view route, JsonObject body) {
        const Reply reply = client.action(route, std::move(body));
        EXPECT_EQ(reply.status, 200) << route << ": " << reply.body;
        // Which answer comes depends on the offers that were drawn for this player, which a test
        // cannot know beforehand, so both are accepted. When it is the row, it must still have its
        // full number of slots.
        if (reply.body == "\"OK\"") return;
        EXPECT_EQ(at(reply.json(), "shopOffers").asList()->size(), content().offerSlots) << route << ": " << reply.body;
    }
};

TEST_F(GameRoutes, FirstLoginCarriesTheStateAndEveryConfigurationKey) {
    constexpr std::string_view configurationKeys[] = {"gameProgress",
                                                      "chests",
                                                      "dailyQuestRewardMultiplier",
                                                      "shopOffers",
                                                      "gold",
                                                      "doublers",
                                                      "researchTokens",
                                                      "skinTokens",
                                                      "specialOffer",
                                                      "matchRewards",
                                                      "tokenExchange",
                                                      "friendServiceConfig",
                                                      "replaySenderConfig",
                                                      "relayConfig",
                                                      "fbConversionEvents",
                                                      "isGoogleConnected",
                                                      "showAutoRunButton",
                                                      "vipState",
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
                                                      "maxCampaignStage",
                                                      "tokensNeededToLaunchCampaign"};
    // Holds the list itself to its length, so that a key dropped from it by mistake is noticed and
    // the total below keeps its meaning.
    EXPECT_EQ(std::size(configurationKeys), 43u);
    // Looking up a missing key throws, while a key whose value is null counts as present.
    for (const std::string_view key : configurationKeys) EXPECT_NO_THROW(at(first, key)) << key;
    // Besides the state and the tokens, the reports the state holds: none yet.
    EXPECT_EQ(Json::Serialize(at(first, "creditedMatchReports")), "[]");
    // The reply has 8 + 43 = 51 keys at its top level. The lookups above catch a missing key, and
    // this count catches one that was added without being listed here.
    EXPECT_EQ(first.asObject()->size(), 8 + std::size(configurationKeys));

    EXPECT_EQ(textAt(first, "state.user.character"), rook);
    EXPECT_EQ(textAt(first, "state.selectedStartingWeapons." + rook), pistol);
    EXPECT_TRUE(at(first, "state.user.nickname").isNull());
    EXPECT_EQ(at(first, "chests.wheelOfFortune.rewards").asList()->size(), 8u);
    EXPECT_NE(at(first, "characterLevelUpResearchTokens.multiplier").asText(), nullptr);
    EXPECT_FALSE(at(first, "techCostLadder").asList()->empty());
    EXPECT_EQ(integerAt(first, "replaySenderConfig.port"), fixture.server->replayPort());
    // The relay's name server, on the host that the player reached this server at.
    EXPECT_EQ(integerAt(first, "relayConfig.port"), fixture.server->relayPort());
    EXPECT_EQ(at(first, "inbox").asList()->size(), 0u);
    for (const char* token : {"userId", "loginToken", "sessionToken"}) EXPECT_EQ(textAt(first, token).size(), 36u);
}

TEST_F(GameRoutes, LoginTokenFindsTheAccountAndEndsItsOlderSession) {
    // Copied first, because the next login replaces the client's session token with the new one.
    const std::string oldSession = client.sessionToken;
    const JsonNode again = client.login();
    EXPECT_EQ(textAt(again, "userId"), textAt(first, "userId"));
    EXPECT_EQ(textAt(again, "loginToken"), textAt(first, "loginToken"));
    EXPECT_NE(client.sessionToken, oldSession);
    expectOk("select-character", {{"id", rook}});

    // A second client that holds nothing but the old session, while the test's own client goes on
    // with the new one.
    GameClient stale = fixture.client();
    stale.sessionToken = oldSession;
    for (const std::string_view route : {"select-character", "leaderboard-casual", "store-server-prefs"}) {
        const Reply reply = stale.action(route, {{"id", rook}});
        // An ended session is answered with status 200 and an error in the body, unlike an action
        // that the rules refuse, which gets 409. Checking the status alone would therefore miss
        // it.
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, R"({"error":"bad-session-token"})") << route;
    }
}

TEST_F(GameRoutes, CredentialsAreStoredOnlyAsHashes) {
    expectOk("register-fcm-token", {{"token", "push-token-that-must-not-be-stored"}});
    // The files are read once the server has stopped, so that nothing writes to them during the
    // search.
    fixture.server->stop();
    std::string stored;
    for (const auto& entry : fs::directory_iterator(fixture.data.path())) {
        std::ifstream in(entry.path(), std::ios::binary);
        // The bytes of all the files in the folder are joined, so the search covers whatever lies
        // beside the main database file too, without having to know any names.
        stored.append(std::istreambuf_iterator<char>(in), {});
    }
    for (const std::string& secret :
         {client.loginToken, client.sessionToken, std::string("push-token-that-must-not-be-stored")})
        EXPECT_EQ(stored.find(secret), std::string::npos) << secret;
}

// Runs a chain of actions that build on each other and then checks them all against one login. The
// order is needed: a character, weapon, technology or skin part must be owned before it can be
// selected or activated.
TEST_F(GameRoutes, SessionActionsChangeTheStoredState) {
    const Upgradable& tree = *content().findUpgradable(rook);
    const std::string second = tree.technologySlots[1];
    // Every character owns the default part of each type; its rig's wardrobe names it.
    const std::string defaultHat = assetGuid("skins/floe/hat default");
    expectUnlocked("unlock-character", {{"id", floe}, {"startingWeapon", pistol}});
    // This code gives Floe together with a hat. She is owned already at this point, but the hat
    // must still arrive, since it is selected further down.
    EXPECT_EQ(textAt(json("claim-promo-code", {{"code", "dressup"}}), "type"), "character-with-skin");
    expectOk("select-character", {{"id", floe}});
    expectUnlocked("unlock-starting-weapon", {{"id", smg}});
    expectOk("select-starting-weapon", {{"character", floe}, {"id", smg}});
    expectOk("unlock-technology", {{"upgradable", rook}, {"id", second}});
    expectOk("activate-technology", {{"id", second}});
    // The request names the price along with the amount, and the two must fit the content: a
    // hundred doublers for 1 are refused in a test below.
    expectOk("purchase-for-hard-currency",
             {{"kind", "doubler"}, {"item", JsonObject{{"amount", 1u}, {"hardCurrency", 20u}}}});
    expectOk("select-skin-part", {{"character", floe}, {"kind", "hat"}, {"id", givenHat}});
    // Going back to the default moves the given hat to the inactive parts, where it stays owned.
    // That is why the two lists checked at the end hold one hat each.
    expectOk("select-skin-part", {{"character", floe}, {"kind", "hat"}, {"id", defaultHat}});
    expectOk("collect-feedback", {{"rating", "good"}, {"feedback", "More maps, please."}});

    const JsonNode state = client.login();
    EXPECT_EQ(textAt(state, "state.user.character"), floe);
    EXPECT_TRUE(unlocked(state, floe));
    EXPECT_TRUE(unlocked(state, smg));
    // The unlocks of Floe and the smg cost 2300 together, which leaves 97700. The promo code's
    // character, owned by then, pays nothing in this currency.
    EXPECT_EQ(integerAt(state, "state.user.softCurrency"), 100000 - 2000 - 300);
    EXPECT_EQ(textAt(state, "state.selectedStartingWeapons." + floe), smg);
    const JsonNode* technology = findIn(at(state, "state.technologies"), "id", second);
    ASSERT_NE(technology, nullptr);
    EXPECT_EQ(at(*technology, "active"), JsonNode(true));
    // The row's default technology belongs to the tree and was not activated here, so it has no
    // entry of its own among the stored ones.
    EXPECT_EQ(findIn(at(state, "state.technologies"), "id", tree.technologySlots[0]), nullptr);
    EXPECT_EQ(integerAt(state, "state.user.researchTokens"), 1000 - 5);
    // One doubler that a new player starts with and the one bought above for 20.
    EXPECT_EQ(integerAt(state, "state.user.doublers"), 2);
    EXPECT_EQ(integerAt(state, "state.user.hardCurrency"), 100000 - 20);
    EXPECT_EQ(Json::Serialize(at(state, "state.skinParts." + floe + ".active")), "[\"" + defaultHat + "\"]");
    EXPECT_EQ(Json::Serialize(at(state, "state.skinParts." + floe + ".inactive")), "[\"" + givenHat + "\"]");
}

TEST_F(GameRoutes, ShopOfferIsChargedGrantedAndReplaced) {
    const JsonNode offer = at(first, "shopOffers").asList()->front();
    const std::string type = textAt(offer, "type");
    // The starting weapon is sent whatever the offer is, because the kind of the first slot is
    // known only after the draw.
    const JsonNode used = json("use-shop-offer", {{"index", 0u}, {"startingWeapon", pistol}});
    const JsonNode state = client.login();
    // The kind of offer decides the currency: characters and weapons cost soft currency, skin
    // parts cost skin tokens, and the rest cost hard currency. The named balance must fall by
    // exactly the offer's cost.
    const std::string_view balance = type == "character" || type == "weapon" ? "softCurrency"
                                     : type == "skin-part"                   ? "skinTokens"
                                                                             : "hardCurrency";
    EXPECT_EQ(integerAt(state, "state.user." + std::string(balance)),
              integerAt(first, "state.user." + std::string(balance)) - integerAt(offer, "cost"))
        << type;
    if (type == "character") {
        EXPECT_TRUE(unlocked(state, textAt(offer, "character")));
    }
    if (type == "weapon") {
        EXPECT_TRUE(unlocked(state, textAt(offer, "weapon")));
    }
    // The new offer in the answer must also be the stored one, in the same slot, and must differ
    // from the one just used.
    EXPECT_EQ(at(state, "shopOffers").asList()->front(), at(used, "newOffer"));
    EXPECT_NE(at(used, "newOffer"), offer);
}

TEST_F(GameRoutes, AnArmoryUnlockOfAnOfferedItemDrawsItsSlotAgainAndAnswersTheWholeRow) {
    JsonList row = *at(first, "shopOffers").asList();
    ASSERT_EQ(row.size(), content().offerSlots);
    // Searches the row anew at every call. It holds the row by reference, so after the row is
    // replaced at the end of a pass it finds the next offer to unlock. Empty slots are null and
    // must be skipped before their type is read.
    const auto offered = [&] {
        return std::ranges::find_if(row, [](const JsonNode& offer) {
            return !offer.isNull() && (textAt(offer, "type") == "character" || textAt(offer, "type") == "weapon");
        });
    };
    // Four slots from a pool with three offers of neither kind: at least one is a character's or a weapon's.
    ASSERT_NE(offered(), row.end());
    // Each in turn, until no offered goods are left to unlock; the first draw still has the pool's unshown offers.
    for (int unlocks = 0; offered() != row.end(); ++unlocks) {
        const auto slot = std::size_t(offered() - row.begin());
        // A copy, kept for the comparison with what the slot holds after the draw.
        const JsonNode offer = row[slot];
        const std::string type = textAt(offer, "type");
        const JsonNode reply =
            type == "character"
                ? json("unlock-character", {{"id", textAt(offer, "character")}, {"startingWeapon", pistol}})
                : json("unlock-starting-weapon", {{"id", textAt(offer, "weapon")}});
        ASSERT_TRUE(reply.asObject()) << type;
        // Refers into the reply, which therefore has to live until the row has been copied from it
        // at the end of the pass.
        const JsonList& drawn = *at(reply, "shopOffers").asList();
        ASSERT_EQ(drawn.size(), row.size());
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i != slot) {
                EXPECT_EQ(drawn[i], row[i]) << "slot " << i << " kept its offer";
            }
        }
        EXPECT_NE(drawn[slot], offer);
        // Four of seven offers show at first, so three are left to draw from. Later passes may
        // find the pool used up, and then an empty slot is a right answer.
        if (unlocks == 0) {
            EXPECT_FALSE(drawn[slot].isNull());
        }
        // Stored: the next login shows the same row.
        EXPECT_EQ(Json::Serialize(at(client.login(), "shopOffers")), Json::Serialize(at(reply, "shopOffers")));
        row = drawn;
    }
    // Goods that no slot offers leave the row as it is, and the unlock is only acknowledged.
    expectOk("unlock-starting-weapon", {{"id", flamethrower}});
    EXPECT_EQ(Json::Serialize(at(client.login(), "shopOffers")), Json::Serialize(JsonNode(row)));
}

TEST_F(GameRoutes, APromoCodeThatGivesAnOfferedCharacterDrawsItsSlotAgainAndAnswersTheWholeRow) {
    // A new player whose shop offers Floe, whom the code gives: four of the pool's seven offers show, so few are made.
    GameClient player = fixture.client();
    JsonList row;
    const auto floesSlot = [&] {
        // Gives the row's size when no slot offers Floe, which is what the loop below tests for.
        return std::size_t(std::ranges::find_if(row,
                                                [](const JsonNode& offer) {
                                                    return !offer.isNull() && textAt(offer, "type") == "character" &&
                                                           textAt(offer, "character") == floe;
                                                }) -
                           row.begin());
    };
    for (int players = 0; row.empty() || floesSlot() == row.size(); ++players) {
        // Each new client logs in as a new player with a draw of its own. The limit ends the test
        // after 64 players instead of letting it loop for ever when the offer does not turn up.
        ASSERT_LT(players, 64) << "no new player's shop offered Floe";
        player = fixture.client();
        // The list is copied out in the same statement, because the login reply it belongs to is a
        // temporary that ends there.
        row = *at(player.login(), "shopOffers").asList();
    }
    const std::size_t slot = floesSlot();
    const Reply reply = player.action("claim-promo-code", {{"code", "dressup"}});
    ASSERT_EQ(reply.status, 200) << reply.body;
    const JsonNode answered = reply.json();
    // Claimed by a player who does not own Floe yet, so the answer carries both the reward and the
    // redrawn row.
    EXPECT_EQ(textAt(answered, "type"), "character-with-skin");
    EXPECT_EQ(textAt(answered, "rewards.character"), floe);
    const JsonList& drawn = *at(answered, "shopOffers").asList();
    ASSERT_EQ(drawn.size(), row.size());
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i != slot) {
            EXPECT_EQ(drawn[i], row[i]) << "slot " << i << " kept its offer";
        }
    }
    EXPECT_FALSE(drawn[slot].isNull()) << "the pool still has offers that were not shown";
    EXPECT_NE(drawn[slot], row[slot]);
    EXPECT_EQ(Json::Serialize(at(player.login(), "shopOffers")), Json::Serialize(JsonNode(drawn)));
    // Goods that no slot offers leave the row as it is, and the reply is the code's alone.
    const Reply currency = player.action("claim-promo-code", {{"code", "welcome"}});
    // The whole body is compared, so that a row of offers added to this reply would fail the test.
    EXPECT_EQ(currency.body, R"({"type":"hard-currency","hardCurrency":50})");
    EXPECT_EQ(Json::Serialize(at(player.login(), "shopOffers")), Json::Serialize(JsonNode(drawn)));
}

// A level's reward of goods that a shop offer shows, a starting weapon or a character, draws that slot again and
// answers with the whole row, as an unlock and a promo code do.
TEST_F(GameRoutes, ALevelsRewardOfOfferedGoodsDrawsItsSlotAgainAndAnswersTheWholeRow) {
    const struct {
        std::int16_t rewardId;
        // Serves twice: as the offer's type and as the name of the field that holds its goods, so
        // a weapon's offer is matched by its "weapon" field and a character's by its "character"
        // field.
        std::string_view type;
        std::string goods;
    } cases[] = {{2, "weapon", smg}, {8, "character", assetGuid("characters/marlo")}};
    // What has to survive the restart: the token that finds the account again, the row as it was
    // before the reward, and the slot in it that shows the goods.
    struct Offered {
        std::string loginToken;
        JsonList row;
        std::size_t slot = 0;
    };
    // For each, a new player whose shop offers its goods: four of the pool's seven offers show.
    std::vector<Offered> offered;
    for (const auto& c : cases) {
        for (int players = 0;; ++players) {
            ASSERT_LT(players, 64) << "no new player's shop offered " << c.goods;
            GameClient player = fixture.client();
            JsonList row = *at(player.login(), "shopOffers").asList();
            const auto found = std::ranges::find_if(row, [&](const JsonNode& offer) {
                return !offer.isNull() && textAt(offer, "type") == c.type && textAt(offer, c.type) == c.goods;
            });
            if (found == row.end()) continue;
            // Worked out before the row is moved into the list below, since the iterator points
            // into that row.
            const auto slot = std::size_t(found - row.begin());
            offered.push_back({player.loginToken, std::move(row), slot});
            break;
        }
    }
    // Their campaigns won as far as every level's reward.
    const fs::path file = fixture.server->databaseFile();
    // The progress is written from within the restart and not while the test is sending actions.
    // The update names no account, so it reaches all of them, also the players whose shops were
    // passed over above.
    fixture.restart([&] {
        Database database(file);
        Statement(database, "UPDATE accounts SET state = json_set(state, '$.user.campaignStage', 10)").run();
    });
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const auto& [loginToken, row, slot] = offered[i];
        SCOPED_TRACE(c.goods);
        GameClient player = fixture.client();
        // Set before the login, which then finds the stored account and its row instead of making
        // a new player.
        player.loginToken = loginToken;
        (void)player.login();
        // Sent for the weapon's reward as well, though it is the character's that comes with a
        // starting weapon.
        const Reply reply = player.action("claim-level-reward", {{"rewardId", c.rewardId}, {"startingWeapon", pistol}});
        ASSERT_EQ(reply.status, 200) << reply.body;
        const JsonNode answered = reply.json();
        // An object here means that the row came along. Goods that no slot offered would be
        // answered with a plain acknowledgement.
        ASSERT_TRUE(answered.asObject()) << reply.body;
        const JsonList& drawn = *at(answered, "shopOffers").asList();
        ASSERT_EQ(drawn.size(), row.size());
        for (std::size_t other = 0; other < row.size(); ++other) {
            if (other != slot) {
                EXPECT_EQ(drawn[other], row[other]) << "slot " << other << " kept its offer";
            }
        }
        EXPECT_FALSE(drawn[slot].isNull()) << "the pool still has offers that were not shown";
        EXPECT_NE(drawn[slot], row[slot]);
        const JsonNode state = player.login();
        EXPECT_TRUE(unlocked(state, c.goods));
        EXPECT_EQ(Json::Serialize(at(state, "shopOffers")), Json::Serialize(JsonNode(drawn)));
    }
}

TEST_F(GameRoutes, ActionsThatTheRulesRefuseChangeNothing) {
    // Each request is refused because of the content or the player's state: a price that does not
    // match, a quest not finished, a stage not reached, a weapon's id where a character's belongs,
    // a message that is not in the inbox, a wheel reward that was not won, and a campaign stage
    // too far ahead.
    const struct {
        std::string_view route;
        JsonObject body;
    } refused[] = {
        {"purchase-for-hard-currency",
         {{"kind", "doubler"}, {"item", JsonObject{{"amount", 100u}, {"hardCurrency", 1u}}}}},
        {"claim-daily-quest-reward", {{"id", "e"}}},
        {"claim-level-reward", {{"rewardId", 1}, {"startingWeapon", pistol}}},
        {"select-character", {{"id", smg}}},
        {"use-inbox-msgs", {{"ids", JsonList{"AAAAAAAAAAAAAAAAAAAAAA"}}}},
        {"double-wheel-of-fortune-reward", {}},
        {"launch-campaign", {{"stage", 3u}}},
    };
    for (const auto& [route, body] : refused) EXPECT_EQ(client.action(route, body).status, 409) << route;
    // One comparison covers all the refusals. It also requires that logging in again leaves the
    // state as it was.
    const JsonNode state = client.login();
    EXPECT_EQ(Json::Serialize(at(state, "state")), Json::Serialize(at(first, "state")));
}

// For the tests that start a server of their own and so have no fixture's client. Both the status
// and the body are checked, because an error can come with status 200, as an ended session's does.
Reply expectOkReply(GameClient& client, std::string_view route, JsonObject body) {
    Reply reply = client.action(route, std::move(body));
    EXPECT_EQ(reply.status, 200) << route << ": " << reply.body;
    EXPECT_EQ(reply.body, "\"OK\"") << route;
    return reply;
}

TEST(LoginRoutes, TheLoginNamesTheRelayOfItsOwnThatAServerWithoutOneSendsItsPlayersTo) {
    struct Case {
        int relayPort;
        std::string expected;
    };
    for (const Case& c : {Case{7400, R"({"port":7400})"}, Case{0, "null"}}) {
        LocalServerOptions options = quiet();
        // No relay runs here, so the port in the login can come only from the option. A port of
        // 7400 is passed on unchanged, while 0 stands for no relay and must give null, not an
        // address with port 0.
        options.startRelay = false;
        options.relayPort = c.relayPort;
        ServerFixture fixture(options);
        GameClient client = fixture.client();
        EXPECT_EQ(Json::Serialize(at(client.login(), "relayConfig")), c.expected) << c.relayPort;
    }
}

TEST(BudgetRoutes, APriceAboveTheBalanceOrAnItemNotOwnedIsRefusedAndChangesNothing) {
    const Upgradable& tree = *content().findUpgradable(rook);
    // Sent twice, first as a purchase that is paid and later as one that is refused. With the same
    // body, the spent balance is all that differs between the two.
    const JsonObject doubler{{"kind", "doubler"}, {"item", JsonObject{{"amount", 1u}, {"hardCurrency", 20u}}}};
    // Declared before the server, and so destroyed after it, since the server works from the
    // content in this folder.
    DataDir folder;
    // Exactly the price of a weapon, a doubler and a first technology.
    ServerFixture fixture(playerWith(folder.path(), {{"softCurrency: 500", "softCurrency: 200"},
                                                     {"hardCurrency: 25", "hardCurrency: 20"},
                                                     {"researchTokens: 10", "researchTokens: 5"}}));
    GameClient client = fixture.client();
    client.login();
    expectOkReply(client, "unlock-starting-weapon", {{"id", flamethrower}});
    expectOkReply(client, "purchase-for-hard-currency", doubler);
    expectOkReply(client, "unlock-technology", {{"upgradable", rook}, {"id", tree.technologySlots[1]}});
    // The first name is free.
    expectOkReply(client, "set-nickname", {{"nickname", "Budget"}});
    // Owned without a purchase: a row's first technology and a character's default parts.
    expectOkReply(client, "activate-technology", {{"id", tree.technologySlots[0]}});
    // Takes the row back from its default, so that the state compared below holds an entry for
    // both technologies.
    expectOkReply(client, "activate-technology", {{"id", tree.technologySlots[1]}});
    expectOkReply(client, "select-skin-part",
                  {{"character", rook}, {"kind", "torso"}, {"id", assetGuid("skins/rook/torso default")}});
    // Taken after the last action that succeeds, so that what follows is compared with a state to
    // which just the refused requests were added.
    const JsonNode before = client.login();
    // 200 - 200, 20 - 20 and 5 - 5: with nothing left, any price at all is too high.
    for (const char* balance : {"softCurrency", "hardCurrency", "researchTokens"})
        EXPECT_EQ(integerAt(before, std::string("state.user.") + balance), 0) << balance;

    // The error tells which rule refused. Floe with an unowned smg is answered "not-owned" though
    // the balance is empty too, so the weapon's ownership is checked before the price. The same
    // request with the owned pistol gets as far as the price. The second nickname costs something,
    // where the first was free.
    const struct {
        std::string_view route;
        JsonObject body;
        std::string_view error;
    } refused[] = {
        {"unlock-character", {{"id", floe}, {"startingWeapon", pistol}}, "not-enough-currency"},
        {"unlock-character", {{"id", floe}, {"startingWeapon", smg}}, "not-owned"},
        {"unlock-starting-weapon", {{"id", smg}}, "not-enough-currency"},
        {"unlock-technology", {{"upgradable", rook}, {"id", tree.technologySlots[2]}}, "not-enough-research-tokens"},
        {"purchase-for-hard-currency", doubler, "not-enough-currency"},
        {"set-nickname", {{"nickname", "Spender"}}, "not-enough-currency"},
        {"select-character", {{"id", floe}}, "not-owned"},
        {"select-starting-weapon", {{"character", rook}, {"id", smg}}, "not-owned"},
        {"select-skin-part", {{"character", rook}, {"kind", "hat"}, {"id", givenHat}}, "not-owned"},
        // Defaults belong to their own character.
        {"select-skin-part",
         {{"character", rook}, {"kind", "torso"}, {"id", assetGuid("skins/floe/torso default")}},
         "not-owned"},
        {"activate-technology", {{"id", tree.technologySlots[2]}}, "not-owned"},
        // An id of no tree would stay in the player's state for good.
        {"activate-technology", {{"id", "0d5c4c9e-6b8a-4f0e-9a43-2d7e5b1c8f00"}}, "unknown-technology"},
    };
    for (const auto& [route, body, error] : refused) {
        const Reply reply = client.action(route, body);
        EXPECT_EQ(reply.status, 409) << route;
        EXPECT_EQ(reply.body, Json::Serialize(JsonObject{{"error", error}})) << route;
    }
    const JsonNode after = client.login();
    EXPECT_EQ(Json::Serialize(at(after, "state")), Json::Serialize(at(before, "state")));
}

TEST_F(GameRoutes, ALevelsRewardWaitsForItsCampaignStageAsTheMenuShowsIt) {
    // The same request succeeds below, so the win in between is what makes the difference.
    EXPECT_EQ(client.action("claim-level-reward", {{"rewardId", 1}, {"startingWeapon", pistol}}).status, 409);
    (void)winStage(0);
    expectOk("claim-level-reward", {{"rewardId", 1}, {"startingWeapon", pistol}});
}

/// Every player's name of a match's teams, users and bots alike.
std::vector<std::string> namesIn(const JsonNode& gameModeWithTeams) {
    std::vector<std::string> names;
    for (const char* team : {"teamA", "teamB"}) {
        for (const char* side : {"users", "bots"}) {
            // Users and bots are objects keyed by player, so the names are in the values. Both
            // sides of both teams must be present, even when one is empty.
            for (const JsonMember& member : *at(gameModeWithTeams, format("{0}.{1}", team, side)).asObject())
                names.push_back(textAt(member.Value, "name"));
        }
    }
    // Sorted so that teams and order do not matter to the comparison. Repeated names stay in the
    // list, so two players with the same name would show.
    std::ranges::sort(names);
    return names;
}

TEST_F(GameRoutes, BotsOfOneMatchTakeNamesThatNoOtherPlayerOfItHas) {
    // A player named as a bot kind: its bots of that kind must be told apart from it too.
    expectOk("set-nickname", {{"nickname", "Cadet"}});
    const JsonNode campaign = json("launch-campaign", {{"stage", 0u}});
    // The player keeps the plain name, and the three bots of that kind count on from 2.
    EXPECT_EQ(namesIn(at(campaign, "gameModeWithTeams")),
              (std::vector<std::string>{"Cadet", "Cadet 2", "Cadet 3", "Cadet 4"}));

    // One player alone in a matched match of three against three: five bots of the two kinds nearest in rating.
    Random random(3);
    // The match is assembled directly from a player's state, without a server or a queue. The
    // fixed seed keeps the outcome the same from run to run.
    PlayerState player = newPlayerState(content(), 1'700'000'000, random);
    player.nickname = some(std::string("Scrapper"));
    const PlannedMatch match{"payload", false, "", {{"a", {"a"}, {"payload"}}}};
    const auto replies = assembleMatch(content(), match, {{"a", player}}, MatchmakingOptions{}, random);
    ASSERT_EQ(replies.size(), 1u);
    // The player holds the plain "Scrapper", so the three bots of that kind start at 2. Nobody
    // else is called "Warden", so the first bot of that kind keeps the plain name and the second
    // becomes "Warden 2". That makes five bots and one player.
    EXPECT_EQ(namesIn(at(replies[0].second, "gameModeWithTeams")),
              (std::vector<std::string>{"Scrapper", "Scrapper 2", "Scrapper 3", "Scrapper 4", "Warden", "Warden 2"}));
}

TEST_F(GameRoutes, ADoublerDoublesTheMatchsKeysAsTheRewardScreenShowsThemAndTakesThePoolsShareOnce) {
    // The new player holds one doubler: the first match is doubled, the second is not.
    for (const bool doubled : {true, false}) {
        // Read again for each match, because the pool and the spin keys have moved since the one
        // before.
        const JsonNode before = client.login();
        const std::int64_t pool = integerAt(before, "state.user.chestKeys.poolKeys");
        const std::int64_t spin = integerAt(before, "state.user.chestKeys.spinKeys");
        const JsonNode finished = json("match-finished", playStage(fixture, client, now, 0, seed++).report());
        ASSERT_EQ(at(finished, "double"), JsonNode(doubled));
        // What left the pool is the match's share before doubling. If 3 keys leave it, the spin
        // keys must rise by 6 in the doubled match and by 3 in the other, while the pool loses 3
        // in both.
        const std::int64_t fromPool = pool - integerAt(finished, "chestKeys.poolKeys");
        EXPECT_GT(fromPool, 0) << "doubled " << doubled;
        EXPECT_EQ(integerAt(finished, "chestKeys.spinKeys") - spin,
                  detrix::credit::doubled(std::uint32_t(fromPool), doubled));
        // The report's answer and the stored state must agree, or the reward screen would show
        // keys that the player does not have.
        const JsonNode stored = client.login();
        EXPECT_EQ(integerAt(stored, "state.user.chestKeys.spinKeys"), integerAt(finished, "chestKeys.spinKeys"));
    }
}

TEST_F(GameRoutes, FinishedMatchLeadsToQuestLevelAndInboxRewards) {
    // A campaign stage, whose win reaches the first level's reward.
    const JsonNode finished = winStage(0);
    EXPECT_EQ(textAt(finished, "winStatus"), "won");
    // The won match raises the rating by 20.
    EXPECT_EQ(integerAt(finished, "mmrChange.current"), integerAt(finished, "mmrChange.previous") + 20);
    for (const char* quest : {"e", "m", "h"}) {
        const JsonList& entry = *at(finished, std::string("dailyQuests.") + quest).asList();
        // The two numbers of a quest's entry are equal once it is complete.
        EXPECT_EQ(entry[0], entry[1]) << quest;
    }

    // Noted after the match's own keys and before any quest is claimed, so that the sum at the end
    // holds quest keys alone.
    const std::int64_t spinKeys = integerAt(finished, "chestKeys.spinKeys");
    expectOk("claim-daily-quest-reward", {{"id", "e"}});
    // A second claim of the same quest, like that of the level's reward below, is refused and must
    // not pay again.
    EXPECT_EQ(client.action("claim-daily-quest-reward", {{"id", "e"}}).status, 409);
    expectOk("claim-level-reward", {{"rewardId", 1}, {"startingWeapon", pistol}});
    EXPECT_EQ(client.action("claim-level-reward", {{"rewardId", 1}, {"startingWeapon", pistol}}).status, 409);

    // The medium and hard quests were completed and not claimed: their keys wait in the inbox.
    fixture.server->setNow(std::max(now, integerAt(first, "state.user.dailyQuestRefresh")));
    const JsonNode refreshed = json("refresh-daily-quests");
    const std::string message = textAt(refreshed, "maybeMsg.id");
    EXPECT_EQ(message.size(), 22u);
    // The two unclaimed quests at 5 keys each make 10. The easy one was claimed and is left out.
    EXPECT_EQ(Json::Serialize(at(refreshed, "maybeMsg.payload")), "[0,10]");
    const JsonNode withMessage = client.login();
    ASSERT_EQ(at(withMessage, "inbox").asList()->size(), 1u);
    EXPECT_EQ(textAt(at(withMessage, "inbox").asList()->front(), "id"), message);
    EXPECT_EQ(Json::Serialize(at(withMessage, "state.user.claimedRewards")), "[1]");
    // The 300 come from the level's reward, paid once in spite of the two claims.
    EXPECT_EQ(integerAt(withMessage, "state.user.softCurrency"), 100000 + 300);

    expectOk("use-inbox-msgs", {{"ids", JsonList{message}}});
    const JsonNode after = client.login();
    EXPECT_EQ(at(after, "inbox").asList()->size(), 0u);
    // 5 keys from the claimed easy quest and 10 from the message in the inbox, on top of what the
    // match left.
    EXPECT_EQ(integerAt(after, "state.user.chestKeys.spinKeys"), spinKeys + 5 + 10);
    EXPECT_EQ(integerAt(after, "state.user.doublers"), 0) << "the first match took the doubler";
}

TEST_F(GameRoutes, QuestsAndOffersAreDrawnAnewOnlyOnceTheirTimeHasCome) {
    // A won match an hour before the quests' refresh completes the three, and none is claimed.
    now = integerAt(first, "state.user.dailyQuestRefresh") - 3600;
    ASSERT_EQ(textAt(winStage(0), "winStatus"), "won");
    // Checked after the refusals of both routes, so an early refresh of the quests must not touch
    // the offers either, nor the other way round, and must not send a message.
    constexpr std::string_view kept[] = {"state.user.dailyQuests", "state.user.dailyQuestRefresh",
                                         "state.user.nextOffersRefresh", "shopOffers", "inbox"};
    for (const auto& [route, refreshAt] : {std::pair{"refresh-daily-quests", "state.user.dailyQuestRefresh"},
                                           std::pair{"refresh-shop-offers", "state.user.nextOffersRefresh"}}) {
        const JsonNode before = client.login();
        // Read anew for each route from the stored state, as each has a refresh time of its own.
        const std::int64_t due = integerAt(before, refreshAt);
        // The last second before the due time is still too early, and the due time itself, set
        // below, is accepted.
        for (const std::int64_t early : {due - 60, due - 1}) {
            fixture.server->setNow(early);
            const Reply refused = client.action(route, {});
            EXPECT_EQ(refused.status, 409) << route;
            EXPECT_EQ(refused.body, R"({"error":"not-due"})") << route;
        }
        const JsonNode unchanged = client.login();
        for (const std::string_view path : kept)
            EXPECT_EQ(Json::Serialize(at(unchanged, path)), Json::Serialize(at(before, path))) << route << " " << path;

        fixture.server->setNow(due);
        EXPECT_EQ(client.action(route, {}).status, 200) << route;
        // The next refresh is counted in whole days from the due time: 24 * 3600 = 86400 seconds
        // later.
        EXPECT_EQ(integerAt(client.login(), refreshAt), due + 24 * 3600) << route;
        // Pressed again, or by a client whose clock runs ahead: the next refresh is a day away.
        EXPECT_EQ(client.action(route, {}).status, 409) << route;
    }
    // The refresh that came in its time paid the three finished quests' keys into the inbox, once.
    const JsonNode after = client.login();
    // Three quests at 5 keys each make 15, in a single message. The refused refreshes before and
    // after it must not have sent another.
    ASSERT_EQ(at(after, "inbox").asList()->size(), 1u);
    EXPECT_EQ(Json::Serialize(at(at(after, "inbox").asList()->front(), "payload")), "[0,15]");
}

TEST_F(GameRoutes, ALevelsRewardOfAnOwnedWeaponPaysItsPriceAndACharacterNeedsAnOwnedWeapon) {
    // A campaign won up to its fifth stage.
    const fs::path file = fixture.server->databaseFile();
    fixture.restart([&] {
        Database database(file);
        // Limited to this player's account, with parameters counted from 1.
        Statement(database, "UPDATE accounts SET state = json_set(state, '$.user.campaignStage', 4) WHERE user_id = ?")
            .bind(1, client.userId)
            .run();
    });
    const std::string loginToken = client.loginToken;
    // After the restart the client is made anew from the fixture, and the login token is what
    // leads it back to the same account.
    client = fixture.client();
    client.loginToken = loginToken;
    (void)client.login();
    // Pip comes with a starting weapon that the player must own.
    const Reply refused = client.action("claim-level-reward", {{"rewardId", 4}, {"startingWeapon", smg}});
    // The refusal must not use the reward up: the same request succeeds below once the smg is
    // owned.
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.body, R"({"error":"not-owned"})");
    expectUnlocked("unlock-starting-weapon", {{"id", smg}});
    // Makes the smg the chosen weapon, so that the claim below, which names the pistol, would show
    // if it changed the choice.
    expectOk("select-starting-weapon", {{"character", rook}, {"id", smg}});
    // Taken after the smg was paid for, so that its cost is not part of the comparison below.
    const JsonNode owned = client.login();
    // The smg is owned already: its reward is its price, as the menu shows it, and the chosen weapon stays.
    expectOk("claim-level-reward", {{"rewardId", 2}, {"startingWeapon", pistol}});
    expectOk("claim-level-reward", {{"rewardId", 4}, {"startingWeapon", smg}});
    const JsonNode state = client.login();
    // The smg's price is the whole gain, so the reward that gives Pip must add no soft currency.
    EXPECT_EQ(integerAt(state, "state.user.softCurrency"),
              integerAt(owned, "state.user.softCurrency") + content().findUpgradable(smg)->unlockCost);
    EXPECT_EQ(textAt(state, "state.selectedStartingWeapons." + rook), smg);
    const std::string pip = assetGuid("characters/pip");
    EXPECT_TRUE(unlocked(state, pip));
    // Pip starts with the weapon that the claim named.
    EXPECT_EQ(textAt(state, "state.selectedStartingWeapons." + pip), smg);
    // The first reward was passed over, so rewards can be claimed without the ones before them.
    EXPECT_EQ(Json::Serialize(at(state, "state.user.claimedRewards")), "[2,4]");
}

} // namespace
} // namespace server::testing
