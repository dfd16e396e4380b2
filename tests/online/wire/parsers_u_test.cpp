/*
 * Pins how wire values are read from JSON and written as text: which inputs a reader accepts,
 * which it answers with a left result, and which enum values the string tables refuse by throwing.
 * The last test uses the readers from two threads at once.
 */
#include "online/wire/parsers_u.h"

#include <thread>

#include "online/wire/strs.h"
#include "progression/support/parsed.h"

namespace online {
namespace {

using corvex::CloudRegionCode;
using game::parsed;
using game::tryParsed;

using ParsersUTest = testing::Test;

TEST_F(ParsersUTest, RegionsAreReadInAnyCaseAndWrittenByTheirTable) {
    EXPECT_EQ(parsed(ParsersU::cloudRegionCode(), R"("EU")"), CloudRegionCode::eu);
    EXPECT_EQ(parsed(ParsersU::cloudRegionCode(), R"("Rue")"), CloudRegionCode::rue);
    EXPECT_TRUE(tryParsed(ParsersU::cloudRegionCode(), R"("xx")").isLeft());
    // A region is read by name only, so a number is refused even though the enum has numeric
    // values.
    EXPECT_TRUE(tryParsed(ParsersU::cloudRegionCode(), "4").isLeft());

    EXPECT_EQ(Strs::cloudRegionCode().asString(CloudRegionCode::none), "none");
    EXPECT_EQ(Strs::cloudRegionCode().asString(static_cast<CloudRegionCode>(5)), "au");
    EXPECT_EQ(Strs::teamGameMode().asString(TeamGameMode::TeamDeathmatch), "team-deathmatch");
    for (const auto& [level, text] : {std::pair{VipLevel::_0, "0"}, {VipLevel::_1, "1"}, {VipLevel::_2, "2"}})
        EXPECT_EQ(Strs::vipLevel().asString(level), text);
    EXPECT_EQ(Strs::feedbackRating().asString(FeedbackRating::Meh), "meh");
    // The casts make values outside each table; the writers throw for them instead of returning
    // some text.
    EXPECT_THROW((void)Strs::feedbackRating().asString(static_cast<FeedbackRating>(3)), ArgumentOutOfRangeException);
    EXPECT_THROW((void)Strs::cloudRegionCode().asString(static_cast<CloudRegionCode>(14)), ArgumentOutOfRangeException);
    EXPECT_THROW((void)Strs::vipLevel().asString(static_cast<VipLevel>(3)), ArgumentOutOfRangeException);
    EXPECT_THROW((void)Strs::teamGameMode().asString(static_cast<TeamGameMode>(6)), ArgumentOutOfRangeException);
}

TEST_F(ParsersUTest, IdsSetsAndDictionaries) {
    const QGuid id = QGuid::fromStringAllocatingThrowing("00000000-0000-0000-0000-000000000001");
    EXPECT_EQ(parsed(ParsersU::qGuidShort(), R"("AAAAAAAAAAAAAAAAAAAAAQ")"), id);
    // Sixteen bytes take 22 base64 characters without padding, so four are too few; the next input
    // fails on characters outside the alphabet.
    EXPECT_TRUE(tryParsed(ParsersU::qGuidShort(), R"("AAAA")").isLeft());
    EXPECT_TRUE(tryParsed(ParsersU::qGuidShort(), R"("!!!!!!!!!!!!!!!!!!!!!!")").isLeft());
    EXPECT_TRUE(parsed(ParsersU::qGuidOpt(), "null").isNone());
    EXPECT_EQ(parsed(ParsersU::qGuidOpt(), R"("00000000-0000-0000-0000-000000000001")"), some(id));

    EXPECT_TRUE(tryParsed(ParsersU::qGuidHSNe(), "[]").isLeft());
    EXPECT_EQ(parsed(ParsersU::qGuidHSNe(), R"(["00000000-0000-0000-0000-000000000001"])").a().size(), 1u);
    EXPECT_TRUE(tryParsed(ParsersU::teamGameModesNonEmptyHashSet(), "[]").isLeft());
    // One unknown name fails the whole set, while a repeated one is merged: three entries below
    // give a size of 2.
    EXPECT_TRUE(tryParsed(ParsersU::teamGameModesHashSet(), R"(["deathmatch"])").isLeft());
    EXPECT_EQ(parsed(ParsersU::teamGameModesHashSet(), R"(["payload", "payload", "harvest"])").size(), 2u);

    // One above the largest 32-bit int, 2147483647, so it is refused rather than wrapped; 32768
    // below is likewise one above the largest short.
    EXPECT_TRUE(tryParsed(ParsersU::strIntDict(), R"({"a": 2147483648})").isLeft());
    // An integer literal is accepted as a double, but 1 is not accepted as a bool.
    EXPECT_EQ(*parsed(ParsersU::strDoubleDict(), R"({"a": 2})").find("a"), 2.0);
    EXPECT_TRUE(tryParsed(ParsersU::strBoolDict(), R"({"a": 1})").isLeft());
    EXPECT_TRUE(tryParsed(ParsersU::shortHS(), "[32768]").isLeft());
    EXPECT_EQ(parsed(ParsersU::strOpt(), R"("x")"), some(std::string("x")));
    EXPECT_TRUE(tryParsed(ParsersU::strOpt(), "1").isLeft());
}

TEST_F(ParsersUTest, TwoThreadsMayBuildAndUseTheReadersAtOnce) {
    std::atomic<int> read = 0;
    const auto useAll = [&] {
        for (int i = 0; i < 200; ++i) {
            read += tryParsed(ParsersU::cloudRegionCode(), R"("hk")").isRight();
            read += tryParsed(ParsersU::qGuidHSNe(), R"(["00000000-0000-0000-0000-000000000002"])").isRight();
        }
    };
    std::thread other(useAll);
    useAll();
    other.join();
    // 200 rounds with two reads each on two threads make 800, so a single failed read shows.
    EXPECT_EQ(read.load(), 800);
}

} // namespace
} // namespace online
