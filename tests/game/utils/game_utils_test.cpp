#include "game/utils/game_utils.h"

#include "game/support/game_test.h"

namespace game {
namespace {

TEST_F(GameTest, TimersAndCountsFollowTheirSources) {
    const std::pair<double, const char*> cases[] = {
        {-1, "last chance"}, {0, "0m 0s"}, {3599, "59m 59s"}, {3600, "1h 0m"}, {25.5 * 3600, "1d 1h"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(GameUtils::timerText(TimeSpan::fromSeconds(seconds)), text);

    const RxRef<bool> on(true), off(false);
    const auto count = GameUtils::enabledCount(std::vector<RxVal<bool>>{on, off}, tracker);
    off.setValue(true);
    EXPECT_EQ(count.value(), 2);
    on.setValue(false);
    EXPECT_EQ(count.value(), 1);
}

} // namespace
} // namespace game
