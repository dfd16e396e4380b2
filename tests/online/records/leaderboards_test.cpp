/*
 * Feeds small JSON replies to the casual and ranked leaderboard parsers and checks both the parsed
 * rows and the rows that toSetupData makes for display. A shared helper writes one row as a JSON
 * array, so the position of a value decides its meaning. The two kinds differ in what they show: a
 * casual row displays the level, a ranked row the rating with the level beside it. A second group
 * of inputs pins down which replies count as empty and which must fail.
 */
#include "online/records/leaderboards.h"

#include <gmock/gmock.h>

#include "progression/support/parsed.h"

namespace online::FetchLeaderboard {
namespace {

using game::parsed;
using game::parseError;
using game::tryParsed;

constexpr std::string_view user = "01234567-89ab-cdef-0011-223344556677";
constexpr std::string_view character = "11111111-2222-3333-4444-555555555555";

// The name goes in as raw JSON, so a real name must bring its own quotes, while the default gives
// a bare null. Extra text is appended after the sixth element and must start with a comma.
std::string row(std::string_view name = "null", std::string_view extra = "") {
    return format(R"([0, "{0}", {1}, "{2}", 4, 1500{3}])", user, name, character, extra);
}

TEST(Leaderboards, ARowReadsByPositionAndShowsLevelOrRating) {
    const auto casual = parsed(CasualResponse::parser(),
                               format(R"({{"rows":[{0}, null, {1}]}})", row(), row(R"("Ann")", R"(, "more", 7)")));
    ASSERT_EQ(casual.rows.a().size(), 3u);
    const CasualRow first = casual.rows.a()[0].get();
    // Ranks are counted from 0 in the JSON and shown from 1.
    EXPECT_EQ(first.rank.asString(), "1");
    EXPECT_EQ(first.name, None);
    EXPECT_EQ(first.level, Level(4));
    EXPECT_EQ(first.mmr.mmr, 1500);
    EXPECT_EQ(first.id.asString(), user);
    EXPECT_EQ(casual.rows.a()[1], None);
    EXPECT_EQ(casual.rows.a()[2].get().name, some(std::string("Ann")));

    const auto casualRows = casual.toSetupData();
    // The level is shown one higher than it is stored: 4 in the row becomes "5".
    EXPECT_EQ(casualRows[0].get().value, "5");
    EXPECT_EQ(casualRows[0].get().maybeLevel, None);
    EXPECT_EQ(casualRows[1], None);
    // The description names the player and keeps the row's id, rank and rating.
    EXPECT_EQ(casualRows[2].get().playerName, some(std::string("Ann")));
    EXPECT_EQ(casualRows[2].get().userId.asString(), user);
    EXPECT_EQ(casualRows[2].get().rank.rank, 0u);
    EXPECT_EQ(casualRows[2].get().mmr.mmr, 1500);

    const auto ranked = parsed(RankedResponse::parser(), format(R"({{"type":"ok","rows":[{0}]}})", row()));
    const auto rankedRow = ranked.toSetupData()[0].get();
    EXPECT_EQ(rankedRow.value, "1500");
    EXPECT_EQ(rankedRow.maybeLevel, some(Level(4)));
    EXPECT_EQ(rankedRow.character.asString(), character);
}

TEST(Leaderboards, EmptyAndUnknownRepliesAreTheRightOnes) {
    EXPECT_TRUE(parsed(RankedResponse::parser(), R"({"type":"noRank"})").rows.empty());
    EXPECT_TRUE(parsed(RankedResponse::parser(), R"({"type":"ok","rows":[]})").rows.empty());
    EXPECT_EQ(parsed(CasualResponse::parser(), R"({"rows":[null]})").rows.a().size(), 1u);

    // Each reply is paired with a part of the error it must give.
    const std::pair<std::string, std::string> failures[] = {
        {R"({"type":"NoRank"})", "Unknown type 'NoRank'"},
        {R"({"type":"ok"})", "KEY_NOT_FOUND"},
        {R"({"rows":[]})", "no rows"},
        {format(R"({{"rows":[[0, "{0}", null, "{1}", 4]]}})", user, character), "failed with"},
        {format(R"({{"rows":[[-1, "{0}", null, "{1}", 4, 1]]}})", user, character), "failed with"},
        {R"({"rows":{"a":1}})", "WRONG_TYPE"},
        {R"({"rows":[7]})", "WRONG_TYPE"},
    };
    for (const auto& [json, reason] : failures) {
        // The word type in the text picks the parser, so a casual sample added here must not
        // contain it.
        const bool ranked = json.find("type") != std::string::npos;
        const std::string error =
            ranked ? parseError(RankedResponse::parser(), json) : parseError(CasualResponse::parser(), json);
        EXPECT_THAT(error, testing::HasSubstr(reason)) << json;
    }
}

} // namespace
} // namespace online::FetchLeaderboard
