#include "sim/support/scenario.h"

namespace detrix {
namespace {

using StartGate = Scenario;

TEST_F(StartGate, OpensWhenAllAreReady) {
    addFloor();
    addPlayer({-5, 0});
    addBot({5, 0});
    addPlayer({7, 0}, Team::B);
    start(GameMode::TeamDeathmatch);
    step(300);
    EXPECT_EQ(f().NumberGame(), 602);
    EXPECT_EQ(allocationsOfLastStep(), 0);
}

} // namespace
} // namespace detrix
