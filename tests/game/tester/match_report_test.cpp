/*
 * Plays bot matches on the small test map, turns the final frame and its results into the JSON
 * report, and compares the parsed report with the frame it came from. One test covers a team mode
 * and the weapons told for each character, the other the columns and row order of a Deathmatch.
 * Both need enough steps for the bots to have fought, or their last checks fail.
 */
#include "game/tester/match_report.h"

#include "core/json/json.h"
#include "game/support/game_test.h"
#include "sim/data/assets/weapon_data.h"
#include "sim/headless/bot_match.h"
#include "sim/state/frame.h"

namespace game {
namespace {

using MatchReportTest = DatabaseTest;

// Throws with the key's name when the node is no object or lacks the key, so a test stops there
// instead of dereferencing null. Keys that may be absent are looked up with find directly.
const JsonNode& member(const JsonNode& node, std::string_view key) {
    const JsonNode* found = node.asObject() ? node.asObject()->find(key) : nullptr;
    if (!found) throw std::runtime_error("no " + std::string(key));
    return *found;
}

TEST_F(MatchReportTest, EachCharacterTellsItsWeaponAndThoseItHasHurtWith) {
    BotMatch match(KestrumDB::content(), BotMatchSettings{"test_range", GameMode::TeamDeathmatch, 3, 4});
    // At 30 steps a second, 1800 steps are one minute of play.
    for (int i = 0; i < 1800; ++i) match.step();
    const Frame& f = match.frame();
    const JsonNode report = Json::Deserialize(matchReportJson("test_range", f, f.createMatchResults().first));

    const JsonList& players = *member(report, "players").asList();
    ASSERT_EQ(players.size(), 4u);
    std::size_t hurtWithSomething = 0;
    for (const JsonNode& player : players) {
        const std::string& name = *member(player, "name").asText();
        const Character* character = nullptr;
        // Rows are matched to characters by name, which works as long as no two characters in the
        // match share one.
        for (const Character& c : f.GetAllCharacters()) {
            if (c.name(f) == name) character = &c;
        }
        ASSERT_NE(character, nullptr) << name;
        EXPECT_EQ(*member(player, "weapon").asText(), character->inventory.ranged.weapon.asset()->name) << name;

        const JsonList& used = *member(player, "weaponsUsed").asList();
        std::size_t withXp = 0;
        // A weapon counts as used once it has earned XP. Entries of 5, 0 and 12 make two weapons
        // in the report.
        for (const WeaponXP& entry : character->stats(f).weaponXPs) withXp += entry.xp > 0 ? 1 : 0;
        EXPECT_EQ(used.size(), withXp) << name;
        hurtWithSomething += used.empty() ? 0 : 1;
    }
    EXPECT_GT(hurtWithSomething, 0u) << "a minute of bots fighting hurts someone";
    EXPECT_EQ(member(report, "finished"), JsonNode(true));
    EXPECT_NE(report.asObject()->find("teamAScore"), nullptr);
}

TEST_F(MatchReportTest, ADeathmatchHasTheScoreboardsColumnsAndOrder) {
    BotMatch match(KestrumDB::content(), BotMatchSettings{"test_range", GameMode::Deathmatch, 2, 4});
    for (int i = 0; i < 3600; ++i) match.step();
    const Frame& f = match.frame();
    // The last argument says whether the match is finished. The test above leaves it out and gets
    // true.
    const JsonNode report = Json::Deserialize(matchReportJson("test_range", f, f.createMatchResults().first, false));
    EXPECT_EQ(member(report, "finished"), JsonNode(false));
    EXPECT_EQ(report.asObject()->find("teamAScore"), nullptr);
    EXPECT_EQ(report.asObject()->find("winner"), nullptr);
    // Starts at the largest value so that the first row passes whatever its kills are. Equal
    // neighbours pass too: 5, 3, 3 is in order.
    std::uint64_t lastKills = UINT64_MAX, kills = 0;
    for (const JsonNode& player : *member(report, "players").asList()) {
        EXPECT_EQ(player.asObject()->find("points"), nullptr) << "the scoreboard of a Deathmatch shows no points";
        const std::uint64_t own = member(player, "kills").asUnsigned().get();
        EXPECT_LE(own, lastKills) << "most kills first";
        lastKills = own;
        kills += own;
    }
    EXPECT_GT(kills, 0u) << "two minutes of bots fighting kill someone";
}

} // namespace
} // namespace game
