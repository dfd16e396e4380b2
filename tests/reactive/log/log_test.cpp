/*
 * Follows logging from a call on a logger down to the recorded line, the announced event and the
 * serialized bytes. The fixture's recording log serves as the default logger, so what is written
 * through Log::d() or logLine can be read back from it. The entry and backtrace tests use no
 * logger and compare printed text or parsed elements.
 */
#include "core/binary/serializer.h"
#include "reactive/log/log_serializers.h"
#include "reactive/log/logged_lazy.h"
#include "reactive/support/reactive_test.h"

namespace vrk {
namespace {

using testing::ElementsAre;
using testing::MatchesRegex;
using LogTest = support::ReactiveTest;

TEST_F(LogTest, WritesAPrefixedLineAndAnnouncesThePlainEntryWhateverTheLevel) {
    listen(log.messageLogged());
    EXPECT_TRUE(log.isInfo());
    EXPECT_FALSE(log.isDebug());
    // debug() writes even though isDebug() is false, so it does not apply the level itself. The
    // scope prefixes the message, and the context shows in the event but not in the line.
    ScopedLogExts::withScope(Log::d(), "Net").debug("x", LogContext::of(7));
    EXPECT_THAT(log.lines(), ElementsAre(MatchesRegex(R"(\[[0-9]+\.[0-9]{3}\|Tm[0-9]+\|DEBUG\]> Net x)")));
    EXPECT_EQ(heard(), "LogEvent(level: DEBUG, entry: Net x (ctx=7))");
}

// Logged once, at its level and only where that level is taken, to its own logger or else the default one at the read.
TEST_F(LogTest, ALoggedLazyValueLogsItsNameOnceAtItsLevelToTheLoggerOfItsFirstRead) {
    const auto quiet = F::loggedLazy("quiet", [] { return 1; });
    const auto told = F::loggedLazy(
        "told", [] { return 2; }, nullptr, LogLevel::WARN);
    const auto aside = F::loggedLazy(
        "aside", [] { return 3; }, &log, LogLevel::INFO);
    // Created after the lazy values but before their first read, this log becomes the default that
    // told writes to. The sum 1 + 2 + 2 + 3 reads told twice, yet one line appears.
    const support::RecordingLog later;
    EXPECT_EQ(quiet->strict() + told->strict() + told->strict() + aside->strict(), 8);
    EXPECT_THAT(later.lines(), ElementsAre(MatchesRegex(R"(.*\|WARN\]> Initializing lazy value: told)")));
    EXPECT_THAT(log.lines(), ElementsAre(MatchesRegex(R"(.*\|INFO\]> Initializing lazy value: aside)")));
}

TEST_F(LogTest, TakesTheLinesOfLowerLayersAfterInit) {
    Log::init();
    logLine(LogSeverity::Debug, "below the level");
    logLine(LogSeverity::Error, "from below");
    // Unlike a direct debug() call, logLine applies the level, so one of the two lines is dropped.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_THAT(log.takeErrors(), ElementsAre("from below"));
}

TEST(LogEntryTest, PrintsTagsExtrasAndBacktrace) {
    const LogEntry entry{"m", {{"a", "1"}, {"b", "2"}}, {{"c", "3"}}, true, Backtrace::parseKestrumBacktrace("f\ng")};
    EXPECT_EQ(entry.ToString(), "m\ntags=[\n  (a,1),\n  (b,2)\n]\nextras=[\n  (c,3)\n]\nBacktrace([\n  f,\n  g\n])");
    EXPECT_EQ(LogEntry::simple("x").withMessage([](const std::string& old) { return old + "y"; }).ToString(), "xy");
    EXPECT_EQ(LogEntry::simple("x").withExtras(LogFields{{"k", "v"}}).ToString(), "x\nextras=[\n  (k,v)\n]");
}

TEST(LogEntryTest, ListsInnerExceptionsAndMarksTheirTraces) {
    // A plain std::runtime_error carries no trace, so cause [1] is listed in the message but gets
    // no marker in the backtrace.
    const auto innermost = std::make_exception_ptr(std::runtime_error("c"));
    const auto inner = std::make_exception_ptr(FormatException("b", innermost));
    const auto outer = std::make_exception_ptr(Exception("a", inner));
    const LogEntry entry = LogEntry::fromException("m", outer);
    EXPECT_THAT(entry.message, MatchesRegex("m: \\[.*Exception\\] a\nCaused by \\[0\\]: \\[.*FormatException\\] b\n"
                                            "Caused by \\[1\\]: \\[.*runtime_error\\] c"));
    // The outer frames, then each traced cause's marker ahead of its own frames; a cause without a trace adds none.
    std::vector<BacktraceElem> expected = Backtrace::fromException(outer).get().elements;
    const auto innerFrames = Backtrace::fromException(inner).get().elements;
    expected.push_back({"### Backtrace for [0] ###"});
    expected.insert(expected.end(), innerFrames.begin(), innerFrames.end());
    EXPECT_EQ(entry.backtrace.get().elements, expected);
}

TEST(LogEntryTest, LevelsAndFieldsSurviveTheirBytes) {
    const auto roundTrip = [](const auto& rw, const auto& value) {
        return rw.deserialize(rw.toBytes(value), 0).rightOrThrow().value;
    };
    EXPECT_THAT(LogSerializers::rw().toBytes(LogLevel::WARN), ElementsAre(40));
    // A level cast from the bare number 7 survives the trip and prints as that number.
    EXPECT_EQ(toText(roundTrip(LogSerializers::optRw(), some(static_cast<LogLevel>(7)))), "Some(7)");
    const LogFields fields{{"a", "1"}, {"b", ""}};
    EXPECT_EQ(roundTrip(LogSerializers::stringTupleArraySerializedRw(), fields), fields);
}

TEST(BacktraceTest, ParsesTheEngineText) {
    // Blank lines and surrounding whitespace, the carriage return included, are dropped. The
    // second entry has no line number after its place, so it stays whole as text without file
    // info.
    const auto trace =
        Backtrace::parseKestrumBacktrace("\n  Foo.Bar:baz() (at C:/Foo:42) \r\n\nKestrumEngine.X (at y)");
    EXPECT_THAT(trace.get().elements,
                ElementsAre(BacktraceElem{"Foo.Bar:baz()", some(BacktraceElem::FileInfo{"C:/Foo", 42})},
                            BacktraceElem{"KestrumEngine.X (at y)"}));
    EXPECT_EQ(trace.get().elements[0].asString(), "Foo.Bar:baz() (at C:/Foo:42)");
    EXPECT_FALSE(trace.get().elements[1].inApp());
    EXPECT_TRUE(Backtrace::parseKestrumBacktrace(" \n\n").isNone());
    // A line number too large for 32 bits is refused rather than wrapped.
    EXPECT_THROW(BacktraceElem::parseKestrumBacktraceLine("f (at g:99999999999)"), FormatException);
    // The argument leaves out that many frames; both calls sit at the same depth, so the counts
    // differ by one.
    EXPECT_EQ(Backtrace::generateFromHere(1).get().elements.size() + 1,
              Backtrace::generateFromHere().get().elements.size());
}

} // namespace
} // namespace vrk
