/*
 * Checks Option, Either, OneOf and Try, and the comparer that EqCmp supplies for held values. Many
 * tests are tables: a row gives a value or a lambda with what must come of it, and one loop runs
 * the rows and labels its failures. Recorders such as `calls`, AtMost::asked and reported() note
 * how often, in what order and with which arguments the types call back. Some recorders and the
 * hook of EqCmp outlive a test, so they are cleared before use and the hook is unset at the end.
 */
#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include "core/base.h"
#include "core/values/equals_any.h"
#include "core/values/key_value_pair.h"
#include "core/values/one_of.h"
#include "core/values/try.h"

namespace qel::lib {
namespace {

using std::string;
using testing::StrEq;
using testing::ThrowsMessage;
using Result = Either<string, int>;

// Values of such types may be copied as raw bytes, provided that the types they hold allow it.
static_assert(std::is_trivially_copyable_v<Option<int>> && std::is_trivially_copyable_v<OneOf<int, char, bool>>);
// An int has to be wrapped on purpose, and a double must not slip into the int side by narrowing.
static_assert(!std::is_convertible_v<int, Option<int>> && !std::is_convertible_v<double, Result>);
// With the same type on both sides a bare value can't tell its side, so Left or Right has to be
// named.
static_assert(!std::is_convertible_v<string, Either<string, string>>);

// Stands in for a callback that must not run: if it does, the exception fails the test. It returns
// int so that it fits where a value is expected.
int never() { throw std::logic_error("must not run"); }

TEST(Option, ReadsOfAnEmptyOneFailOrFallBack) {
    const Option<int> none = None;
    EXPECT_THAT([&] { none.get(); }, ThrowsMessage<Exception>(StrEq("#get on None!")));
    // The message is taken as it is, not as a format with placeholders.
    EXPECT_THAT([&] { none.getOrThrow("no {0}"); }, ThrowsMessage<Exception>(StrEq("no {0}")));
    int out = 5;
    // The out value is overwritten on failure too: 5 becomes 0.
    EXPECT_FALSE(none.valueOut(out));
    EXPECT_EQ(out, 0);
    EXPECT_EQ(none.getOrElse([] { return 3; }), 3);
    // A held 0 is a value like any other and does not call for the fallback.
    EXPECT_EQ(some(0).getOrElse(never), 0);
    EXPECT_EQ(none | some(2), some(2));
    EXPECT_EQ(some(1) | some(2), some(1));
    // The alternative is a function, which must not run while a value is held.
    EXPECT_EQ(some(1).orElse([] { return some(never()); }), some(1));
    EXPECT_EQ(none.toRight("why"), Result("why"));
    EXPECT_EQ(some(4).toRight("why"), Result(4));
    // The held value goes to the side in the method's name, and the argument is used for the other
    // side only when nothing is held.
    EXPECT_EQ(some(4).toLeft("unused"), (Either<int, string>::Left(4)));
    EXPECT_EQ(none.toLeft("right"), (Either<int, string>::Right("right")));
    EXPECT_EQ(Option<>::fromNullable(Option<>::toNullable<std::optional>(some(4))), some(4));
}

TEST(Option, CombinatorsTellFunctionsFromValues) {
    // A lambda without captures converts to a function pointer and from there to true. Taken as a
    // plain bool it would keep the value, so None shows that it was called.
    EXPECT_EQ(some(true).filter([](bool) { return false; }), None);
    // unsafeGet reads the slot without a check, and the dropped 7 must not be found there.
    EXPECT_EQ(some(7).filter(false).unsafeGet(), 0);
    // The same conversion would give true here if the lambda were taken as the fallback value
    // itself.
    EXPECT_FALSE(Option<bool>().getOrElse([] { return false; }));
    EXPECT_TRUE(some("a").exists("a"));
    EXPECT_EQ(some(2).fold(never, [](int n) { return n + 1; }), 3);
    EXPECT_EQ(Option<int>().fold("none", [](int n) { return toText(n); }), "none");
    EXPECT_EQ(some(6).zip(some(2), std::minus()), some(4));
    // The held value comes first: 6 - 2, not 2 - 6.
    EXPECT_EQ(some(6).map(2, std::minus()), some(4));
    EXPECT_EQ(some(6).flatMap([](int) { return Option<int>(); }, std::minus()), None);
    // A unique_ptr can't be copied, so this compiles only if map moves the value out of a
    // temporary option.
    EXPECT_EQ(*some(std::make_unique<int>(1)).map([](auto owned) { return owned; }).get(), 1);
}

// Each combinator asks its function only of a held value, once, and with that value first.
TEST(Option, CombinatorsAskTheirFunctionsOnlyOfAHeldValueOnceAndValueFirst) {
    std::vector<string> calls;
    // Makes a function that logs its label and arguments and then returns a preset answer:
    // ask("m", 1) called with 5 and 3 logs "m 5 3". The label and answer are captured by value
    // because the parameters are gone by the time the function runs.
    const auto ask = [&](string what, auto answer) {
        return [&calls, what, answer](auto... args) {
            string call = what;
            ((call += ' ' + toText(args)), ...);
            calls.push_back(call);
            return answer;
        };
    };
    // Takes the place of the default comparer. Less-than is not symmetric, so swapped arguments
    // would turn the result of 5 against 6 around.
    struct Less {
        std::vector<string>* calls;
        bool Equals(int a, int b) const {
            calls->push_back(format("less {0} {1}", a, b));
            return a < b;
        }
    };
    const Less less{&calls};
    const Option<int> none, five = some(5);
    // Results are kept as text so that rows of different types share one table. An empty `calls`
    // list means that no function may be called, which is as much a part of the row as its result.
    const struct {
        const char* what;
        std::function<string()> run;
        string result;
        std::vector<string> calls;
    } cases[] = {
        {"None.exists", [&] { return toText(none.exists(ask("p", true))); }, "False", {}},
        {"None.exists(a, cmp)", [&] { return toText(none.exists(5, less)); }, "False", {}},
        {"Some.exists true", [&] { return toText(five.exists(ask("p", true))); }, "True", {"p 5"}},
        {"Some.exists false", [&] { return toText(five.exists(ask("p", false))); }, "False", {"p 5"}},
        {"Some(5).exists(6, less)", [&] { return toText(five.exists(6, less)); }, "True", {"less 5 6"}},
        {"Some(5).exists(4, less)", [&] { return toText(five.exists(4, less)); }, "False", {"less 5 4"}},
        {"Some(5).exists(5)", [&] { return toText(five.exists(5)); }, "True", {}},
        {"Some(5).exists(6)", [&] { return toText(five.exists(6)); }, "False", {}},
        {"None.filter", [&] { return toText(none.filter(ask("p", true))); }, "None", {}},
        {"Some.filter true", [&] { return toText(five.filter(ask("p", true))); }, "Some(5)", {"p 5"}},
        {"Some.filter false", [&] { return toText(five.filter(ask("p", false))); }, "None", {"p 5"}},
        {"None.filter(true)", [&] { return toText(none.filter(true)); }, "None", {}},
        {"Some.filter(true)", [&] { return toText(five.filter(true)); }, "Some(5)", {}},
        {"None.voidFold",
         [&] {
             // voidFold returns nothing, so this row is judged by the log alone.
             none.voidFold(ask("none", 0), ask("some", 0));
             return string();
         },
         "",
         {"none"}},
        {"Some.voidFold",
         [&] {
             five.voidFold(ask("none", 0), ask("some", 0));
             return string();
         },
         "",
         {"some 5"}},
        {"None.fold(f)", [&] { return toText(none.fold(ask("none", 7), ask("some", 1))); }, "7", {"none"}},
        {"Some.fold(f)", [&] { return toText(five.fold(ask("none", 7), ask("some", 0))); }, "0", {"some 5"}},
        {"None.map", [&] { return toText(none.map(ask("m", 0))); }, "None", {}},
        {"Some.map to 0", [&] { return toText(five.map(ask("m", 0))); }, "Some(0)", {"m 5"}},
        {"None.map(v)", [&] { return toText(none.map(3, ask("m", 0))); }, "None", {}},
        {"Some.map(v)", [&] { return toText(five.map(3, ask("m", 1))); }, "Some(1)", {"m 5 3"}},
        {"None.flatMap", [&] { return toText(none.flatMap(ask("f", some(1)))); }, "None", {}},
        {"Some.flatMap to None", [&] { return toText(five.flatMap(ask("f", Option<int>()))); }, "None", {"f 5"}},
        {"Some.flatMap to Some(0)", [&] { return toText(five.flatMap(ask("f", some(0)))); }, "Some(0)", {"f 5"}},
        {"None.flatMap(f, m)", [&] { return toText(none.flatMap(ask("f", some(1)), ask("m", 2))); }, "None", {}},
        {"Some.flatMap(None, m)",
         [&] { return toText(five.flatMap(ask("f", Option<int>()), ask("m", 2))); },
         "None",
         {"f 5"}},
        {"Some.flatMap(f, m)",
         [&] { return toText(five.flatMap(ask("f", some(1)), ask("m", 0))); },
         "Some(0)",
         {"f 5", "m 5 1"}},
        {"None.zip(Some)", [&] { return toText(none.zip(some(1), ask("m", 2))); }, "None", {}},
        {"Some.zip(None)", [&] { return toText(five.zip(Option<int>(), ask("m", 2))); }, "None", {}},
        {"Some.zip(Some)", [&] { return toText(five.zip(some(1), ask("m", 0))); }, "Some(0)", {"m 5 1"}},
    };
    for (const auto& c : cases) {
        // The rows log into one vector, so it has to be emptied before each of them.
        calls.clear();
        EXPECT_EQ(c.run(), c.result) << c.what;
        EXPECT_EQ(calls, c.calls) << c.what;
    }
    // After all the rows the shared option is unchanged: no combinator took its value away.
    EXPECT_EQ(five, some(5));
}

// An empty result never keeps the value that it dropped or could have made.
TEST(Option, EmptyResultsHoldTheDefault) {
    // Gives the flag and the out value together. Starting at -1 tells a default that was written
    // from a variable left untouched.
    const auto slot = [](const Option<int>& option) {
        int out = -1;
        return std::pair(option.valueOut(out), out);
    };
    EXPECT_EQ(slot(some(5).filter([](int) { return false; })), std::pair(false, 0));
    EXPECT_EQ(slot(some(5).filter(false)), std::pair(false, 0));
    // Running the function on the empty slot would leave 0 + 1 = 1 behind.
    EXPECT_EQ(slot(Option<int>().map([](int n) { return n + 1; })), std::pair(false, 0));
    // Adding the empty side's default would leave 5 in the slot.
    EXPECT_EQ(slot(some(5).zip(Option<int>(), std::plus())), std::pair(false, 0));
}

// An absent function goes unnoticed until it is to be called.
TEST(Option, AnAbsentFunctionFailsOnlyWhenItIsCalled) {
    // An empty std::function throws std::bad_function_call when called, and only then.
    const std::function<bool(int)> test;
    const std::function<int(int)> mapper;
    EXPECT_FALSE(Option<int>().exists(test));
    EXPECT_EQ(Option<int>().filter(test), None);
    EXPECT_EQ(Option<int>().map(mapper), None);
    // Here a value is held, so the function is needed and its absence surfaces as an exception
    // instead of a false or None.
    EXPECT_THROW((void)some(1).exists(test), std::bad_function_call);
    EXPECT_THROW((void)some(1).filter(test), std::bad_function_call);
    EXPECT_THROW((void)some(1).map(mapper), std::bad_function_call);
}

TEST(Option, LoopsAndCallbacksMayReassignTheirSource) {
    // Forty characters exceed the small-string buffers of common libraries, so a reference left
    // dangling by the reassignment would point into freed heap memory.
    const string text(40, 'x');
    Option<string> field = some(text);
    int runs = 0;
    for (const string& value : field) {
        // Empties the option in the middle of its own loop. The comparison below still sees the
        // old text, because the loop walks a copy.
        field = None;
        runs += value == text;
    }
    // The option is empty by now, so this loop adds nothing and the count stays at 1.
    for ([[maybe_unused]] const string& value : field) ++runs;
    EXPECT_EQ(runs, 1);

    field = some(text);
    const auto mapped = field.map([&](const string& value) {
        // The callback empties the source before it reads its argument, so the argument must not
        // refer into the source.
        field = None;
        return value;
    });
    EXPECT_EQ(mapped, some(text));
}

// Walked by hand, as the loop over a sequence walks it: reading the value is what ends the walk.
TEST(Option, AnEnumeratorYieldsItsCopyOnceReadingTheValueEndsIt) {
    Option<int> source = some(7);
    // Both enumerators are made before the source is emptied, and each carries its own copy of 7.
    auto walk = source.GetEnumerator(), early = source.GetEnumerator();
    source = None;
    EXPECT_TRUE(walk.MoveNext());
    EXPECT_TRUE(walk.MoveNext()) << "asking again moves nothing";
    EXPECT_EQ(walk.Current(), 7);
    EXPECT_EQ(walk.Current(), 7);
    // Reading Current marks the value as used up; the two calls of MoveNext before it did not.
    EXPECT_FALSE(walk.MoveNext());
    EXPECT_EQ(early.Current(), 7) << "read before it is asked";
    EXPECT_FALSE(early.MoveNext());
    auto empty = source.GetEnumerator();
    EXPECT_FALSE(empty.MoveNext());
    // An empty option has no element, and Current gives the default instead of failing.
    EXPECT_EQ(empty.Current(), 0);
    EXPECT_FALSE(empty.MoveNext());
}

TEST(Either, ConversionsPickTheSideByType) {
    // A string literal converts to bool by a built-in conversion, which C++ prefers to
    // constructing a std::string, so the constructors have to steer it to the left.
    EXPECT_TRUE((Either<string, bool>("err").isLeft()));
    // None is no Option<int> itself, but it converts to one, which picks the right side.
    EXPECT_TRUE((Either<string, Option<int>>(None).isRight()));
    // A pointer to a derived exception has to find the side that holds a pointer to its base.
    EXPECT_TRUE((Either<std::shared_ptr<Exception>, bool>(std::make_shared<FormatException>("")).isLeft()));
    // A default Either is a Right holding the default value, not a Left.
    EXPECT_EQ(Result(), Result(0));
    EXPECT_NE((Either<int, int>::Left(1)), (Either<int, int>::Right(1)));
    // The side left unset holds its default, which must not stand in for the other side's value.
    EXPECT_NE((Either<int, int>::Left(0)), (Either<int, int>::Right(0)));
}

// Each side is taken out as an option or through an out value, which gets the side's default when the other is held.
TEST(Either, TakesOutTheHeldSideAndOnlyThatOne) {
    // The last two rows hold an empty string and 0. They must still count as held, so the side
    // can't be judged by whether its value equals the default.
    const struct {
        Result either;
        Option<string> left;
        Option<int> right;
    } cases[] = {{Result("e"), some(string("e")), None},
                 {Result(3), None, some(3)},
                 {Result(string()), some(string()), None},
                 {Result(0), None, some(0)}};
    for (const auto& c : cases) {
        const string shown = toText(c.either);
        EXPECT_EQ(c.either.leftValue(), c.left) << shown;
        EXPECT_EQ(c.either.rightValue(), c.right) << shown;
        // Neither start value is a default, so a slot that was left unwritten shows up below.
        string left = "before";
        int right = 7;
        EXPECT_EQ(c.either.leftValueOut(left), c.left.isSome()) << shown;
        EXPECT_EQ(c.either.rightValueOut(right), c.right.isSome()) << shown;
        EXPECT_EQ(left, c.left.getOrElse(string())) << shown;
        EXPECT_EQ(right, c.right.getOrElse(0)) << shown;
    }
}

TEST(Either, ChainsStopAtTheFirstLeft) {
    const auto half = [](int n) -> Result { return n % 2 == 0 ? Result(n / 2) : Result("odd"); };
    // The second function gets the original value and the new one: 8 - 4.
    EXPECT_EQ(Result(8).flatMapRight(half, std::minus()), Result(4));
    // 2 halves to 1, the second step gives "odd", and the mapping after it must not run.
    EXPECT_EQ(Result(2).flatMapRight(half).flatMapRight(half).mapRight([](int) { return never(); }), Result("odd"));
    EXPECT_EQ(Result("ab").mapLeft([](const string& text) { return text + '!'; }).leftOrThrow(), "ab!");
    // A side already known is passed on under another type of the other side.
    EXPECT_EQ(Result("e").unsafeCastRight<Unit>(), (Either<string, Unit>("e")));
    EXPECT_EQ(Result(3).unsafeCastLeft<Unit>(), (Either<Unit, int>(3)));
    // One function returns a C string and the other a std::string; the result takes a type that
    // fits both.
    EXPECT_EQ(Result("ab").fold([](const string&) { return "left"; }, [](int n) { return toText(n); }), "left");
}

TEST(Either, ReadsAndFoldsOnlyTheHeldSide) {
    EXPECT_EQ(Result(0).getOrElse(9), 0) << "a held default is no fallback";
    EXPECT_EQ(Result("e").getOrElse(9), 9);
    string seen;
    for (const Result& result : {Result("e"), Result(3)}) {
        result.voidFold([&](const string& error) { seen += "left " + error + ", "; },
                        [&](int n) { seen += "right " + toText(n) + ", "; });
    }
    EXPECT_EQ(seen, "left e, right 3, ");
    EXPECT_EQ(Result("ab").fold([](const string& text) { return text + '!'; }, [](int n) { return toText(n); }), "ab!");
    // The function for the side not held is passed but must not run.
    EXPECT_EQ(Result(3).fold([](const string&) { return never(); }, [](int n) { return n + 1; }), 4);
}

TEST(Either, AnEnumeratorWalksItsOwnCopyOfTheRightValueOnce) {
    Result source(5);
    auto first = source.GetEnumerator(), second = source.GetEnumerator();
    // Replaces the source after both enumerators are made; they go on with the 5 they copied.
    source = Result("gone");
    EXPECT_EQ(first.either(), Result(5));
    ASSERT_TRUE(first.MoveNext());
    EXPECT_EQ(first.Current(), 5);
    EXPECT_FALSE(first.MoveNext());
    EXPECT_TRUE(second.MoveNext()) << "each enumerator reads for itself";
    // A Left offers no element to walk, but the enumerator still hands back the whole value
    // through either().
    auto left = source.GetEnumerator();
    EXPECT_EQ(left.either(), Result("gone"));
    EXPECT_FALSE(left.MoveNext());
}

TEST(Either, TheWrongSideNamesBoth) {
    // Checks both the exception type and the whole message, so a change of wording fails too.
    const auto refuses = [](const char* text) { return ThrowsMessage<WrongEitherSideException>(StrEq(text)); };
    EXPECT_THAT([] { Result(3).leftOrThrow(); }, refuses("Expected to have Left(string), but had Right(3)."));
    EXPECT_THAT([] { Result("e").rightOrThrow(); }, refuses("Expected to have Right(int), but had Left(e)."));
    EXPECT_THAT([] { (void)Result(3).unsafeCastRight<Unit>(); },
                refuses("Can't __unsafeCastRight, because this is Right(3)"));
    EXPECT_THAT([] { (void)Result("e").unsafeCastLeft<Unit>(); },
                refuses("Can't __unsafeCastLeft, because this is Left(e)"));
}

TEST(OneOf, DispatchesOnTheHeldCase) {
    using Five = OneOf<int, string, bool, Unit, float>;
    // Turns the held case into its letter by giving fold a different answer for each case.
    const auto name = [](const Five& value) {
        return value.fold([](int) { return 'A'; }, [](const string&) { return 'B'; }, [](bool) { return 'C'; },
                          [](Unit) { return 'D'; }, [](float) { return 'E'; });
    };
    // `{}` makes a default value, which is case A with the default int.
    EXPECT_EQ((string{name({}), name("x"), name(true), name(Unit()), name(1.f)}), "ABCDE");
    EXPECT_EQ(Five(1.f).eValue(), some(1.f));
    EXPECT_EQ(Five(1.f).dValue(), None);
    EXPECT_TRUE(Five(1.f).isE() && !Five(1.f).isD());
    EXPECT_TRUE(Five(Unit()).isD() && !Five(Unit()).isE());

    using Same = OneOf<int, int, int>;
    // Mapping keeps the case while its type may change: true is case B, so the second function
    // answers 2.
    const auto mapped = OneOf<char, bool, int>(true).map([](char) { return 1; }, [](bool) { return 2; }, std::negate());
    // Three cases of one type can't be told apart by a bare value, so the case is named.
    EXPECT_EQ(mapped, Same::of<Same::Choice::B>(2));
    // The same number under another case is a different value.
    EXPECT_NE(mapped, Same::of<Same::Choice::C>(2));
}

TEST(OneOf, TellsItsCaseByTestAndByName) {
    using Four = OneOf<int, string, bool, float>;
    using Choice = Four::Choice;
    const struct {
        Four value;
        Choice choice;
        const char* tests;
    } cases[] = {{Four(1), Choice::A, "A"},
                 {Four("x"), Choice::B, "B"},
                 {Four(true), Choice::C, "C"},
                 {Four(1.f), Choice::D, "D"}};
    for (const auto& c : cases) {
        // Adds a letter for each test that says yes, so two cases claiming the value would give
        // "BC" and none would give an empty text.
        const string tests = string(c.value.isA() ? "A" : "") + (c.value.isB() ? "B" : "") +
                             (c.value.isC() ? "C" : "") + (c.value.isD() ? "D" : "");
        EXPECT_EQ(tests, c.tests);
        EXPECT_EQ(c.value.whichOne(), c.choice) << c.tests;
    }
    const auto held = Four("held").fold([](int) { return string(); }, [](const string& text) { return text; },
                                        [](bool) { return string(); }, [](float) { return string(); });
    EXPECT_EQ(held, "held");
}

// Every slot is written out whatever case is held: the held one's value, or the default of the others.
TEST(OneOf, WritesEachCasesSlotOutAndActsOnTheHeldOne) {
    using Three = OneOf<int, string, std::shared_ptr<int>>;
    // The pointer itself is compared, so a new object that also holds 4 would not pass for it.
    const auto shared = std::make_shared<int>(4);
    const struct {
        Three value;
        const char* held;
        int a;
        string b;
        std::shared_ptr<int> c;
    } cases[] = {{Three(), "A", 0, "", nullptr},
                 {Three(5), "A", 5, "", nullptr},
                 {Three("x"), "B", 0, "x", nullptr},
                 {Three(shared), "C", 0, "", shared}};
    for (const auto& c : cases) {
        // The variables start with values other than the defaults, so that each write is visible,
        // including the one for a case that is not held.
        int a = 9;
        string b = "before";
        auto ptr = std::make_shared<int>(9);
        // The three calls are made whatever the first one answers; joining the letters shows that
        // exactly one of them reported a held value.
        const string held = string(c.value.aValueOut(a) ? "A" : "") + (c.value.bValueOut(b) ? "B" : "") +
                            (c.value.cValueOut(ptr) ? "C" : "");
        EXPECT_EQ(held, c.held);
        EXPECT_EQ(a, c.a) << c.held;
        EXPECT_EQ(b, c.b) << c.held;
        EXPECT_EQ(ptr, c.c) << c.held;
        // The label's first letter tells the case, so aValue must be filled in exactly the "A"
        // rows.
        EXPECT_EQ(c.value.aValue().isSome(), *c.held == 'A') << c.held;
        string folded;
        c.value.voidFold([&](int) { folded += 'A'; }, [&](const string&) { folded += 'B'; },
                         [&](const std::shared_ptr<int>& held) { folded += held == c.c ? "C" : "another C"; });
        EXPECT_EQ(folded, c.held);
    }
}

// The constructors write only the tags of their cases; a tag of no case, as damaged bytes hold, fails each dispatch.
TEST(OneOf, ATagOfNoCaseIsNoneOfItsCasesAndFailsEveryDispatch) {
    using Three = OneOf<int, char, bool>;
    // Copying the value out to bytes and back, as done below, is defined only for such types.
    static_assert(std::is_trivially_copyable_v<Three>);
    // Copies a value with one byte replaced. The change is made in a separate buffer, so the
    // original keeps its tag.
    const auto withByte = [](const Three& value, std::size_t at, std::uint8_t byte) {
        unsigned char bytes[sizeof(Three)];
        std::memcpy(bytes, &value, sizeof bytes);
        bytes[at] = byte;
        Three changed;
        std::memcpy(&changed, bytes, sizeof bytes);
        return changed;
    };
    // The tag is the byte that turns case C's default into case A's when cleared.
    const Three c(false);
    std::size_t at = 0;
    while (at < sizeof(Three) && !withByte(c, at, 0).isA()) ++at;
    // The search may find no such byte; stopping here keeps withByte from writing past the end of
    // its buffer.
    ASSERT_LT(at, sizeof(Three));
    const auto withTag = [&](std::uint8_t tag) { return withByte(c, at, tag); };
    // Cross-checks the byte found: writing 2 there must give case C back.
    ASSERT_TRUE(withTag(2).isC());
    const auto unreachable = ThrowsMessage<Exception>(StrEq("Unreachable code"));
    // The first number after the three tags, the one after it, and the largest that a byte can
    // hold.
    for (const int tag : {3, 4, 255}) {
        const Three value = withTag(static_cast<std::uint8_t>(tag));
        EXPECT_FALSE(value.isA() || value.isB() || value.isC()) << tag;
        EXPECT_EQ(value.aValue(), None) << tag;
        // Throws another exception if it is called, so the expected message also proves that no
        // case was picked.
        const auto none = [](auto) { return never(); };
        EXPECT_THAT([&] { (void)value.fold(none, none, none); }, unreachable) << tag;
        EXPECT_THAT([&] { value.voidFold(none, none, none); }, unreachable) << tag;
        EXPECT_THAT([&] { (void)value.map(none, none, none); }, unreachable) << tag;
    }
}

TEST(Try, MapCatchesAndFoldDoesNot) {
    // The exception leaves the function but not map, which keeps it as the error of the result.
    const auto failed = Try<int>(1).map([](int) -> int { fail<OverflowException>("big"); });
    EXPECT_EQ(toText(failed), "Error(qel.lib.OverflowException: big)");
    // Mapping a failed value does not run the function and passes on the very same exception, not
    // a copy with equal text.
    EXPECT_EQ(failed.map([](int) { return never(); }).unsafeException(), failed.unsafeException());
    EXPECT_TRUE(failed.toEither().isLeft());
    // A null exception pointer is no error: it makes a success with the default value.
    EXPECT_EQ(toText(Try<Unit>(std::exception_ptr())), "Success(())");
    // The first argument is the answer for success, the second handles the error. What the handler
    // throws comes straight out.
    EXPECT_THROW(failed.fold(0, [](const std::exception_ptr&) { return never(); }), std::logic_error);
}

// No read fails: the side not held gives its default, a fallback or an empty option.
TEST(Try, ReadsEitherCaseWithoutThrowing) {
    const auto error = std::make_exception_ptr(FormatException("bad"));
    const auto other = std::make_exception_ptr(FormatException("other"));
    // `held` is None exactly where `exception` is set. The default and the null pointer both count
    // as a success holding 0, which the checks below must not confuse with a failure.
    const struct {
        Try<int> value;
        Option<int> held;
        std::exception_ptr exception;
    } cases[] = {{Try<int>(3), some(3), nullptr},
                 {Try<int>(), some(0), nullptr},
                 {Try<int>(std::exception_ptr()), some(0), nullptr},
                 {Try<int>(error), None, error}};
    for (const auto& c : cases) {
        const string shown = toText(c.value);
        EXPECT_EQ(c.value.isSuccess(), c.held.isSome()) << shown;
        EXPECT_EQ(c.value.toOption(), c.held) << shown;
        EXPECT_EQ(c.value.exception(), c.exception ? some(c.exception) : None) << shown;
        EXPECT_EQ(c.value.toEither(), c.exception ? (Either<std::exception_ptr, int>(c.exception))
                                                  : (Either<std::exception_ptr, int>(c.held.get())))
            << shown;
        EXPECT_EQ(c.value.getOrElse(9), c.held.getOrElse(9)) << shown;
        // -1 stands for success and -2 for failure, so the answer tells which argument was used.
        EXPECT_EQ(c.value.fold(-1, [](const std::exception_ptr&) { return -2; }), c.exception ? -2 : -1) << shown;
        // Both out variables start with something else, so the one whose side is not held must be
        // seen to change: to 0 or to a null pointer.
        int value = 7;
        auto exception = other;
        EXPECT_EQ(c.value.valueOut(value), c.held.isSome()) << shown;
        EXPECT_EQ(c.value.exceptionOut(exception), c.exception != nullptr) << shown;
        EXPECT_EQ(value, c.held.getOrElse(0)) << shown;
        EXPECT_EQ(exception, c.exception) << shown;
    }
}

TEST(SumTypes, HaveTheirHashesAndTexts) {
    EXPECT_EQ(hashOf(some(5)), 5 ^ 397);
    EXPECT_EQ(hashOf(Option<Unit>()), 848053388);
    // Combines the two hashes above: 5 ^ 397 is 392, times 397 is 155624, and that is xored with
    // the hash of an empty option for the side not held.
    EXPECT_EQ(hashOf(Either<int, Unit>(5)), 848053388 ^ ((5 ^ 397) * 397));
    // The hash is that of the held value alone; the case does not enter into it.
    EXPECT_EQ(hashOf(OneOf<bool, int, Unit>(5)), 5);
    EXPECT_EQ(format("{0} {1}", some(Option<int>()), some(Either<int, bool>(true))), "Some(None) Some(Right(True))");
    EXPECT_EQ(toText(OneOf<bool, int, Unit>(Unit())), "OneOf[qel.lib.functional.Unit](())");
    // Held values are compared by the comparer and not by ==, so NaN equals itself.
    EXPECT_EQ(some(NAN), some(NAN));
    EXPECT_TRUE(equalsAny(some(1), some(1)));
    // Both are empty, but options of different types are not equal.
    EXPECT_FALSE(equalsAny(Option<int>(), Option<long>()));
}

/// Equal to any value at least as large: an equality that is not symmetric, and that counts its calls.
struct AtMost {
    int value = 0;
    // Static, because the sum types hold copies of these objects and call Equals on the copies; a
    // log kept in each object would be out of reach.
    static inline std::vector<std::pair<int, int>> asked;
    bool Equals(const AtMost& other) const {
        asked.emplace_back(value, other.value);
        return value <= other.value;
    }
};

// Held values are compared once, the receiver's first, and only when both sides hold a value of the same case.
TEST(SumTypes, CompareTheirValuesOnceReceiverFirstAndOnlyWhenBothHoldTheSameCase) {
    using Asked = std::vector<std::pair<int, int>>;
    using Sides = Either<AtMost, AtMost>;
    using Cases = OneOf<AtMost, AtMost, int>;
    const AtMost one{1}, two{2};
    // Since 1 <= 2 but not 2 <= 1, swapping the operands would turn the result around as well as
    // the logged pair. The rows with != show that it asks the same question once and negates the
    // answer.
    const struct {
        const char* what;
        std::function<bool()> compare;
        bool equal;
        Asked asked;
    } cases[] = {
        {"Some(1) == Some(2)", [&] { return some(one) == some(two); }, true, {{1, 2}}},
        {"Some(2) == Some(1)", [&] { return some(two) == some(one); }, false, {{2, 1}}},
        {"Some(2) != Some(1)", [&] { return some(two) != some(one); }, true, {{2, 1}}},
        {"None == Some(1)", [&] { return Option<AtMost>() == some(one); }, false, {}},
        {"Some(1) == None", [&] { return some(one) == Option<AtMost>(); }, false, {}},
        {"None == None", [&] { return Option<AtMost>() == Option<AtMost>(); }, true, {}},
        {"Left(1) == Left(2)", [&] { return Sides::Left(one) == Sides::Left(two); }, true, {{1, 2}}},
        {"Left(2) == Left(1)", [&] { return Sides::Left(two) == Sides::Left(one); }, false, {{2, 1}}},
        {"Right(2) == Right(1)", [&] { return Sides::Right(two) == Sides::Right(one); }, false, {{2, 1}}},
        {"Right(1) != Right(2)", [&] { return Sides::Right(one) != Sides::Right(two); }, false, {{1, 2}}},
        {"Left(1) == Right(1)", [&] { return Sides::Left(one) == Sides::Right(one); }, false, {}},
        {"A(2) == A(1)",
         [&] { return Cases::of<Cases::Choice::A>(two) == Cases::of<Cases::Choice::A>(one); },
         false,
         {{2, 1}}},
        {"B(1) == B(2)",
         [&] { return Cases::of<Cases::Choice::B>(one) == Cases::of<Cases::Choice::B>(two); },
         true,
         {{1, 2}}},
        {"A(1) == B(1)",
         [&] { return Cases::of<Cases::Choice::A>(one) == Cases::of<Cases::Choice::B>(one); },
         false,
         {}},
    };
    for (const auto& c : cases) {
        // The log is static and shared by the rows, so each of them starts with an empty one.
        AtMost::asked.clear();
        EXPECT_EQ(c.compare(), c.equal) << c.what;
        EXPECT_EQ(AtMost::asked, c.asked) << c.what;
    }
}

TEST(EqCmp, ReportsATypeWithoutTypedEqualityOnce) {
    // A type of this test's own, so that nothing has taken its comparer before: a type is reported
    // only on first use.
    enum class Local { A };
    // A static can be used in the lambda below without a capture.
    static int reports;
    reports = 0;
    EqCmp<>::typeDoesNotImplementEquatable = [](const std::type_info&) { ++reports; };
    // Comparing with None needs no comparer for the enum, and int has an equality of its own, so
    // the count is still 0.
    EXPECT_NE(some(Local::A), None);
    EXPECT_EQ(some(1), some(1));
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(some(Local::A), some(Local::A));
    // A second use of the same type, by another method, adds no report.
    EXPECT_TRUE(some(Local::A).exists(Local::A));
    EXPECT_EQ(reports, 1);
    enum class Unused { A };
    EXPECT_FALSE(Option<Unused>().exists(Unused::A));
    EXPECT_EQ(reports, 2) << "an empty option takes the comparer too";
    // The hook is global, so later tests would otherwise go on counting here.
    EqCmp<>::typeDoesNotImplementEquatable = nullptr;
}

/// What the hook was told, in order.
std::vector<const std::type_info*>& reported() {
    // Pointers suffice as entries, because type_info objects live until the program ends.
    static std::vector<const std::type_info*> types;
    return types;
}

// The counterpart to the types below: its Equals takes its own type, so it must not be reported.
struct OwnEquals {
    int value = 0;
    bool Equals(const OwnEquals& other) const { return value == other.value; }
    bool operator==(const OwnEquals& other) const { return Equals(other); }
};
/// Compared, but by an equality that it does not declare for itself.
struct OnlyEqualsOperator {
    int value = 0;
    bool operator==(const OnlyEqualsOperator&) const = default;
};
// Needed only as the parameter type of the Equals below.
struct Other {
    bool operator==(const Other&) const = default;
};
/// Its only `Equals` takes another type.
struct EqualsForAnother {
    bool Equals(const Other&) const { return true; }
    bool operator==(const EqualsForAnother&) const = default;
};
enum class Colour { Red };
// Its only equality is the operator, yet it is expected to go unreported, unlike
// OnlyEqualsOperator; the difference between them is the virtual destructor.
struct Polymorphic {
    virtual ~Polymorphic() = default;
    bool operator==(const Polymorphic&) const = default;
};

// Takes the comparer of A twice and tells whether that brought a report, checking on the way that
// there was just one and that it named A. The answer means something only once for each type,
// since a comparer taken earlier in the process is not reported again.
template <class A>
bool reportedOnFirstUse() {
    const std::size_t before = reported().size();
    EqCmp<A>::Default();
    EqCmp<A>::Default();
    if (reported().size() == before) return false;
    EXPECT_EQ(reported().size(), before + 1) << typeid(A).name() << " more than once";
    EXPECT_EQ(*reported().back(), typeid(A));
    return true;
}

TEST(EqCmp, IsOneComparerForEachTypeAndReportsEachValueTypeWithoutEqualityOfItsOwnOnce) {
    reported().clear();
    EqCmp<>::typeDoesNotImplementEquatable = [](const std::type_info& type) { reported().push_back(&type); };
    // Equal addresses show that there is one object for the type, not merely two that behave
    // alike.
    EXPECT_EQ(&EqCmp<int>::Default(), &EqCmp<int>::Default());
    // The two comparers have different types, so their addresses are compared as untyped pointers.
    EXPECT_NE(static_cast<const void*>(&EqCmp<Option<int>>::Default()),
              static_cast<const void*>(&EqCmp<int>::Default()));

    // From here to Try: types that can be compared but count as having no typed equality of their
    // own.
    EXPECT_TRUE(reportedOnFirstUse<OnlyEqualsOperator>());
    EXPECT_TRUE(reportedOnFirstUse<EqualsForAnother>());
    EXPECT_TRUE(reportedOnFirstUse<Colour>());
    EXPECT_TRUE(reportedOnFirstUse<std::optional<int>>());
    EXPECT_TRUE((reportedOnFirstUse<KeyValuePair<int, int>>()));
    EXPECT_TRUE(reportedOnFirstUse<Try<int>>());
    // From here on nothing is reported. Option counts as having its own equality even around a
    // type that was reported above.
    EXPECT_FALSE(reportedOnFirstUse<OwnEquals>());
    EXPECT_FALSE(reportedOnFirstUse<long>());
    EXPECT_FALSE(reportedOnFirstUse<Option<OnlyEqualsOperator>>());
    EXPECT_FALSE((reportedOnFirstUse<Either<int, std::string>>()));
    EXPECT_FALSE(reportedOnFirstUse<std::string>());
    EXPECT_FALSE(reportedOnFirstUse<std::shared_ptr<OnlyEqualsOperator>>());
    EXPECT_FALSE(reportedOnFirstUse<Polymorphic>());
    EXPECT_FALSE((reportedOnFirstUse<std::pair<int, int>>()));
    EXPECT_FALSE(reportedOnFirstUse<std::vector<int>>());

    // From several threads at once: one comparer, told once.
    struct Raced {
        bool operator==(const Raced&) const = default;
    };
    // Earlier reports stay in the list, so the growth is measured from here.
    const std::size_t before = reported().size();
    std::vector<std::thread> threads;
    // Sized in advance: each thread writes its own element, and nothing is reallocated while they
    // run.
    std::vector<const void*> seen(8);
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &EqCmp<Raced>::Default(); });
    // Only after the joins may the results be read without a race.
    for (auto& thread : threads) thread.join();
    // The hook appends without a lock and so relies on being called by a single one of the
    // threads.
    EXPECT_EQ(reported().size(), before + 1);
    EXPECT_EQ(std::ranges::count(seen, seen[0]), 8);

    // A comparer made while no hook is set is never told of.
    struct Unheard {
        bool operator==(const Unheard&) const = default;
    };
    EqCmp<>::typeDoesNotImplementEquatable = nullptr;
    // This first use settles the matter for the type: the hook set afterwards hears nothing of it.
    EqCmp<Unheard>::Default();
    EqCmp<>::typeDoesNotImplementEquatable = [](const std::type_info& type) { reported().push_back(&type); };
    EXPECT_FALSE(reportedOnFirstUse<Unheard>());
    EqCmp<>::typeDoesNotImplementEquatable = nullptr;
}

} // namespace
} // namespace qel::lib
