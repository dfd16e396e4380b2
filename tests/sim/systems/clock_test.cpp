#include "sim/systems/clock.h"

#include "sim/state/state_test.h"

namespace detrix {
namespace {

using Clock = StateTest;

// The clock takes even values only, so a period is first cut to an even count: one cut to nothing is met at 0 alone.
TEST_F(Clock, PeriodsAreCutToTheClockAndTurnsGoRoundTheSlots) {
    start();
    const Character& first = spawn(1);
    const Character& second = spawn(2);
    ASSERT_EQ(first.EntityIndex(), 0);
    ASSERT_EQ(second.EntityIndex(), 1);

    const struct {
        int32_t period, clock;
        bool every, firstsTurn, secondsTurn;
    } cases[] = {
        {21, 20, true, true, false},  {21, 40, true, true, false}, {21, 42, false, false, false},
        {30, 28, false, false, true}, {30, 30, true, true, false}, {1, 0, true, true, false},
        {1, 2, false, false, false},  {0, 0, true, true, false},   {0, 2, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(format("every {0} at {1}", c.period, c.clock));
        setClock(c.clock);
        EXPECT_EQ(isEvery(*frame, c.period), c.every);
        EXPECT_EQ(isTurnOf(*frame, first, c.period), c.firstsTurn);
        EXPECT_EQ(isTurnOf(*frame, second, c.period), c.secondsTurn);
    }
}

} // namespace
} // namespace detrix
