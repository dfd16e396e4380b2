/*
 * Checks how inbox messages, their payloads and the feedback texts are read from JSON, and which
 * inputs are refused. A message holds an id in short form, a time in seconds and a payload array
 * whose first element picks the payload type. The matcher then hands the payload to a callback by
 * its concrete type.
 */
#include "online/records/inbox_messages.h"

#include <gmock/gmock.h>

#include "progression/support/parsed.h"

namespace online {
namespace {

using game::parsed;
using game::parseError;
using game::tryParsed;
using InboxMessagePayload::UnclaimedDailyQuestReward;

// The short form of the id that the first test expects in its long form. The message reader
// accepts this form and refuses the long one.
constexpr std::string_view shortId = "ASNFZ4mrze8AESIzRFVmdw";

// The payload is pasted in as it is, so it has to be JSON already, while the id is put in quotes
// here. Doubled braces come out as single ones.
std::string message(std::string_view payload, std::string_view id = shortId) {
    return format(R"({{"id":"{0}","createdOn":1700000000,"payload":{1}}})", id, payload);
}

TEST(InboxMessages, ReadsTheShortIdTheTimeAndTheUnclaimedReward) {
    // Elements after the second are ignored, so this reads the same as "[0, 30]" further down.
    const InboxMessage read = parsed(InboxMessage::parser(), message("[0, 30, \"ignored\"]"));
    EXPECT_EQ(read.id.id.asString(), "01234567-89ab-cdef-0011-223344556677");
    EXPECT_EQ(read.createdOn.secondsSinceEpoch, 1'700'000'000);
    const std::uint32_t keys = IInboxMessagePayloadMatcher::match(
        read.payload.get(), [](const UnclaimedDailyQuestReward& reward) { return reward.reward; });
    EXPECT_EQ(keys, 30u);
    // Two separate reads are equal, so payloads are compared by content and not by pointer. A
    // different reward or a time one second later makes the messages differ.
    EXPECT_EQ(read, parsed(InboxMessage::parser(), message("[0, 30]")));
    EXPECT_NE(read, parsed(InboxMessage::parser(), message("[0, 31]")));
    std::string later = message("[0, 30]");
    later.replace(later.find("1700000000"), 10, "1700000001");
    EXPECT_NE(read, parsed(InboxMessage::parser(), later));
    // The reward keeps the low 32 bits.
    EXPECT_EQ(dynamic_cast<const UnclaimedDailyQuestReward&>(*parsed(InboxMessagePayload::parser(), "[0, 4294967301]"))
                  .reward,
              5u);

    EXPECT_EQ(parsed(InboxMessage::optParser(), "null"), None);
    EXPECT_EQ(parsed(InboxMessage::listParser(), "[" + message("[0, 1]") + "," + message("[0, 2]") + "]").size(), 2u);
}

TEST(InboxMessages, RefusesOtherPayloadsAndTheLongId) {
    EXPECT_THAT(parseError(InboxMessagePayload::parser(), "[1, 30]"), testing::HasSubstr("Unknown payload"));
    // Missing, negative, fractional and quoted rewards are all refused, as are a negative type
    // number and anything that is not an array.
    for (const char* payload : {"[0]", "[]", "[0, -1]", "[0, 2.5]", "[0, \"30\"]", "[-1, 3]", "{\"0\": 30}", "0"})
        EXPECT_TRUE(tryParsed(InboxMessagePayload::parser(), payload).isLeft()) << payload;
    EXPECT_TRUE(tryParsed(InboxMessage::parser(), message("[0, 1]", "01234567-89ab-cdef-0011-223344556677")).isLeft());
    // One bad message fails the whole list; it is not dropped to keep the good one.
    EXPECT_TRUE(
        tryParsed(InboxMessage::listParser(), "[" + message("[0, 1]") + "," + message("[2, 2]") + "]").isLeft());

    int called = 0;
    // Without a payload `voidMatch` does nothing, but `match` has to return a value and has none
    // to give, so it throws.
    IInboxMessagePayloadMatcher::voidMatch(nullptr, [&](const auto&) { ++called; });
    EXPECT_EQ(called, 0);
    EXPECT_THROW(IInboxMessagePayloadMatcher::match(nullptr, [](const auto&) { return 0; }),
                 ArgumentOutOfRangeException);
}

TEST(Feedback, NeedsEveryTextAndKeepsAnEmptyOne) {
    // Left without its closing brace, so that each check below can end the object with or without
    // the last text.
    const std::string whole =
        R"({"showFeedbackPopupAfterMatch":true,"title":"t","description":"d","fillFormDescription":"f",)"
        R"("textGood":"g","textMeh":"m","textBad":"b","afterFeedbackTitle":"a")";
    const Feedback feedback = parsed(Feedback::parser(), whole + R"(,"afterFeedbackInfo":""})");
    EXPECT_TRUE(feedback.showFeedbackPopupAfterMatch);
    const std::pair<std::string, std::string> texts[] = {
        {feedback.title, "t"},
        {feedback.description, "d"},
        {feedback.fillFormDescription, "f"},
        {feedback.textGood, "g"},
        {feedback.textMeh, "m"},
        {feedback.textBad, "b"},
        {feedback.afterFeedbackTitle, "a"},
    };
    for (const auto& [read, sent] : texts) EXPECT_EQ(read, sent);
    // An empty text is a valid value and is kept, whereas a missing key fails the read with an
    // error that names it.
    EXPECT_EQ(feedback.afterFeedbackInfo, "");
    EXPECT_THAT(parseError(Feedback::parser(), whole + "}"), testing::HasSubstr("afterFeedbackInfo"));
}

} // namespace
} // namespace online
