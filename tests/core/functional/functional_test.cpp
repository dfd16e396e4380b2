/*
 * Pins down the behaviour of small functional tools: options and tries, collection makers,
 * validations, lenses and prisms, deferred actions, two-way mappers and events. Many checks are
 * about order and timing: which step runs first, what runs at all after a failure, and when a
 * change of subscribers takes effect. To make that visible, the functions passed in append to a
 * log or raise a counter, and the tests compare the result.
 */
#include <thread>

#include <gmock/gmock.h>

#include "core/exts/encodings.h"
#include "core/functional/bi_mapper.h"
#include "core/functional/f_collections.h"
#include "core/functional/generic_event.h"
#include "core/functional/io.h"
#include "core/functional/lens.h"
#include "core/functional/validation.h"
#include "core/support/thrown.h"
#include "support/log_capture.h"

namespace qel::lib {
namespace {

using testing::ElementsAre;

TEST(F, TurnsNullsAndThrowsIntoValues) {
    EXPECT_TRUE(F::opt(std::shared_ptr<int>()).isNone());
    EXPECT_TRUE(F::opt(std::function<void()>()).isNone());
    // Null pointers and empty functions become None, but 0, an empty text and an empty Option are
    // values. The last term shows that some, unlike opt, wraps even a null pointer.
    EXPECT_TRUE(F::opt(0) && F::opt("") && F::opt(Option<int>()) && F::some(std::shared_ptr<int>()));
    EXPECT_TRUE(F::doTry([] {}).isSuccess());
    // The first function's result feeds the second: 2 is negated to -2.
    EXPECT_EQ(F::doTry(F::andThen([] { return 2; }, std::negate<int>())), F::scs(-2));
    EXPECT_EQ(exceptionMessage(F::doTry([] { return F::matchErr<int>("Color", "purple"); }).unsafeException()),
              "Unknown Color value: 'purple'");
    // Must exist before the next call, which logs the unknown value and returns None where
    // matchErr throws.
    const support::LogCapture log;
    EXPECT_TRUE(F::matchErrOpt<int>("Color", "red").isNone());
    EXPECT_THAT(log.errors(), ElementsAre("Unknown Color value: 'red'"));
    int ran = 0;
    EXPECT_TRUE(F::doTry([&] { ++ran; }).isSuccess());
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(F::doTry([] { throw Exception("x"); }).isError());
    const auto thrown = std::make_exception_ptr(Exception("x"));
    // Equal exception pointers mean that the very same exception object is kept, not a copy.
    EXPECT_EQ(F::err<int>(thrown).unsafeException(), thrown);
}

TEST(F, ComposesActionsInOrderAndSharesItsBooleanFunctions) {
    std::string log;
    F::andThen([&] { log += 'a'; }, [&] { log += 'b'; })();
    F::andThenSys([&] { log += 'c'; }, [&] { log += 'd'; })();
    EXPECT_EQ(log, "abcd");
    // Goes through all inputs. The fixed true changes places between the two and4 calls, so that
    // both the third and the fourth argument get to decide the result.
    for (const bool a : {false, true}) {
        for (const bool b : {false, true}) {
            for (const bool c : {false, true}) {
                EXPECT_EQ(F::and2(a, b), a && b);
                EXPECT_EQ(F::and3(a, b, c), a && b && c);
                EXPECT_EQ(F::and4(a, b, c, true), a && b && c);
                EXPECT_EQ(F::and4(a, b, true, c), a && b && c);
                EXPECT_EQ(F::or2(a, b), a || b);
            }
        }
        EXPECT_EQ(F::invert(a), !a);
    }
}

TEST(F, MakesCollections) {
    const auto twice = [](int i) { return 2 * i; };
    EXPECT_THAT(F::list("a", "b"), ElementsAre("a", "b"));
    EXPECT_THAT(F::hashSet(1, 2, 1), ElementsAre(1, 2));
    EXPECT_EQ(F::roLinkedList(1, 2).Last()->Value, 2);
    EXPECT_THAT(F::iArrayFill(3, twice), ElementsAre(0, 2, 4));
    // A negative count gives an empty list here, but arrayFill throws on it.
    EXPECT_TRUE(F::iListFill(-1, twice).empty());
    EXPECT_THROW(F::arrayFill(-1, twice), ArgumentOutOfRangeException);
    // A repeated key is refused even when its value is the same.
    EXPECT_THROW(F::dict(F::t(1, 2), F::t(1, 2)), ArgumentException);
    EXPECT_EQ(F::dictFill(2, [](int i) { return F::kv(i, -i); }).at(1), -1);
    // Both calls return the key 0, so the second one collides.
    EXPECT_THROW(F::dictFill(2, [](int i) { return F::kv(0, i); }), ArgumentException);
    // The same address twice: the empty array is shared and not made anew.
    EXPECT_EQ(&F::emptyArray<int>(), &F::emptyArray<int>());
}

TEST(Validation, GathersValuesOrErrorsInOrder) {
    using namespace Either_Validation2;
    using namespace EitherValidationExts;
    using Checked = Validation<char, int>;
    const auto good = F::right<char>(1);
    const auto bad = F::left<char, int>('e');
    const Checked twoErrors = Checked::Left({'f', 'g'});
    const Checked noErrors = Checked::Left({});
    // Each and_ adds its value to one flat tuple: (1, 1), then (1, 1, 1), then (1, 1, 1, 2).
    EXPECT_EQ(and_(and_(validateAnd(good, good), good), validationSuccess<char>(2)).rightOrThrow(), F::t(1, 1, 1, 2));
    // A tuple that is itself the checked value is not flattened, so the result is ((0), 1).
    EXPECT_EQ(and_(validationSuccess<char>(F::t(0)), good).rightOrThrow(), F::t(F::t(0), 1));
    EXPECT_THAT(and_(validateAnd(good, bad), twoErrors).leftOrThrow(), ElementsAre('e', 'f', 'g'));
    // A failure without errors still counts as a failure here, unlike in sequenceValidations
    // below, which goes by the errors it has gathered.
    EXPECT_TRUE(and_(noErrors, good).isLeft());
    EXPECT_THAT(sequenceValidations(F::list(asValidation(good), noErrors)).rightOrThrow(), ElementsAre(1));
    // Errors keep the order of the list, and one failure is enough to drop the values.
    EXPECT_THAT(sequenceValidations(F::list(twoErrors, asValidation(good), asValidation(bad))).leftOrThrow(),
                ElementsAre('f', 'g', 'e'));
    EXPECT_EQ(asValidationErrors(twoErrors.leftOrThrow(), 5), twoErrors);
    // A failure without errors adds none and stops no value.
    EXPECT_THAT(
        sequenceValidations(F::list(asValidation(good), noErrors, asValidation(F::right<char>(2)))).rightOrThrow(),
        ElementsAre(1, 2));
    int asked = 0;
    // Counts its calls to show that the value is computed only when there are no errors.
    const auto value = [&] { return ++asked; };
    EXPECT_EQ(asValidationErrors(twoErrors.leftOrThrow(), value), twoErrors);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(asValidationErrors(ImmutableList<char>(), value).rightOrThrow(), 1);
    EXPECT_EQ(asked, 1);
}

TEST(Lens, ComposesWithPrismsAndStopsAtTheFirstFailure) {
    using Inner = Tpl<int, int>;
    using Whole = Tpl<Option<Inner>, char>;
    const auto first = Lens<>::from<Whole>().to([](const Whole& w) { return w._1; },
                                                [](const Whole& w, Option<Inner> x) {
                                                    return Whole{x, w._2};
                                                });
    // Reading fails with "absent" when there is nothing inside; writing ignores the old option and
    // wraps the new value.
    const auto present =
        Prism<>::from<Option<Inner>>().to([](const Option<Inner>& o) { return o.toRight("absent"); },
                                          [](const Option<Inner>&, Inner x) { return F::right<std::string>(some(x)); });
    const Lens<Inner, int> second{[](Inner t) { return t._2; }, [](Inner t, int x) { return Inner{t._1, x}; }};
    // Negates both ways, so setting 7 through it stores -7.
    const Lens<int, int> negated{std::negate<int>(), [](int, int x) { return -x; }};
    // Reading goes from left to right: the whole gives Some((1,2)), then (1,2), then 2, then -2.
    const auto path = first.combine(present).combine(second.combine(negated));
    const Whole whole{some(Inner{1, 2}), 'c'};
    EXPECT_EQ(path.get(whole).rightOrThrow(), -2);
    EXPECT_EQ(toText(path.set(whole, 7)), "Right((Some((1,-7)),c))");
    // Setting first has to read the current parts on the way in, so a missing inner pair makes the
    // set fail too.
    EXPECT_EQ(path.set({}, 7).leftOrThrow(), "absent");
}

// A composed set puts the new part into the whole's current part, and a failure is passed on as the piece gave it.
TEST(Lens, ASetUpdatesTheCurrentPartAndPassesOnTheFailureOfAPiece) {
    using Inner = Tpl<int, int>;
    using Whole = Tpl<Inner, char>;
    const Lens<Whole, Inner> inner{[](const Whole& w) { return w._1; },
                                   [](const Whole& w, Inner x) {
                                       return Whole{x, w._2};
                                   }};
    const Lens<Inner, int> second{[](const Inner& t) { return t._2; },
                                  [](const Inner& t, int x) {
                                      return Inner{t._1, x};
                                  }};
    EXPECT_EQ(inner.combine(second).set(Whole{{1, 2}, 'c'}, 9), (Whole{{1, 9}, 'c'}));

    // Counts the outer writes: the inner piece refuses 10 before the outer one is asked to store
    // anything, so the count stays 0 until the valid 7.
    int outerSets = 0;
    const Prism<int, int> any{[](int x) { return Either<std::string, int>::Right(x); },
                              [&](int, int x) { return ++outerSets, Either<std::string, int>::Right(x); }};
    const Prism<int, int> digit{[](int x) { return Either<std::string, int>::Right(x); },
                                [](int, int x) {
                                    return x > 9 ? Either<std::string, int>::Left("not a digit")
                                                 : Either<std::string, int>::Right(x);
                                }};
    EXPECT_EQ(any.combine(digit).set(1, 10).leftOrThrow(), "not a digit");
    EXPECT_EQ(outerSets, 0);
    EXPECT_EQ(any.combine(digit).set(1, 7).rightOrThrow(), 7);
    EXPECT_EQ(outerSets, 1);
}

TEST(IO, RunsOnlyWhenPerformedAndThenEveryTime) {
    std::string log;
    // The character is captured by value because the action runs long after step has returned. The
    // comma first appends to the log and then yields the character.
    const auto step = [&](char c) { return IO<>::a([&log, c] { return log += c, c; }); };
    // With + both steps run and the second one's result is kept, so flatMap receives 'b', runs a
    // step for 'c' and joins the two into "bc". Each run therefore logs "abc".
    const auto chain = IO<>::empty()
                           .andThen(step('a') + step('b'))
                           .flatMap([&](char c) { return step(c + 1); },
                                    [](char x, char y) {
                                        return std::string{x, y};
                                    });
    EXPECT_EQ(log, "");
    EXPECT_EQ(chain.unsafePerformIO(), "bc");
    chain.unsafePerformIO();
    EXPECT_EQ(log, "abcabc");
    // A default instance holds no action, and performing it throws.
    EXPECT_THROW(IO<int>().unsafePerformIO(), NullReferenceException);
    EXPECT_EQ(IO<>::a([&] { log += 'x'; }).unsafePerformIO(), Unit());
    EXPECT_EQ(log, "abcabcx");
}

TEST(BiMapper, IsEqualByItsFunctions) {
    const auto utf8 = BiMapper<>::utf8ByteArrString();
    EXPECT_EQ(utf8.map(utf8.comap("é")), "é");
    // Reversing twice gives back a mapper equal to byteArrString(), so UTF-8 is the latter's
    // default encoding.
    EXPECT_EQ(utf8.reverse().reverse(), BiMapper<>::byteArrString());
    const BiMapper<int, int> shift{[](int x) { return x + 1; }, [](int x) { return x - 1; }};
    EXPECT_NE(shift, shift.reverse());
    // Shares map but not comap, so both functions have to take part in the comparison.
    EXPECT_NE(shift, (BiMapper<int, int>{shift.map, shift.map}));
    // Multiplies as unsigned because overflow of a signed integer is undefined; the wrapped bits
    // are then read as signed.
    const auto wrapped = static_cast<std::int32_t>(static_cast<std::uint32_t>(hashOf(shift.map)) * 397u);
    EXPECT_EQ(hashOf(shift), wrapped ^ hashOf(shift.comap));
    EXPECT_EQ(BiMapper<>::byteArrString(Encoding::Utf16LittleEndian).comap("é"), (std::vector<std::uint8_t>{0xE9, 0}));
    // Missing functions hash to 0, and 0 * 397 ^ 0 is 0.
    EXPECT_EQ(hashOf(BiMapper<int, int>()), 0);
}

struct Recorder {
    void note(char c) { log += c; }
    std::string log;
};

// An empty handler is skipped. Raising 'a' logs "a-a": the lambda removes the later of the two
// equal handlers, but the raise under way still calls it. Raising 'b' logs "b-" and removes the
// first one, and 'c' leaves just "-".
TEST(GenericEvent, UnsubscribesTheLatestEqualHandlerFromTheNextRaiseOn) {
    Recorder recorder;
    GenericEvent<char> event;
    event.subscribe(GenericEvent<char>::Handler());
    event.subscribe({&recorder, &Recorder::note});
    event.subscribe([&](char) {
        recorder.note('-');
        event.unsubscribe({&recorder, &Recorder::note});
    });
    event.subscribe({&recorder, &Recorder::note});
    for (const char c : {'a', 'b', 'c'}) event.Raise(c);
    EXPECT_EQ(recorder.log, "a-ab--");
}

TEST(GenericEvent, LosesNoConcurrentSubscription) {
    GenericEvent<> event;
    // A plain int is enough, because the handlers run in Raise, after the other thread has been
    // joined. Two threads with 200 subscriptions each must give 400.
    int calls = 0;
    const auto subscribeMany = [&] {
        for (int i = 0; i < 200; ++i) event.subscribe([&] { ++calls; });
    };
    std::thread other(subscribeMany);
    subscribeMany();
    other.join();
    event.Raise();
    EXPECT_EQ(calls, 400);
}

} // namespace
} // namespace qel::lib
