/*
 * Checks how quest progress grows from deeds during a match, what the end of the match adds, and
 * how the result is rounded for reporting. Each quest kind is folded over the same list of deeds
 * with progressAfter, and the outcome goes to progressAtEnd. Both functions return the new
 * progress, so the caller has to carry it along.
 */
#include "sim/state/events/quest_progress.h"

#include "sim/state/state_test.h"

namespace detrix {
namespace {

using QuestProgress = StateTest;
using enum QuestCode;

TEST_F(QuestProgress, EachKindCountsWhatItAsksForAndTheEndOfTheMatch) {
    // The deeds overlap on purpose: the melee hit of 20 also names the pistol, yet a
    // DealDamageWith quest for the pistol counts just the ranged 10. The order matters too, since
    // the last check picks deeds[4], the three held tokens, by position.
    const std::vector<QuestDeed> deeds = {
        QuestDeed::of(EventEnemyKilled{id(1), EnemyKilledModifier::HoldingFlag, &pistol}),
        QuestDeed::of(EventEnemyKilled{id(1), {}, &rifle}),
        QuestDeed::of(EventEnemyDamaged{id(1), 10, DamageType::Ranged, &pistol}),
        QuestDeed::of(EventEnemyDamaged{id(1), 20, DamageType::Melee, &pistol}),
        QuestDeed::of(EventHarvestTokensHeld{id(1), 3}),
        QuestDeed::of(EventHarvestTokensHeld{id(1), 2}),
        QuestDeed::of(EventStandardQuest{id(1), StandardQuestType::MovePayload, 2.5_fp}),
    };
    const std::string hero = "0a000000-0000-0000-0000-00000000000b";
    const QuestMatchEnd won{true, GameMode::Harvest, hero}, lost{false, GameMode::Harvest, hero};
    struct Case {
        QuestKind kind;
        float afterDeeds, afterWin, afterLoss;
    };
    // The character ids differ from the match's in letter case or in the last digit: case is
    // ignored, the digit is not.
    const Case cases[] = {
        {{KillEnemies}, 2, 2, 2},
        {{DealDamage}, 30, 30, 30},
        {{KillFlagHolder}, 1, 1, 1},
        {{DealDamageWithMelee}, 20, 20, 20},
        {{HoldHarvestTokens}, 3, 3, 3},
        {{MovePayload}, 2.5f, 2.5f, 2.5f},
        {{KillEnemiesWith, {}, "pistol"}, 1, 1, 1},
        {{DealDamageWith, {}, "pistol"}, 10, 10, 10},
        {{DealDamageWith, {}, "rifle"}, 0, 0, 0},
        {{GainScore}, 0, 0, 0},
        {{WinGame}, 0, 1, 0},
        {{WinGameMode, TeamGameMode::Harvest}, 0, 1, 0},
        {{WinGameMode, TeamGameMode::Payload}, 0, 0, 0},
        {{PlayGameMode, TeamGameMode::Harvest}, 0, 1, 1},
        {{PlayWithCharacter, {}, "0A000000-0000-0000-0000-00000000000B"}, 0, 1, 1},
        {{PlayWithCharacter, {}, "0a000000-0000-0000-0000-00000000000c"}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        float progress = 0;
        for (const QuestDeed& deed : deeds) progress = progressAfter(c.kind, progress, deed);
        EXPECT_EQ(progress, c.afterDeeds) << int(c.kind.code);
        // Win and loss both start from the progress after the deeds, not from each other's result.
        EXPECT_EQ(progressAtEnd(c.kind, progress, won), c.afterWin) << int(c.kind.code);
        EXPECT_EQ(progressAtEnd(c.kind, progress, lost), c.afterLoss) << int(c.kind.code);
    }
    EXPECT_EQ(progressAfter({HoldHarvestTokens}, 5, deeds[4]), 5) << "the most held, never fewer";
}

TEST_F(QuestProgress, ProgressIsReportedRoundedWithHalvesToEven) {
    // A tie goes to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. Negative progress becomes
    // 0, and values too large stop at INT32_MAX although the result is unsigned.
    EXPECT_EQ(reportedProgress(2.5f), 2u);
    EXPECT_EQ(reportedProgress(3.5f), 4u);
    EXPECT_EQ(reportedProgress(-1.f), 0u);
    EXPECT_EQ(reportedProgress(3e9f), std::uint32_t(INT32_MAX));
}

} // namespace
} // namespace detrix
