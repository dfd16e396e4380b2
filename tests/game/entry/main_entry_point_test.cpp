/*
 * Checks the two steps of start-up around the privacy policy. The earlier step only keeps the
 * screen awake, while the later one, run through initInput, makes the collector that gathers log
 * events for reports.
 */
#include "game/entry/main_entry_point.h"

#include "game/support/game_test.h"
#include "platform/engine/window/screen.h"
#include "reactive/log/log.h"
#include "toolkit/reporting/error_reporter.h"

namespace game {
namespace {

using testing::HasSubstr;

class MainEntryPointTest : public GameTest {};

TEST_F(MainEntryPointTest, TheStartUpRunsOnceAndThenCollectsTheWarningsForReports) {
    // Logged before the collector exists, so it must be missing from the two events counted below.
    vrk::Log::d().warn("before the start-up");
    EXPECT_EQ(Initializer::errorCollectorIfMade(), nullptr) << "nothing made before it is asked for";
    MainEntryPoint::initInput();
    MainEntryPoint::initInput();
    ASSERT_TRUE(Initializer::postPrivacyPolicyAcceptedRan());
    const vrk::LogEventCollector* collector = Initializer::errorCollectorIfMade();
    ASSERT_NE(collector, nullptr);
    EXPECT_EQ(&Initializer::errorCollector(), collector) << "a second start-up makes no second collector";

    vrk::Log::d().info("not a warning");
    vrk::Log::d().warn("a warning");
    // The false flag keeps this entry from the collector but not from the log: takeErrors counts
    // both errors, while the collector holds one error and one warning.
    vrk::Log::d().error(vrk::LogEntry::simple("not for reports", false));
    vrk::Log::d().error("an error");
    ASSERT_EQ(collector->events().size(), 2u);
    EXPECT_THAT(collector->events()[0], HasSubstr("a warning"));
    EXPECT_THAT(collector->events()[1], HasSubstr("an error"));
    EXPECT_EQ(takeErrors().size(), 2u);
}

TEST_F(MainEntryPointTest, TheStepBeforeThePolicyKeepsTheScreenAwake) {
    EXPECT_FALSE(kestrum::Screen::settings().neverSleep) << "the system's idle time-out until then";
    Initializer::prePrivacyPolicyAccepted();
    EXPECT_TRUE(kestrum::Screen::settings().neverSleep);
    // The earlier step must not set off the later one.
    EXPECT_FALSE(Initializer::postPrivacyPolicyAcceptedRan());
}

} // namespace
} // namespace game
