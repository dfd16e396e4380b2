/*
 * Calls the game's routes one action at a time and checks both the reply and what a later login
 * shows of the account. Most tests use a ServedPlayer fixture, which provides a client, its first
 * login reply as "first", and short helpers for actions. The content served is adjusted for each
 * group by replacing pieces of its text, for example to turn ads on or to change the starting
 * keys. Refusals are part of the contract: 409 where the account or configuration does not allow
 * an action, 400 for unacceptable input. Several tests compare the state before and after to show
 * that a refusal changed nothing. Where keys or refresh times depend on the clock, the test sets
 * the server's time itself.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "core/exts/encodings.h"
#include "core/json/json.h"
#include "server/content/game_content.h"
#include "server/support/served_player.h"
#include "sim/values/byte_tools.h"
#include "sim/values/qguid.h"

namespace server::testing {
namespace {

// Used below as a character to upgrade, and also as a well-formed id that belongs to no replay.
const std::string rook = assetGuid("characters/rook");

// ServedPlayer takes this function as its template argument, so each set of options gives a
// fixture type of its own.
LocalServerOptions withAds(const std::filesystem::path& folder) { return servedContent(quiet(), folder, {}, {adsOn}); }

using DirectRoutes = ServedPlayer<withAds>;

TEST_F(DirectRoutes, WheelSpinsTakeKeysAndPayTheirReward) {
    // A spin's keys, from a watched ad.
    EXPECT_EQ(integerAt(json("get-chest-keys-for-ad-watched"), "keys.spinKeys"), 5);
    // Spends all five keys that the ad gave, which is why the next spin by keys is refused.
    const JsonNode spin = json("spin-wheel-of-fortune");
    const std::int64_t index = integerAt(spin, "index");
    // The field is drawn by chance, so only its range can be checked: 0 to 7.
    EXPECT_GE(index, 0);
    EXPECT_LT(index, 8);
    EXPECT_EQ(at(spin, "doublingAllowed"), JsonNode(true));
    expectOk("double-wheel-of-fortune-reward");
    // A reward can be doubled once; the second attempt finds nothing left to double.
    EXPECT_EQ(client.action("double-wheel-of-fortune-reward", {}).status, 409);
    // A new account holds one ad spin; the normal spin, which left no spin keys, gave another.
    EXPECT_EQ(client.action("spin-wheel-of-fortune", {}).status, 409);
    EXPECT_EQ(at(json("spin-wheel-of-fortune-from-ad"), "doublingAllowed"), JsonNode(false));
    // The second of two ad spins: one came with the account and one from the spin paid with keys.
    // A third is refused below. Neither of the two may be doubled, unlike the paid spin.
    EXPECT_EQ(at(json("spin-wheel-of-fortune-from-ad"), "doublingAllowed"), JsonNode(false));
    EXPECT_EQ(client.action("spin-wheel-of-fortune-from-ad", {}).status, 409);

    const JsonNode state = client.login();
    EXPECT_EQ(integerAt(state, "state.user.availableAdSpins"), 0);
    EXPECT_EQ(integerAt(state, "state.user.chestKeys.spinKeys"), 0);
    // The pool is the campaign's.
    EXPECT_EQ(Json::Serialize(at(state, "state.user.chestKeys.poolKeys")),
              Json::Serialize(at(first, "state.user.chestKeys.poolKeys")));
}

TEST_F(DirectRoutes, AWheelSpinWantsSpinKeysWhateverThePool) {
    // A new account: battle tokens in its pool, no spin keys.
    ASSERT_EQ(integerAt(first, "state.user.chestKeys.spinKeys"), 0);
    // Makes sure that the pool alone would cover the price. The refusal then shows that a spin
    // does not draw on the pool, not that the player is short of both.
    ASSERT_GE(integerAt(first, "state.user.chestKeys.poolKeys"), integerAt(first, "chests.keysToSpin"));
    // Holds the clock at the pool's last change, so that no income accrues and the whole state can
    // be compared as text below.
    fixture.server->setNow(integerAt(first, "state.user.chestKeys.lastChestKeysChange"));
    const Reply refused = client.action("spin-wheel-of-fortune", {});
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.body, R"({"error":"not-enough-keys"})");
    EXPECT_EQ(Json::Serialize(at(client.login(), "state")), Json::Serialize(at(first, "state")));
    // The pool still opens a campaign stage.
    EXPECT_EQ(textAt(json("launch-campaign", {{"stage", 0u}}), "sessionMode.type"), "offline");
}

TEST(AdRoutes, GrantNothingWhenTheConfigurationOffersNoAds) {
    // The shipped configuration, with a spin's keys.
    DataDir content;
    // Starts the account with the keys of one spin, as no ad can be watched here to earn them.
    ServerFixture fixture(servedContent(quiet(), content.path(), {{"spinKeys: 0", "spinKeys: 5"}}));
    // Checks the premise on the shipped content itself: if that offered ads, the refusals below
    // would say nothing about a configuration without them.
    ASSERT_FALSE(GameContent::load(defaultContentDir(), defaultContentDir().parent_path())->adsEnabled);
    GameClient client = fixture.client();
    const JsonNode first = client.login();
    // A new account holds an ad spin, which a key-paid spin adds to; without ads neither can be spent.
    EXPECT_EQ(client.action("spin-wheel-of-fortune", {}).status, 200);
    for (const std::string_view route : {"spin-wheel-of-fortune-from-ad", "get-chest-keys-for-ad-watched"}) {
        const Reply refused = client.action(route, {});
        EXPECT_EQ(refused.status, 409) << route;
        EXPECT_EQ(refused.body, R"({"error":"ads-disabled"})") << route;
    }
    const JsonNode state = client.login();
    // The paid spin used up the keys and so added one ad spin. The refused route must not have
    // taken it away again.
    EXPECT_EQ(integerAt(state, "state.user.availableAdSpins"), integerAt(first, "state.user.availableAdSpins") + 1);
    EXPECT_EQ(integerAt(state, "state.user.chestKeys.spinKeys"), 0);
}

TEST_F(DirectRoutes, EconomyRoutesAnswerWithTheirRecords) {
    const JsonNode keys = json("get-chest-keys-for-ad-watched");
    EXPECT_EQ(integerAt(keys, "keys.spinKeys"), 5);
    // Only asks that the field is there and is an integer, as its value depends on the time.
    EXPECT_NO_THROW(integerAt(keys, "keys.lastChestKeysChange"));

    // The account's quests and offers are drawn again a day after its first login, and not before.
    fixture.server->setNow(
        std::max(integerAt(first, "state.user.dailyQuestRefresh"), integerAt(first, "state.user.nextOffersRefresh")));
    // The clock stands at the later of the two refresh times, so quests and offers are both due.
    const JsonNode quests = json("refresh-daily-quests");
    EXPECT_TRUE(at(quests, "maybeMsg").isNull());
    EXPECT_EQ(at(quests, "quests.h").asList()->size(), 3u);
    EXPECT_GT(integerAt(quests, "refreshAt"), 0);
    expectOk("refresh-shop-offers");

    EXPECT_EQ(Json::Serialize(at(json("tutorial-passed", {{"type", "intro"}}), "rewards")),
              R"({"softCurrency":200,"hardCurrency":10,"skinTokens":0,"doublers":1,"researchTokens":5})");
    // A tutorial pays once.
    EXPECT_EQ(integerAt(json("tutorial-passed", {{"type", "intro"}}), "rewards.softCurrency"), 0);

    // The account holds 25 and the tutorial's 10, so 35. The small box takes 30, and the 5 left do
    // not pay for the large one, which is refused.
    const JsonNode box = json("purchase-lootbox-for-hard-currency", {{"id", "small-box"}, {"amount", 1u}});
    EXPECT_EQ(integerAt(box, "rewards.softCurrency"), 300);
    EXPECT_EQ(client.action("purchase-lootbox-for-hard-currency", {{"id", "large-box"}, {"amount", 1u}}).status, 409);

    const JsonNode technology = json("unlock-random-technology", {{"upgradable", rook}});
    const auto content = GameContent::load(defaultContentDir(), defaultContentDir().parent_path());
    // A reference into the loaded content, which is kept in a variable so that it lives as long as
    // the slots are used.
    const auto& slots = content->findUpgradable(rook)->technologySlots;
    const auto slot = std::ranges::find(slots, textAt(technology, "id"));
    // Asserted first, because for an id that is not found the position computed below would be the
    // list's length and mean nothing.
    ASSERT_NE(slot, slots.end());
    // Slots lie in rows of three with the default first, at positions 0, 3, 6 and so on. Position
    // 4, for example, leaves 1 and may be drawn.
    EXPECT_NE((slot - slots.begin()) % 3, 0) << "a row's default is never drawn";

    const JsonNode state = client.login();
    EXPECT_EQ(integerAt(state, "state.user.tutorialsPassed"), 1);
    EXPECT_EQ(integerAt(state, "state.user.hardCurrency"), 25 + 10 - 30);
    // The tutorial's reward above accounts for the first 5 added; the last 5 are subtracted as
    // spent.
    EXPECT_EQ(integerAt(state, "state.user.researchTokens"), 10 + 5 + 3 - 5);
}

TEST_F(DirectRoutes, AccountRoutes) {
    expectOk("set-nickname", {{"nickname", "Zoë"}});
    // A line feed is refused with 400, and the login at the end still shows the name set before.
    EXPECT_EQ(client.action("set-nickname", {{"nickname", "bad\nname"}}).status, 400);
    EXPECT_TRUE(
        at(json("connect-google-account", {{"googleSignInIdToken", "id-token"}}), "alreadyConnectedToken").isNull());

    EXPECT_EQ(Json::Serialize(json("claim-promo-code", {{"code", "welcome"}})),
              R"({"type":"hard-currency","hardCurrency":50})");
    // The same code in capitals counts as already claimed, so codes ignore case and pay a player
    // once.
    EXPECT_EQ(Json::Serialize(json("claim-promo-code", {{"code", "WELCOME"}})), R"({"type":"code-claimed"})");
    EXPECT_EQ(Json::Serialize(json("claim-promo-code", {{"code", "nope"}})), R"({"type":"unknown-code"})");
    const JsonNode character = json("claim-promo-code", {{"code", "PipSqueak"}});
    EXPECT_EQ(textAt(character, "type"), "character-with-skin");
    // The code gives a character and a weapon. The login below shows that weapon as the
    // character's selected one, without a further choice by the player.
    EXPECT_EQ(textAt(character, "rewards.character"), assetGuid("characters/pip"));
    EXPECT_EQ(textAt(character, "weapon"), assetGuid("weapons/smg"));
    expectOk("expand-chest-key-storage");

    const JsonNode casual = json("leaderboard-casual");
    // The row points into the reply, so "casual" has to stay alive while it is read.
    const JsonList& row = *at(casual, "rows").asList()->front().asList();
    // A row is a list read by position, not an object with names: moving or adding a column would
    // change what a reader finds.
    EXPECT_EQ(row.size(), 6u);
    EXPECT_EQ(row[0], JsonNode(0u));
    EXPECT_EQ(row[1], JsonNode(client.userId));
    EXPECT_EQ(row[2], JsonNode("Zoë"));
    EXPECT_EQ(textAt(json("leaderboard-ranked"), "type"), "ok");

    EXPECT_EQ(Json::Serialize(json("list-featured-replays")), R"({"replays":[]})");
    // A valid id without a replay gives an ordinary reply of type notFound.
    EXPECT_EQ(Json::Serialize(json("get-featured-replay", {{"id", rook}})), R"({"type":"notFound"})");

    const JsonNode state = client.login();
    EXPECT_EQ(textAt(state, "state.user.nickname"), "Zoë");
    EXPECT_EQ(at(state, "isGoogleConnected"), JsonNode(true));
    EXPECT_EQ(integerAt(state, "state.user.expandedStorageLevel"), 1);
    EXPECT_EQ(textAt(state, "state.selectedStartingWeapons." + assetGuid("characters/pip")), assetGuid("weapons/smg"));
    // 25 at the start and 50 from the welcome code, less 50 spent, leaves 25.
    EXPECT_EQ(integerAt(state, "state.user.hardCurrency"), 25 + 50 - 50);
}

// One player takes seven names in a row here, so renaming is made free; otherwise the price could
// cause a refusal that has nothing to do with the characters. Joiners and variation selectors are
// judged by their neighbours: the selector after the heart is taken, while the same one after the
// letter "a" is refused.
TEST(Nicknames, ThoseThatHideOrDisguiseCharactersAreRefused) {
    DataDir contentFolder;
    const ServerFixture fixture{
        servedContent(quiet(), contentFolder.path(), {}, {{"changeNicknameCost: 50", "changeNicknameCost: 0"}})};
    GameClient client = fixture.client();
    client.login();
    // The name as the JSON text of the request writes it; the last one taken stays.
    const struct {
        const char* name;
        const char* escaped;
        // True expects status 200, false 400.
        bool taken;
    } cases[] = {
        {"letters beyond ASCII", "Zo\\u00eb", true},
        {"a space within", "Ana Maria", true},
        {"another script", "\\u65e5\\u672c", true},
        {"an emoji's presentation selector", "Heart\\u2764\\ufe0f", true},
        {"a keycap", "1\\ufe0f\\u20e3", true},
        {"a joined emoji", "\\ud83d\\udc69\\u200d\\ud83d\\ude80", true},
        {"a symbol beyond the first plane", "Ace\\ud83d\\ude00", true},
        {"only blanks", " \\u3000 ", false},
        {"a line feed", "bad\\nname", false},
        {"a control of the second set", "a\\u0085b", false},
        {"a line separator", "a\\u2028b", false},
        {"a right-to-left override", "\\u202eevil", false},
        {"an isolate", "a\\u2066b", false},
        {"zero-width spaces alone", "\\u200b\\u200b\\u200b", false},
        {"a zero-width joiner", "a\\u200db", false},
        {"a soft hyphen", "a\\u00adb", false},
        {"a byte order mark", "\\ufeffname", false},
        {"a variation selector", "a\\ufe0f", false},
        {"a joiner after an emoji and before a letter", "\\ud83d\\ude00\\u200da", false},
        {"a joiner ending the name", "\\ud83d\\ude00\\u200d", false},
        {"a blank filler letter", "\\u3164", false},
        {"a blank braille pattern", "\\u2800\\u2800", false},
        {"two selectors after an emoji", "\\u2764\\ufe0f\\ufe0f", false},
        {"a joiner between an emoji's selector and another selector", "\\u2764\\ufe0f\\u200d\\ufe0f", false},
        {"a tag character", "a\\udb40\\udc41", false},
        {"a noncharacter", "a\\uffff", false},
        {"a noncharacter of the middle block", "a\\ufdd0", false},
        {"a noncharacter of another plane", "a\\ud83f\\udffe", false},
        {"a lone high surrogate", "a\\ud800b", false},
        {"a lone low surrogate", "a\\udc00", false},
    };
    for (const auto& [name, escaped, taken] : cases) {
        // The body is joined by hand. A JSON encoder would escape the backslashes again, and the
        // server would receive the letters of the escape instead of the character.
        const std::string body = R"({"sessionToken":")" + client.sessionToken + R"(","ver":"1.0","cp":"devel",)" +
                                 R"("nickname":")" + escaped + R"("})";
        const Reply reply = client.post("set-nickname", body);
        EXPECT_EQ(reply.status, taken ? 200 : 400) << name << ": " << reply.body;
    }
    // A surrogate's bytes written out, as no JSON encoder writes them.
    EXPECT_EQ(client.action("set-nickname", {{"nickname", "a\xED\xA0\x80"}}).status, 400);
    // The last name taken is the surrogate pair d83d de00 after "Ace", which is U+1F600. Finding
    // it here shows that none of the later refusals changed the name.
    EXPECT_EQ(textAt(client.login(), "state.user.nickname"), "Ace\U0001F600");
}

TEST_F(DirectRoutes, PreferencesApplyDeletionsBeforeValues) {
    expectOk("store-server-prefs",
             {{"data", JsonObject{{"r", JsonList{}},
                                  {"a", JsonObject{{"s", JsonObject{{"gone", "x"}, {"both", "old"}}},
                                                   {"i", JsonObject{}},
                                                   {"f", JsonObject{}}}}}}});
    // "both" is deleted and set in the same batch. It ends as "new" only if deletions come first;
    // in the other order it would be missing. "gone" is only deleted and must not come back.
    expectOk("store-server-prefs",
             {{"data", JsonObject{{"r", JsonList{"gone", "both"}},
                                  {"a", JsonObject{{"s", JsonObject{{"both", "new"}, {"odd/name+:1", "kept"}}},
                                                   {"i", JsonObject{{"counter:matches", 3}}},
                                                   {"f", JsonObject{{"volume", 0.5f}}}}}}}});
    // Names with a slash, plus sign or colon are returned exactly as stored.
    EXPECT_EQ(Json::Serialize(at(client.login(), "serverStoredData")),
              R"({"s":{"both":"new","odd/name+:1":"kept"},"i":{"counter:matches":3},"f":{"volume":0.5}})");
    // The value "text" stands where the batch above had the number 3, and a value of the wrong
    // type is refused with 400.
    EXPECT_EQ(client
                  .action("store-server-prefs", {{"data", JsonObject{{"r", JsonList{}},
                                                                     {"a", JsonObject{{"s", JsonObject{}},
                                                                                      {"i", JsonObject{{"n", "text"}}},
                                                                                      {"f", JsonObject{}}}}}}})
                  .status,
              400);
}

/// A batch of string preferences named `prefix` and a number, each of `bytes` bytes.
JsonObject preferenceBatch(std::string_view prefix, std::size_t count, std::size_t bytes,
                           JsonList deleted = JsonList{}) {
    JsonObject strings;
    // Names count from 0: prefix "n" with a count of 3 gives n0, n1 and n2. Batches with the same
    // prefix therefore replace each other's values.
    for (std::size_t i = 0; i < count; ++i) strings.set(format("{0}{1}", prefix, i), std::string(bytes, 'x'));
    return {
        {"data", JsonObject{{"r", std::move(deleted)},
                            {"a", JsonObject{{"s", std::move(strings)}, {"i", JsonObject{}}, {"f", JsonObject{}}}}}}};
}

TEST_F(DirectRoutes, OnePlayersPreferencesAreBoundInNumberAndSize) {
    // 256 small ones fill the count; a replaced value or a deletion with an addition still fits.
    expectOk("store-server-prefs", preferenceBatch("n", 256, 8));
    // Replaces n0 by a longer value, so the count stays at 256.
    expectOk("store-server-prefs", preferenceBatch("n", 1, 12));
    // Deletes n0 and adds m0: 256 less 1 plus 1 is 256 again. This fits only because the limit is
    // applied to the result, not to the additions alone.
    expectOk("store-server-prefs", preferenceBatch("m", 1, 8, JsonList{"n0"}));
    const std::string stored = Json::Serialize(at(client.login(), "serverStoredData"));
    // Each batch breaks one limit. The first would make 257 preferences. The second sets n0 to n16
    // and deletes m0, which leaves 256, so the count is fine; but 17 values of 16384 bytes make
    // 278528 bytes, which is too much.
    const struct {
        std::string_view what;
        JsonObject batch;
    } refused[] = {
        {"one more", preferenceBatch("more", 1, 8)},
        {"values beyond the size", preferenceBatch("n", 17, 16384, JsonList{"m0"})},
    };
    for (const auto& [what, batch] : refused) {
        const Reply reply = client.action("store-server-prefs", batch);
        EXPECT_EQ(reply.status, 409) << what;
        EXPECT_EQ(reply.body, R"({"error":"preferences-full"})") << what;
    }
    // A refused batch is dropped whole: m0, which the second one asked to delete, is still there.
    EXPECT_EQ(Json::Serialize(at(client.login(), "serverStoredData")), stored);
}

// The id of the technology to unlock is derived from the character's id and a fixed name, so the
// test needs no lookup in the content.
TEST_F(DirectRoutes, CampaignMatchNamesThePlayerAndItsBots) {
    // Unlocked and not active: in the campaign it acts beside its row's default, MaxHealth 5.
    expectOk("unlock-technology",
             {{"upgradable", rook}, {"id", detrix::QGuid::fromName(rook + "/technologies/1").asString()}});
    const JsonNode matched = json("launch-campaign", {{"stage", 0u}});
    EXPECT_EQ(textAt(matched, "sessionMode.type"), "offline");
    EXPECT_EQ(textAt(matched, "gameModeWithTeams.type"), "teamBased");
    EXPECT_EQ(textAt(matched, "map"), assetGuid("maps/foundry"));
    // Users are keyed by their id, so this also shows that the player is on team A; the bots
    // counted below are on team B.
    const JsonNode& user = at(matched, "gameModeWithTeams.teamA.users." + client.userId);
    const auto nonce = Base64::decode(textAt(matched, "nonce"));
    EXPECT_EQ(nonce.size(), 16u);
    const auto digest = detrix::CryptoHash::sha256(nonce);
    // The hash is taken over the 16 decoded bytes, not over their Base64 text, and is then encoded
    // in Base64 itself.
    EXPECT_EQ(textAt(user, "nonceHash"), Base64::encode(std::span<const std::uint8_t>(digest)));
    EXPECT_EQ(at(user, "characterTechnologies").asObject()->size(), 65u);
    // This value is sent as text, while the two checked below are integers.
    EXPECT_EQ(textAt(at(user, "characterTechnologies"), "psmc"), "0");
    EXPECT_EQ(integerAt(user, "characterTechnologies.ema1"), 15);
    EXPECT_EQ(integerAt(user, "characterTechnologies.emh"), 5);
    EXPECT_EQ(at(matched, "gameModeWithTeams.teamB.bots").asObject()->size(), 2u);
    EXPECT_TRUE(at(matched, "pointsLimitOverride").isNull());
}

/// A new player whose pool holds one battle token fewer than a campaign stage needs, and spin keys for two spins.
LocalServerOptions shortOfPoolTokens(const std::filesystem::path& folder) {
    // The pool starts with 2 instead of 5 and the stage needs 3. With ten spin keys at hand, a
    // refusal shows that they are not used in place of pool tokens.
    return servedContent(quiet(), folder, {{"poolKeys: 5", "poolKeys: 2"}, {"spinKeys: 0", "spinKeys: 10"}});
}

using ShortOfPoolTokens = ServedPlayer<shortOfPoolTokens>;

TEST_F(ShortOfPoolTokens, ACampaignStageWaitsForThePoolWhateverTheSpinKeys) {
    // Guards the premise: if the price or the starting pool changes in the content, the test stops
    // here instead of passing or failing for another reason.
    ASSERT_EQ(integerAt(first, "state.user.chestKeys.poolKeys") + 1, integerAt(first, "tokensNeededToLaunchCampaign"));
    // Held where the pool was stored, so that it holds what the menu counted before asking.
    const std::int64_t stored = integerAt(first, "state.user.chestKeys.lastChestKeysChange");
    fixture.server->setNow(stored);
    const Reply refused = client.action("launch-campaign", {{"stage", 0u}});
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.body, R"({"error":"not-enough-keys"})");
    EXPECT_EQ(Json::Serialize(at(client.login(), "state")), Json::Serialize(at(first, "state")));
    // An hour fills the pool by its income, and the stage opens; the spin keys stay the wheel's.
    fixture.server->setNow(stored + 60 * 60);
    // The same request that was refused above now succeeds, and only the clock has moved in
    // between.
    EXPECT_EQ(textAt(json("launch-campaign", {{"stage", 0u}}), "sessionMode.type"), "offline");
    EXPECT_EQ(integerAt(client.login(), "state.user.chestKeys.spinKeys"), 10);
}

TEST_F(ShortOfPoolTokens, AKeyPaidSpinGivesAnAdSpinOnlyWhenTheKeysLeftPayForNoOther) {
    const std::int64_t adSpins = integerAt(first, "state.user.availableAdSpins");
    // Refers to the first login reply, so the pool is compared with its state before either spin.
    const JsonNode& keys = at(first, "state.user.chestKeys");
    // Spin keys left after each spin, and the ad spins then.
    const std::pair<std::int64_t, std::int64_t> spins[] = {{5, adSpins}, {0, adSpins + 1}};
    for (const auto& [keysLeft, adSpinsThen] : spins) {
        json("spin-wheel-of-fortune");
        // Logs in after each spin, because the account's keys and ad spins are read from the
        // login's state.
        const JsonNode state = client.login();
        EXPECT_EQ(integerAt(state, "state.user.chestKeys.spinKeys"), keysLeft);
        EXPECT_EQ(integerAt(state, "state.user.availableAdSpins"), adSpinsThen) << keysLeft << " keys left";
        // The pool, and the time it was stored at, stay as they were.
        EXPECT_EQ(integerAt(state, "state.user.chestKeys.poolKeys"), integerAt(keys, "poolKeys"));
        EXPECT_EQ(integerAt(state, "state.user.chestKeys.lastChestKeysChange"), integerAt(keys, "lastChestKeysChange"));
    }
    // The pool is as full as before, yet a third spin is refused: only spin keys pay for it.
    EXPECT_EQ(client.action("spin-wheel-of-fortune", {}).body, R"({"error":"not-enough-keys"})");
}

} // namespace
} // namespace server::testing
