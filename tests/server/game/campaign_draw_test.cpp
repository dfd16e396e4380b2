#include <optional>

#include <gtest/gtest.h>

#include "server/support/played_stage.h"
#include "server/support/server_fixture.h"

namespace server::testing {
namespace {

// Only a won stage opens the next one: a drawn match of the first stage leaves the campaign where it was.
TEST(CampaignStages, ADrawnStageOpensNoNextOne) {
    LocalServerOptions options = quiet();
    // Five seconds: too short for most matches to score, so that a draw comes up among the first launches.
    options.matchmaking.timeLimitFrames = 5 * 60;
    ServerFixture fixture(options);
    GameClient client = fixture.client();
    client.login();
    std::int64_t now = 1'800'000'000;
    std::optional<PlayedStage> drawn;
    for (int launch = 0; launch < 8 && !drawn; ++launch) {
        fixture.server->setNow(now);
        const Reply launched = client.action("launch-campaign", {{"stage", 0u}});
        ASSERT_EQ(launched.status, 200) << launched.body;
        try {
            RecordedMatch played = recordMatchThat(client.userId, launched.json(), [&](const RecordedMatch& match) {
                return match.matchResults.isDraw() && PlayedStage{launched.json(), match}.outcome(client.userId) == 1;
            });
            now += played.seconds();
            fixture.server->setNow(now);
            drawn = PlayedStage{launched.json(), std::move(played)};
        } catch (const std::runtime_error&) {
        }
    }
    ASSERT_TRUE(drawn) << "no launch of the first stage was drawn";
    const Reply finished = client.action("match-finished", drawn->report());
    ASSERT_EQ(finished.status, 200) << finished.body;
    EXPECT_EQ(textAt(finished.json(), "winStatus"), "draw");
    EXPECT_EQ(integerAt(finished.json(), "unlockedCampaignStage"), 0);
    EXPECT_EQ(integerAt(client.login(), "state.user.campaignStage"), 0);
}

} // namespace
} // namespace server::testing
