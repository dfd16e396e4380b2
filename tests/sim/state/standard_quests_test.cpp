/*
 * Checks the conversion from quest numbers to codes, and that each code with a standard quest
 * comes back unchanged from the round trip through it.
 */
#include "sim/state/events/standard_quests.h"

#include <gtest/gtest.h>

namespace detrix {
namespace {

using enum QuestCode;

TEST(QuestCodes, NameTheKindsOfTheQuestTable) {
    EXPECT_EQ(questCodeOf(13).get(), WinGameMode);
    EXPECT_TRUE(questCodeOf(26).isNone());
    for (std::uint64_t number = 0; number <= 25; ++number) {
        const QuestCode code = questCodeOf(number).get();
        const auto standard = standardQuestOf(code);
        EXPECT_EQ(takesParameter(code), number == 3 || number == 4 || number == 7 || number == 11 || number == 13);
        // `GainScore` and `WinGame` take no parameter and still have no standard quest, so they
        // are excepted by name.
        EXPECT_EQ(standard.isNone(), takesParameter(code) || code == GainScore || code == WinGame) << number;
        if (standard) {
            EXPECT_EQ(codeOf(standard.get()), code) << number;
        }
    }
    EXPECT_EQ(standardQuestOf(DealDamageWithMelee).get(), StandardQuestType::DealDamageWithMelee);
}

} // namespace
} // namespace detrix
