/*
 * Checks how promo codes are normalised and sent, how the claim reply is told apart into its four
 * cases, and two smaller records: linking a Google account and the conversion events for player
 * levels. Claim replies are parsed from JSON and then sent through both matcher functions by one
 * helper, which turns the outcome into a short string. Failing replies are compared by a part of
 * their error text. The account tests also make sure that tokens reach the JSON but not the
 * printed form.
 */
#include "online/records/promo_codes.h"

#include <gmock/gmock.h>

#include "core/json/json.h"
#include "progression/support/parsed.h"

namespace online {
namespace {

using game::parsed;
using game::parseError;
using game::tryParsed;
namespace Response = ClaimPromoCode::Response;

constexpr std::string_view character = "01234567-89ab-cdef-0011-223344556677";
constexpr std::string_view weapon = "11111111-2222-3333-4444-555555555555";

/// Which case `voidMatch` ran, and what `match` gave.
std::string caseOf(const ClaimPromoCode::ResponsePtr& response) {
    // Handlers append to the text rather than set it, so a second handler running by mistake would
    // show up. A hard currency reply of 500 gives "hard/500": the part before the slash comes from
    // voidMatch, the part after it from match.
    std::string ran;
    // Handlers go by position, and generic ones accept every case, so swapping two of them would
    // still compile and just report the wrong name.
    ClaimPromoCodeResponseMatcher::voidMatch(
        response.get(), [&](const auto&) { ran += "unknown"; }, [&](const auto&) { ran += "claimed"; },
        [&](const auto&) { ran += "character"; }, [&](const auto&) { ran += "hard"; });
    const std::string matched = ClaimPromoCodeResponseMatcher::match(
        response.get(), [](const auto&) { return std::string("unknown"); },
        [](const auto&) { return std::string("claimed"); },
        [](const Response::SuccessfulCharacterWithSkin& r) { return r.rewards.character.asString(); },
        [](const Response::SuccessfulHardCurrency& r) { return toText(r.hardCurrency); });
    return ran + "/" + matched;
}

TEST(PromoCodes, SendsTheCodeInUpperCaseByFixedRules) {
    // A letter without a single upper-case letter stays as it is.
    const std::pair<std::string, std::string> cases[] = {{"spring-2024", "SPRING-2024"},
                                                         {"MiXeD", "MIXED"},
                                                         {"straße", "STRAßE"},
                                                         {"éåñÿ", "ÉÅÑŸ"},
                                                         {"ıiłž", "IIŁŽ"},
                                                         {"добро", "ДОБРО"},
                                                         {"αβς", "ΑΒΣ"},
                                                         {"code\xFF", "CODE\uFFFD"},
                                                         {"", ""}};
    // The mapping can't be reversed, since ı and i both become I. The byte 0xFF is not valid UTF-8
    // and is replaced by U+FFFD instead of making the code fail, and an empty code stays empty.
    for (const auto& [typed, sent] : cases) EXPECT_EQ(PromoCode(typed).asString(), sent) << typed;
    EXPECT_EQ(Json::Serialize(ClaimPromoCode::Request{PromoCode("spring-2024")}.toJsonObj()),
              R"({"code":"SPRING-2024"})");
}

TEST(PromoCodes, ReadsEachCaseByItsExactType) {
    const auto read = [](const std::string& json) { return parsed(Response::parser(), json); };
    EXPECT_EQ(caseOf(read(R"({"type":"unknown-code"})")), "unknown/unknown");
    EXPECT_EQ(read(R"({"type":"unknown-code"})"), Response::UnknownCode::instance());
    EXPECT_EQ(caseOf(read(R"({"type":"code-claimed"})")), "claimed/claimed");
    EXPECT_EQ(caseOf(read(R"({"type":"hard-currency","hardCurrency":500})")), "hard/500");
    // The two adjacent literals join into one format string before the arguments go in. The
    // character's id comes back from the nested rewards object, which shows that match passed on
    // the parsed record.
    EXPECT_EQ(caseOf(read(format(R"({{"type":"character-with-skin","rewards":{{"character":"{0}","parts":[]}},)"
                                 R"("weapon":"{1}"}})",
                                 character, weapon))),
              "character/" + std::string(character));

    // Type names must match in case, the amount can't be negative, and a missing key is named in
    // the error. A bad id inside the parts list fails the whole reply rather than being dropped.
    const std::pair<std::string, std::string> failures[] = {
        {R"({"type":"Unknown-Code"})", "Unknown type 'Unknown-Code'"},
        {R"({"type":"hard-currency","hardCurrency":-1})", "WRONG_TYPE"},
        {R"({"type":"hard-currency"})", "hardCurrency"},
        {R"({"hardCurrency":1})", "type"},
        {format(R"({{"type":"character-with-skin","rewards":{{"character":"{0}","parts":["x"]}},"weapon":"{0}"}})",
                character),
         "Invalid UUID string: x"},
    };
    for (const auto& [json, reason] : failures)
        EXPECT_THAT(parseError(Response::parser(), json), testing::HasSubstr(reason));
    // A null response has no case to report, so the helper ends in an exception and returns no
    // text.
    EXPECT_THROW(caseOf(nullptr), ArgumentOutOfRangeException);
}

TEST(PromoCodes, TheAccountLinkNeverShowsItsTokens) {
    const ConnectGoogleAccount::Request request{{"id-token-text"}};
    // The request must carry the real token, so hiding it applies to toText and not to the JSON.
    EXPECT_EQ(Json::Serialize(request.toJsonObj()), R"({"googleSignInIdToken":"id-token-text"})");
    EXPECT_THAT(toText(request), testing::Not(testing::HasSubstr("id-token-text")));

    const auto linked = parsed(ConnectGoogleAccount::Response::parser(), R"({"alreadyConnectedToken":null})");
    EXPECT_TRUE(linked.alreadyConnectedToken.isNone());
    // A token in the reply means that the account is already connected elsewhere in the data, and
    // null means that it isn't. The printed form shows a mask in place of the token.
    const auto taken =
        parsed(ConnectGoogleAccount::Response::parser(), format(R"({{"alreadyConnectedToken":"{0}"}})", character));
    EXPECT_TRUE(taken.alreadyConnectedToken.isSome());
    EXPECT_EQ(toText(taken), "Response(alreadyConnectedToken: #####)");
    // The key may be null but must be present, so an empty object isn't taken for a successful
    // link.
    EXPECT_TRUE(tryParsed(ConnectGoogleAccount::Response::parser(), "{}").isLeft());
}

TEST(PromoCodes, TheFirstConversionEventOfALevelCounts) {
    const auto events =
        parsed(FBConversionEvents::parser(),
               R"({"eventsPlayerLevelReached":[{"level":5,"eventName":"a"},{"level":5,"eventName":"b"},)"
               R"({"level":9,"eventName":"c"}]})");
    // Level 5 is listed twice and the first entry, "a", wins. Levels are matched exactly: 6 lies
    // between 5 and 9 and gives None rather than the event of the level below.
    EXPECT_EQ(events.eventFor(5), some(std::string("a")));
    EXPECT_EQ(events.eventFor(9), some(std::string("c")));
    EXPECT_EQ(events.eventFor(6), None);
    EXPECT_TRUE(
        tryParsed(FBConversionEvents::parser(), R"({"eventsPlayerLevelReached":[{"eventName":"a"}]})").isLeft());
}

} // namespace
} // namespace online
