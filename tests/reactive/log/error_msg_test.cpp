/*
 * Checks how a missing value turns into a log entry and how a stack frame turns into a backtrace
 * element. An ErrorMsg converts to a LogEntry, and getOrLog either hands over a present value
 * silently or logs the message for a missing one.
 */
#include "reactive/log/error_msg.h"

#include "reactive/log/get_or_log.h"
#include "reactive/log/stack_frame.h"
#include "reactive/support/reactive_test.h"

namespace vrk {
namespace {

using ErrorMsgTest = support::ReactiveTest;
using testing::ElementsAre;

TEST_F(ErrorMsgTest, KeepsItsFlagAndContext) {
    EXPECT_EQ(ErrorMsg("a").ToString(), "ErrorMsg(s: a, reportToErrorTracking: True, context: None)");
    const LogEntry entry =
        ErrorMsg("a", {}, false).withContext(LogContext::of(7)).withMessage([](auto s) { return s + "b"; });
    EXPECT_EQ(entry, LogEntry::simple("ab", false, None, LogContext::of(7)));
}

TEST_F(ErrorMsgTest, GettersLogOnlyWhatIsMissing) {
    using Result = Either<std::string, int>;
    int value = 1;
    // VERBOSE keeps the message out of the recorded lines, yet the missing option still resets
    // value from 1 to 0.
    EXPECT_FALSE(getOrLog(Option<int>(), value, ErrorMsg("quiet"), log, LogLevel::VERBOSE));
    EXPECT_EQ(getOrLog(Result(3)), some(3));
    EXPECT_THAT(log.lines(), testing::IsEmpty());
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(getOrLog(Option<int>(), value, ErrorMsg("warned"), log, LogLevel::WARN));
    EXPECT_THAT(log.lines(), ElementsAre(testing::HasSubstr("warned")));

    // Without a logger or level argument the failure lands among the errors of the fixture's log.
    EXPECT_FALSE(getOrLog(Option<int>(), value, ErrorMsg("none")));
    EXPECT_FALSE(getOrLog(Result::Left("bad")));
    EXPECT_FALSE(getOrLog(Result::Left("bad"), "load"));
    EXPECT_FALSE(getOrLog(Try<int>(std::make_exception_ptr(Exception("boom"))), "run"));
    EXPECT_THAT(log.takeErrors(), ElementsAre("none", "bad", "load: bad", testing::HasSubstr("boom")));
}

TEST(StackFrame, BecomesABacktraceElement) {
    // The + of a nested type becomes a dot, and an empty parameter type prints as a placeholder.
    const StackFrame frame{"a.B+C", "run", {"X", "Y"}, {{"int", "n"}, {"", "m"}}, "c.cpp", 4};
    EXPECT_EQ(StackFrameExts::toBacktraceElem(frame),
              (BacktraceElem{"a.B.C:run[X,Y](int n, <UnknownType> m)", some(BacktraceElem::FileInfo{"c.cpp", 4})}));
    EXPECT_EQ(StackFrameExts::toBacktraceElem({}), BacktraceElem{"-:"});
}

} // namespace
} // namespace vrk
