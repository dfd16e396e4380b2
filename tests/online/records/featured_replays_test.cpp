/*
 * Checks the messages for fetching one featured replay and for listing them, mostly by parsing
 * JSON written here. The answer for one replay is a union told apart by its type key, and the list
 * is read entry by entry, where one bad entry fails the whole reply.
 */
#include "online/records/featured_replays.h"

#include <gmock/gmock.h>

#include "core/json/json.h"
#include "progression/support/parsed.h"

namespace online {
namespace {

using game::parsed;
using game::parseError;
using game::tryParsed;

// The two ids differ so that a parser mixing up the replay's id and the user's would be noticed.
constexpr std::string_view id = "01234567-89ab-cdef-0011-223344556677";
constexpr std::string_view other = "11111111-2222-3333-4444-555555555555";

// Writes one list entry. The name belongs beside the client object, and usernameInside moves it
// into that object, where the parser does not look. Doubled braces are the format's way to write a
// single one.
std::string entry(std::string_view mode = "payload", bool usernameInside = false) {
    const std::string name = R"("username":"Ann")";
    return format(R"({{{0}"client":{{"id":"{1}","userId":"{2}","level":3,"map":"{2}","mode":"{3}",)"
                  R"("character":"{1}","createdOn":1700000000{4}}}}})",
                  usernameInside ? "" : name + ",", id, other, mode, usernameInside ? "," + name : "");
}

// Turns either answer into text: the found data byte by byte, and the other case by a fixed word.
// A null response is passed on as a null pointer, which the matcher refuses by throwing.
std::string caseOf(const GetFeaturedReplay::ResponsePtr& response) {
    return IFeaturedReplayResponseMatcher::match(
        response.get(), [](const auto&) { return std::string("notFound"); },
        [](const GetFeaturedReplay::Found& found) { return std::string(found.data.begin(), found.data.end()); });
}

TEST(FeaturedReplays, AskForOneByItsIdAndReadEitherAnswer) {
    EXPECT_EQ(Json::Serialize(GetFeaturedReplay::Request{{QGuid::fromStringAllocatingThrowing(id)}}.toJsonObj()),
              format(R"({{"id":"{0}"}})", id));
    const auto read = [](std::string_view json) { return parsed(GetFeaturedReplay::Response::parser(), json); };
    // A notFound answer ignores a data key it has no use for.
    EXPECT_EQ(caseOf(read(R"({"type":"notFound","data":"x"})")), "notFound");
    EXPECT_EQ(read(R"({"type":"notFound"})"), GetFeaturedReplay::NotFound::instance());
    // The data is Base64 text and is decoded while parsing.
    EXPECT_EQ(caseOf(read(R"({"type":"found","data":"cmVwbGF5"})")), "replay");

    // In turn: found without data, data that is not Base64, and a type in the wrong case.
    for (const char* json : {R"({"type":"found"})", R"({"type":"found","data":"@@@"})", R"({"type":"Found"})"})
        EXPECT_TRUE(tryParsed(GetFeaturedReplay::Response::parser(), json).isLeft()) << json;
    EXPECT_THAT(parseError(GetFeaturedReplay::Response::parser(), R"({"type":"gone"})"),
                testing::HasSubstr("unknown type 'gone'"));
    EXPECT_THROW(caseOf(nullptr), ArgumentOutOfRangeException);
}

TEST(FeaturedReplays, ListsEntriesReadFromTheirClientObject) {
    const auto list = parsed(ListFeaturedReplays::Response::parser(), format(R"({{"replays":[{0}]}})", entry()));
    ASSERT_EQ(list.replays.size(), 1u);
    const auto& replay = list.replays[0];
    EXPECT_EQ(replay.id.asString(), id);
    EXPECT_EQ(replay.userId.asString(), other);
    EXPECT_EQ(replay.username, "Ann");
    EXPECT_EQ(replay.level, Level(3));
    EXPECT_EQ(replay.mode, TeamGameMode::Payload);
    EXPECT_EQ(replay.createdOn.secondsSinceEpoch, 1'700'000'000);
    EXPECT_TRUE(parsed(ListFeaturedReplays::Response::parser(), R"({"replays":[]})").replays.empty());

    EXPECT_THAT(
        parseError(ListFeaturedReplays::Response::parser(), format(R"({{"replays":[{0}]}})", entry("payload", true))),
        testing::HasSubstr("KEY_NOT_FOUND"));
    // A mode without teams fails the whole list.
    EXPECT_TRUE(tryParsed(ListFeaturedReplays::Response::parser(),
                          format(R"({{"replays":[{0},{1}]}})", entry(), entry("deathmatch")))
                    .isLeft());
    // An empty list is a valid answer, but the key itself must be present.
    EXPECT_TRUE(tryParsed(ListFeaturedReplays::Response::parser(), "{}").isLeft());
}

} // namespace
} // namespace online
