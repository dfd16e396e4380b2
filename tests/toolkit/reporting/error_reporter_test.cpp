/*
 * Checks which log events the error reporter hands to its registrations, and how a collector
 * limits what it keeps. Events arrive by two paths: those of the logger reach a registration at
 * once, those of the engine's Debug wait until step() runs. Each registration fills a list of its
 * own, so one run can be compared at two levels.
 */
#include "toolkit/reporting/error_reporter.h"

#include <deque>

#include "platform/engine/system/debug.h"
#include "toolkit/support/toolkit_test.h"

namespace vrk {
namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;

class ErrorReporterTest : public ToolkitTest {
protected:
    /// The messages and levels that reached a registration at `minimumLevel`.
    std::vector<LogEvent>& registerAt(LogLevel minimumLevel) {
        // The callback and the caller both keep a reference to this element. Adding to the end of
        // a deque leaves such references valid, whereas a vector could move its elements on the
        // second registration.
        auto& events = reported.emplace_back();
        ErrorReporter::registerDefault([&events](const LogEvent& event) { events.push_back(event); }, tracker,
                                       minimumLevel);
        return events;
    }
    static std::vector<std::string> messages(const std::vector<LogEvent>& events) {
        std::vector<std::string> texts;
        for (const auto& event : events) texts.push_back(format("{0} {1}", event.level, event.entry.message));
        return texts;
    }

    std::deque<std::vector<LogEvent>> reported;
};

TEST_F(ErrorReporterTest, PassesTrackedEventsOfTheLevelFromTheLoggerAndOnceFromTheEngine) {
    auto& warnings = registerAt(LogLevel::WARN);
    auto& everything = registerAt(LogLevel::VERBOSE);
    Log::d().info("quiet");
    Log::d().warn("loud");
    // The false keeps this entry from error tracking: it is missing from both lists in spite of
    // its level, but still appears among the logged errors.
    Log::d().error(LogEntry::simple("untracked", false));
    Debug::logError("from the engine");
    Debug::log("an engine line");
    Debug::logWarning("an engine warning");
    EXPECT_THAT(messages(warnings), ElementsAre("WARN loud")) << "the engine's lines wait for the main thread's queue";
    step();
    EXPECT_THAT(messages(warnings), ElementsAre("WARN loud", "ERROR from the engine", "WARN an engine warning"));
    // Index 1 is the engine's error and index 2 its warning; both carry a backtrace, while the
    // engine's plain line, index 3 of the full list, has none.
    EXPECT_TRUE(warnings[1].entry.reportToErrorTracking);
    EXPECT_TRUE(warnings[1].entry.backtrace.isSome()) << "an engine error carries the stack it came from";
    EXPECT_TRUE(warnings[2].entry.backtrace.isSome());
    EXPECT_THAT(messages(everything), ElementsAre("INFO quiet", "WARN loud", "ERROR from the engine",
                                                  "INFO an engine line", "WARN an engine warning"));
    EXPECT_TRUE(everything[3].entry.backtrace.isNone());
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("untracked"), "from the engine"));
    EXPECT_THAT(takeWarnings(), ElementsAre(HasSubstr("loud"), "an engine warning"));
}

TEST_F(ErrorReporterTest, ACollectorKeepsEachDifferentEventOnceUpToItsLimit) {
    const LogEvent warning{LogLevel::WARN, LogEntry::simple("w")};
    // Differs from the first event by its backtrace alone, which is enough to count as another
    // event.
    const LogEvent traced{LogLevel::WARN, LogEntry::simple("w", true, Backtrace::parseKestrumBacktrace("f"))};
    LogEventCollector collector(2);
    // With a limit of 2, the repeated warning takes no room, the traced one fills the second
    // place, and the error comes too late and is dropped.
    for (const auto& event : {warning, warning, traced, LogEvent{LogLevel::ERROR, LogEntry::simple("e")}}) {
        collector.onEvent(event);
    }
    // A kept text has something in front of the event's own text, so its end is compared and not
    // the whole.
    EXPECT_THAT(collector.events(), ElementsAre(EndsWith(" " + warning.ToString()), EndsWith(" " + traced.ToString())));
    EXPECT_NE(collector.events()[0], warning.ToString());
}

} // namespace
} // namespace vrk
