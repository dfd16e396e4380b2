/*
 * Checks how a registry finds an equality or ordering for a type, with and without JIT, and how
 * the comparers it hands out behave. Lookups are followed through the events that the registry
 * raises and the warnings and errors it logs; custom configurations record what reaches them.
 * Later tests call the factory, the comparison wrappers and the platform tables directly. Some
 * replace the default comparer of a type, which is shared by the whole process, and must reset it
 * before they end.
 */
#include <cmath>

#include <gmock/gmock.h>

#include "core/comparers/comparisons.h"
#include "core/comparers/finder.h"
#include "core/math/color.h"
#include "core/math/key_code.h"
#include "core/math/quaternion.h"
#include "core/math/vector.h"
#include "core/values/decimal.h"
#include "support/log_capture.h"

namespace qel::lib {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Engine number 11 has JIT and 8 has not. These objects live at namespace scope, so tests can hold
// references to them.
const Runtime android(11);
const Runtime iPhone(8);

enum class Suit { Hearts, Spades };
struct Plain {};
using Pair = KeyValuePair<int, int>;

// GoogleTest makes a new fixture for each test, so registrations in one test don't show up in the
// next. The log capture is declared first and so exists before the registries are built and until
// after they are destroyed.
class Registry : public testing::Test {
protected:
    template <class Action>
    static std::string eventsOf(ComparerRegistry& registry, Action action) {
        std::string events;
        const ComparerRegistry::Event::Handler note = [&](ComparerType, EventType event, TypeId) {
            events += (events.empty() ? "" : " ") + toText(event);
        };
        // Getting the event also completes the registry's set-up, so the built-in registrations
        // are over before the handler listens and don't appear in the returned text.
        registry.OnEvent().subscribe(note);
        action();
        // The handler refers to the local string, so it must be taken off before this function
        // returns.
        registry.OnEvent().unsubscribe(note);
        return events;
    }

    template <class T>
    static std::string lookUps(ComparerRegistry& registry) {
        // The comma fixes the order: the first half of the returned text is about equality, the
        // second about ordering.
        return eventsOf(registry, [&] { registry.EqComparer<T>(), registry.Comparer<T>(); });
    }

    support::LogCapture log_;
    ComparerRegistry withJit_{android};
    ComparerRegistry withoutJit_{iPhone};
};

TEST_F(Registry, ReportsHowEachLookupWasAnswered) {
    EXPECT_EQ(lookUps<int>(withJit_), "FindUnregistered EfficientDefault FindUnregistered EfficientDefault");
    EXPECT_EQ(lookUps<Pair>(withJit_), "FindUnregistered CustomJit FindUnregistered CustomJit");
    // This has to stand before the next lookups, whose poor defaults do log warnings.
    EXPECT_TRUE(log_.warnings().empty());
    EXPECT_EQ(lookUps<Suit>(withJit_), "FindUnregistered CustomJit FindUnregistered InefficientDefault");
    // The equality of this type is registered even with JIT, but it has no ordering.
    EXPECT_EQ(lookUps<TypeId>(withJit_), "FindRegistered FindUnregistered InvalidDefault");
    EXPECT_EQ(lookUps<int>(withoutJit_), "FindRegistered FindRegistered");
    EXPECT_EQ(lookUps<Pair>(withoutJit_), "FindUnregistered InefficientDefault FindUnregistered InvalidDefault");
    // A type without an ordering still gets a comparer object; the exception comes when it is
    // used, not when it is looked up.
    EXPECT_THROW(withJit_.Comparer<Plain>()->Compare({}, {}), ArgumentException);
}

TEST_F(Registry, WarnsAboutPoorComparers) {
    // Adds nothing to the log: the four warnings below come from the other calls, two of them from
    // the single request for Suit.
    withoutJit_.EqComparer<std::string>();
    withoutJit_.EqComparer<Suit>();
    withJit_.Comparer<Plain>();
    // The set-up without JIT has already registered an ordering for int, so this is a second one.
    withoutJit_.RegisterIComparable<int>();
    EXPECT_THAT(
        log_.warnings(),
        ElementsAre(
            "A Equality Comparer has been requested for a non-registered value type with JIT disabled, this is a "
            "fragile "
            "operation and may result in a JIT exception.\nType:" +
                typeName<Suit>(),
            "A Equality Comparer has been requested that will perform inefficient comparisons and/or cause boxing "
            "allocations.\nType:" +
                typeName<Suit>(),
            "A Sort Order Comparer has been requested for a non-comparable type.  Using the comparer will cause "
            "exceptions.\nType:" +
                typeName<Plain>(),
            "Tried to register a Sort Order Comparer over an existing registration.\nType: " + typeName<int>()));
}

TEST_F(Registry, KeepsTheFirstRegistrationAndRefusesBadOnes) {
    const auto events = eventsOf(withJit_, [&] {
        // The two null pointers and the non-enum are refused with a logged error each and raise no
        // event, which is why the event text starts with the next registration.
        withJit_.Register<int>(ComparerPtr<int>());
        withJit_.Register<int>(EqComparerPtr<int>());
        withJit_.RegisterEnum<int>();
        withJit_.Register<int>([](int, int) { return 42; });
        // Registers an ordering and then an equality. The ordering meets the one that returns 42
        // and is dropped, while the equality is new and is kept.
        withJit_.Register<int>([](int, int) { return 0; }, std::less<int>(), std::negate<int>());
    });
    EXPECT_EQ(events, "Registered AlreadyRegistered Registered");
    EXPECT_EQ(withJit_.Comparer<int>()->Compare(1, 1), 42);
    // The equality in force is std::less, so 1 "equals" 2, and the hash is the negated number.
    EXPECT_TRUE(withJit_.EqComparer<int>()->Equals(1, 2));
    EXPECT_EQ(withJit_.EqComparer<int>()->GetHashCode(3), -3);
    EXPECT_THAT(log_.errors(), ElementsAre("Tried to register a null comparer for: " + typeName<int>(),
                                           "Tried to register a null equality comparer for: " + typeName<int>(),
                                           "Tried to register a non-enumeration type as an enumeration."));
}

// Registers one type and then fails, so that a test can see what is left of a set-up that was
// broken off.
struct FailingConfiguration : Configuration {
    using Configuration::Configuration;

    void RegisterComparers() override {
        registry().RegisterKeyValuePair<int, int>();
        throw Exception("half-way");
    }
};

TEST_F(Registry, SurvivesABadCustomConfiguration) {
    ComparerRegistry failing(
        android, std::bind_front(&ConfigurationClass::instantiate, ConfigurationClass::of<FailingConfiguration>()));
    // The exception doesn't reach the caller, and the pair registered before it stays: with JIT
    // the answer would otherwise be CustomJit, as it is for the next registry.
    EXPECT_EQ(lookUps<Pair>(failing), "FindRegistered FindRegistered");
    // Plain is no Configuration, so it is reported and the registry goes on with the default
    // behaviour.
    ComparerRegistry unrelated(android,
                               std::bind_front(&ConfigurationClass::instantiate, ConfigurationClass::of<Plain>()));
    EXPECT_THAT(lookUps<Pair>(unrelated), HasSubstr("CustomJit"));
    EXPECT_THAT(log_.errors(), ElementsAre(HasSubstr("half-way"),
                                           "A Tarnel.Compare.CustomConfiguration class exists in your project, but "
                                           "will not be used because it does not "
                                           "inherit from Tarnel.Compare.Configuration."));
}

// Notes each question that a lookup puts to it, and answers as the default configuration does.
struct CountingConfiguration : Configuration {
    CountingConfiguration(ComparerRegistry& registry, std::vector<std::string>& asked)
        : Configuration(registry), asked_(asked) {}

    Option<AnyComparer> Comparer(const ComparerQuery& query) override {
        asked_.push_back("order " + query.type.fullName());
        return Configuration::Comparer(query);
    }
    Option<AnyComparer> EqComparer(const ComparerQuery& query) override {
        asked_.push_back("equality " + query.type.fullName());
        return Configuration::EqComparer(query);
    }

    // A reference to the test's own list, which must therefore be declared before the registry
    // that owns this configuration.
    std::vector<std::string>& asked_;
};

// Has an equality but no ordering, so one of the two lookups has to go to the configuration.
struct EqualityOnly {
    int value = 0;
    bool Equals(const EqualityOnly& other) const { return value == other.value; }
};

TEST_F(Registry, AsksTheConfigurationOnlyForWhatATypeCannotDoItself) {
    std::vector<std::string> asked;
    ComparerRegistry counting(
        android, [&](ComparerRegistry& registry) { return std::make_unique<CountingConfiguration>(registry, asked); });
    EXPECT_EQ(lookUps<int>(counting), "FindUnregistered EfficientDefault FindUnregistered EfficientDefault");
    // int brings both its equality and its ordering, so no question is put.
    EXPECT_THAT(asked, ElementsAre());
    EXPECT_THAT(lookUps<EqualityOnly>(counting), testing::StartsWith("FindUnregistered EfficientDefault"));
    // The equality came from the type's own Equals; the ordering alone was asked for.
    EXPECT_THAT(asked, ElementsAre("order " + typeName<EqualityOnly>()));
    asked.clear();
    // Nothing is remembered: the second lookup asks again.
    EXPECT_EQ(lookUps<Pair>(counting), "FindUnregistered CustomJit FindUnregistered CustomJit");
    EXPECT_EQ(lookUps<Pair>(counting), "FindUnregistered CustomJit FindUnregistered CustomJit");
    const auto pair = typeName<Pair>();
    EXPECT_THAT(asked, ElementsAre("equality " + pair, "order " + pair, "equality " + pair, "order " + pair));
}

// Notes the registrations of the set-up's pass, in order, as they reach the configuration's handler.
struct NotingConfiguration : Configuration {
    NotingConfiguration(ComparerRegistry& registry, std::vector<std::string>& orderings,
                        std::vector<std::string>& equalities)
        : Configuration(registry), orderings_(orderings), equalities_(equalities) {}

    // Keeps successful registrations and sorts them by kind, orderings into one list and the rest
    // into the other. The event is then passed on, so the base class still handles it as usual.
    void HandleFinderEvent(ComparerType kind, EventType event, TypeId type) override {
        if (event == EventType::Registered)
            (kind == ComparerType::Comparer ? orderings_ : equalities_).push_back(type.fullName());
        Configuration::HandleFinderEvent(kind, event, type);
    }

    std::vector<std::string>& orderings_;
    std::vector<std::string>& equalities_;
};

// The names come out in the order of the template arguments, which the comparison of whole vectors
// below depends on.
template <class... Types>
std::vector<std::string> namesOf() {
    return {typeName<Types>()...};
}

TEST_F(Registry, RegistersTheBuiltInComparersWithoutJitAndOnlyTheColourWithIt) {
    const auto numbers = namesOf<bool, char16_t, std::uint8_t, std::int8_t, std::int16_t, std::uint16_t, std::int32_t,
                                 std::uint32_t, std::int64_t, std::uint64_t, float, double, Decimal>();
    // The order matters here: the colour first, then the numbers, then the remaining types. A
    // changed registration order fails the test even if the same types are registered.
    auto equalities = namesOf<Color32>();
    equalities.insert(equalities.end(), numbers.begin(), numbers.end());
    for (const auto& name : namesOf<RuntimeTypeHandle, RuntimeFieldHandle, RuntimeMethodHandle, Color, Vector2, Vector3,
                                    Vector4, Quaternion, KeyCode, BasePlatform, ComparerType, EventType>())
        equalities.push_back(name);
    const struct {
        const Runtime& runtime;
        std::vector<std::string> orderings, equalities;
    } cases[] = {{android, {}, namesOf<Color32>()}, {iPhone, numbers, equalities}};
    for (const auto& c : cases) {
        // Fresh lists for each platform, declared before the registry because its configuration
        // writes to them by reference.
        std::vector<std::string> orderings, equalities;
        ComparerRegistry registry(c.runtime, [&](ComparerRegistry& r) {
            return std::make_unique<NotingConfiguration>(r, orderings, equalities);
        });
        // Called for its effect alone: once it returns, the registrations have reached the lists.
        registry.OnEvent();
        EXPECT_EQ(orderings, c.orderings) << c.runtime.platform;
        EXPECT_EQ(equalities, c.equalities) << c.runtime.platform;
    }
    // The handles have no equality of their own: only the registered one compares them, by what they hold.
    const ComparerQuery handle{TypeId::of<RuntimeTypeHandle>(), ComparerQuery::Support::Untyped, nullptr, nullptr};
    // The cast is unchecked, so its type must be the one named in the query.
    const auto handles = std::static_pointer_cast<const EqComparer<RuntimeTypeHandle>>(
        withoutJit_.find(ComparerType::EqComparer, handle));
    const int a = 0;
    EXPECT_TRUE(handles->Equals({&a}, {&a}));
    EXPECT_FALSE(handles->Equals({&a}, {}));
    EXPECT_TRUE(log_.warnings().empty());
}

TEST_F(Registry, RegistersTheEngineTypes) {
    // The four bytes are packed with the first one highest: 1, 2, 3, 4 gives 0x01020304.
    EXPECT_EQ(withJit_.EqComparer<Color32>()->GetHashCode({1, 2, 3, 4}), 0x01020304);
    // The registered equality tolerates small differences: 0.000001 still counts as equal, 0.00002
    // doesn't. With JIT there is no such registration and even the smaller difference separates
    // the two.
    EXPECT_TRUE(withoutJit_.EqComparer<Vector2>()->Equals({0, 0}, {0.000001f, 0}));
    EXPECT_FALSE(withoutJit_.EqComparer<Vector2>()->Equals({0, 0}, {0.00002f, 0}));
    EXPECT_FALSE(withJit_.EqComparer<Vector2>()->Equals({0, 0}, {0.000001f, 0}));
}

TEST(PairComparers, HashAlikeButOnlyOneShortCircuits) {
    using Card = KeyValuePair<int, Suit>;
    int valueTests = 0;
    // The lambda counts in a local variable, so this default must be reset before the test
    // returns.
    EqComparer<Suit>::setDefault(
        std::make_shared<FuncEqComparer<Suit>>([&](Suit a, Suit b) { return ++valueTests, a == b; }));
    const auto built = Factory::EqComparer<Card>().get();
    const KeyValuePairEqComparer<int, Suit> registered;
    // The keys differ, so the registered comparer stops there and the count stays 0. The built one
    // asks about the values as well, which raises it to 1.
    EXPECT_FALSE(registered.Equals({1}, {2}));
    EXPECT_EQ(valueTests, 0);
    EXPECT_FALSE(built->Equals({1}, {2}));
    EXPECT_EQ(valueTests, 1);
    // Both comparers must give the same hash for a pair, so a change to one formula has to be made
    // in the other.
    EXPECT_EQ(built->GetHashCode({2, Suit::Spades}), 14356);
    EXPECT_EQ(registered.GetHashCode({2, Suit::Spades}), 14356);
    EqComparer<Suit>::setDefault(nullptr);
    // The built comparer was made while the counting default was in place, yet the count stays at
    // 1: it reads the default at each use and doesn't hold on to the old one.
    EXPECT_TRUE(built->Equals({1}, {1}));
    EXPECT_EQ(valueTests, 1);
    // Equal keys leave the decision to the values, and 'a' - 'h' is -7.
    EXPECT_EQ((Factory::Comparer<KeyValuePair<int, char>>().get()->Compare({1, 'a'}, {1, 'h'})), -7);
    // Keys that differ decide alone: the values' ordering, which would throw, is not asked.
    const support::LogCapture quiet;
    EXPECT_EQ((Factory::Comparer<KeyValuePair<int, Plain>>().get()->Compare({1}, {2})), -1);
    EXPECT_THROW((Factory::Comparer<KeyValuePair<int, Plain>>().get()->Compare({1}, {1})), ArgumentException);
}

TEST(PairComparers, ReadTheDefaultsOfKeyAndValueOnlyWhenUsedAndInTheOrderOfTheirUse) {
    // Types local to this test, so no other code can have asked for their defaults earlier and
    // used up the event that is waited for.
    enum class HashedKey {};
    enum class HashedValue {};
    enum class ComparedKey {};
    enum class ComparedValue {};
    std::vector<std::string> asked;
    const ComparerRegistry::Event::Handler note = [&](ComparerType kind, EventType event, TypeId type) {
        if (kind == ComparerType::EqComparer && event == EventType::FindUnregistered) asked.push_back(type.fullName());
    };
    // The event here belongs to the whole process and the handler writes to a local list, so the
    // later unsubscribe has to run while that list still exists.
    Finder::OnEvent().subscribe(note);
    const auto hashed = Factory::EqComparer<KeyValuePair<HashedKey, HashedValue>>().get();
    const auto compared = Factory::EqComparer<KeyValuePair<ComparedKey, ComparedValue>>().get();
    // Building the comparers asks for no defaults yet.
    EXPECT_THAT(asked, ElementsAre());
    // Hashing asks for the value's default before the key's, while Equals below starts with the
    // key.
    hashed->GetHashCode({});
    EXPECT_TRUE(compared->Equals({}, {}));
    Finder::OnEvent().unsubscribe(note);
    EXPECT_THAT(asked, ElementsAre(typeName<HashedValue>(), typeName<HashedKey>(), typeName<ComparedKey>(),
                                   typeName<ComparedValue>()));
    // So that the next run asks again.
    EqComparer<HashedKey>::setDefault(nullptr);
    EqComparer<HashedValue>::setDefault(nullptr);
    EqComparer<ComparedKey>::setDefault(nullptr);
    EqComparer<ComparedValue>::setDefault(nullptr);
}

TEST(PairComparers, PairsAreEqualOnlyWhenKeyAndValueBothAre) {
    struct Case {
        Pair l, r;
        bool equal;
    };
    // The last case swaps key and value, so a comparer that mixes up the parts, or joins them
    // regardless of order, would be caught.
    const std::vector<Case> cases{
        {{1, 1}, {1, 1}, true}, {{1, 1}, {1, 2}, false}, {{1, 2}, {2, 2}, false}, {{1, 2}, {2, 1}, false}};
    const KeyValuePairEqComparer<int, int> registered;
    const auto built = Factory::EqComparer<Pair>().get();
    for (const auto& c : cases) {
        SCOPED_TRACE(format("({0}, {1}) and ({2}, {3})", c.l.Key, c.l.Value, c.r.Key, c.r.Value));
        EXPECT_EQ(registered.Equals(c.l, c.r), c.equal);
        EXPECT_EQ(registered.Equals(c.r, c.l), c.equal);
        EXPECT_EQ(built->Equals(c.l, c.r), c.equal);
    }
}

// An equality that is not symmetric shows which of the two a built comparer calls, and on which side.
struct OperatorAndMethod {
    int value = 0;
    // True only if the left value is smaller, while Equals below answers false throughout. A true
    // result therefore proves that the operator was called, and with which operand on the left.
    bool operator==(const OperatorAndMethod& other) const { return value < other.value; }
    bool Equals(const OperatorAndMethod&) const { return false; }
};
struct MethodOnly {
    int value = 0;
    bool Equals(const MethodOnly& other) const { return value < other.value; }
};

TEST(EqualityFactory, BuildsForValueTypesOnlyByTheirOperatorBeforeTheirTypedEquals) {
    const auto byOperator = Factory::EqComparer<OperatorAndMethod>().get();
    EXPECT_TRUE(byOperator->Equals({1}, {2}));
    EXPECT_FALSE(byOperator->Equals({2}, {1}));
    const auto byMethod = Factory::EqComparer<MethodOnly>().get();
    EXPECT_TRUE(byMethod->Equals({1}, {2}));
    EXPECT_FALSE(byMethod->Equals({2}, {1}));
    // Each request builds a new comparer object; the factory doesn't reuse the previous one.
    EXPECT_NE(Factory::EqComparer<MethodOnly>().get(), byMethod);

    // The text and the shared pointer get nothing from the factory, although MethodOnly itself
    // does; Plain gets nothing because it has neither an operator nor an Equals.
    EXPECT_TRUE(Factory::EqComparer<std::string>().isNone());
    EXPECT_TRUE(Factory::EqComparer<std::shared_ptr<MethodOnly>>().isNone());
    EXPECT_TRUE(Factory::EqComparer<Plain>().isNone());
}

TEST(Ordering, FollowsTheRuleOfEachType) {
    // Small integers yield their difference, here 200 - 10.
    EXPECT_EQ(compareValues<std::uint8_t>(200, 10), 190);
    // The difference of these two, cut to a signed 32-bit number, would be -2 and turn the order
    // round, so just the sign is returned.
    EXPECT_EQ(compareValues(UINT32_MAX, 1u), 1);
    // NaN sorts below even negative infinity and equals itself, which the built-in operators don't
    // provide but a consistent sort needs.
    EXPECT_EQ(compareValues(NAN, -INFINITY), -1);
    EXPECT_EQ(compareValues(NAN, NAN), 0);
    EXPECT_EQ(compareValues(0.0, -0.0), 0);
}

TEST(Comparisons, WrapComparersAndPlaceNulls) {
    EXPECT_EQ(Comparisons<int>::Default(), Comparisons<int>::ToComparison(Comparer<int>::Default()));
    EXPECT_THROW(Comparisons<int>::ToPredicate(nullptr), ArgumentNullException);
    const int one = 1, five = 5;
    const Comparison<const int*> byValue = [](const int* a, const int* b) { return *a - *b; };
    // Reversing swaps the arguments, so this computes 5 - 1.
    EXPECT_EQ(Comparisons<>::Reverse(byValue)(&one, &five), 4);
    EXPECT_EQ(Comparisons<>::NullsFirst(byValue)(&one, nullptr), 1);
    EXPECT_EQ(Comparisons<>::NullsLast(byValue)(nullptr, &one), 1);
    // The wrapper must settle this without calling byValue, which would dereference both null
    // pointers.
    EXPECT_EQ(Comparisons<>::NullsLast(byValue)(nullptr, nullptr), 0);
    // Results of different size show that reversing doesn't just change the sign: for 1 and 2 the
    // swapped call returns -3, where negation would give -5.
    const Comparison<int> lopsided = [](int a, int b) { return a < b ? 5 : -3; };
    EXPECT_EQ(Comparisons<>::Reverse(lopsided)(1, 2), -3);
    EXPECT_EQ(Comparisons<>::Reverse(lopsided)(2, 1), 5);

    // A replaced default ordering takes effect at the next call, and the old one's function comes back with it.
    const auto own = Comparisons<int>::Default();
    Comparer<int>::setDefault(std::make_shared<FuncComparer<int>>([](int a, int b) { return b - a; }));
    EXPECT_EQ(Comparisons<int>::Default()(1, 5), 4);
    Comparer<int>::setDefault(nullptr);
    // The same function as before has to come back, not merely one that behaves alike.
    EXPECT_EQ(Comparisons<int>::Default(), own);
    EXPECT_EQ(Comparisons<int>::Default()(1, 5), -1);
}

TEST(ComparerType, NamesEachKindAndAnyOtherValueUnknown) {
    // Besides the two real kinds this covers 0 and numbers outside the enum on both sides, which a
    // cast can produce.
    const std::pair<int, std::string_view> cases[] = {
        {0, "Unknown"}, {1, "Sort Order Comparer"}, {2, "Equality Comparer"}, {3, "Unknown"}, {-1, "Unknown"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(EventExtensions::ToStringCached(static_cast<ComparerType>(value)), text) << value;
}

TEST(Runtime, KnowsTheFamilyOfEachEnginePlatformAndHasJitOffTheIphoneOnly) {
    const std::pair<int, BasePlatform> cases[] = {
        {0, BasePlatform::Osx},    {1, BasePlatform::Osx},      {2, BasePlatform::Windows}, {7, BasePlatform::Windows},
        {8, BasePlatform::Ios},    {11, BasePlatform::Android}, {13, BasePlatform::Linux},  {18, BasePlatform::Metro},
        {19, BasePlatform::Metro}, {20, BasePlatform::Metro},   {3, BasePlatform::None},    {12, BasePlatform::None},
        {16, BasePlatform::None},  {21, BasePlatform::None},    {-1, BasePlatform::None}};
    for (const auto& [engine, family] : cases) {
        const Runtime runtime(engine);
        EXPECT_EQ(runtime.basePlatform, family) << engine;
        // JIT depends on the engine number alone, so numbers of no known family, such as 3 or -1,
        // count as having it.
        EXPECT_EQ(runtime.hasJit, engine != 8) << engine;
        EXPECT_EQ(runtime.noJit, engine == 8) << engine;
        EXPECT_EQ(PlatformExtensions::HasJit(engine), engine != 8) << engine;
    }
    EXPECT_TRUE(PlatformExtensions::HasJit(BasePlatform::None));
}

TEST(FunctionComparers, MadeFromAnotherAnswerAsItDoesAndRefuseAMissingOneAtOnce) {
    // Neither symmetric nor agreeing with each other, so that swapped or mixed-up calls show.
    const EqComparerPtr<int> below =
        std::make_shared<FuncEqComparer<int>>([](int a, int b) { return a < b; }, [](int x) { return -x; });
    const ComparerPtr<int> minus = std::make_shared<FuncComparer<int>>([](int a, int b) { return a - b; });
    // Wraps another comparer instead of plain functions. The calls below go through base class
    // references, as a collection would make them.
    const FuncEqComparer<int> equality(below);
    const FuncComparer<int> ordering(minus);
    const EqComparer<int>& asEquality = equality;
    const Comparer<int>& asOrdering = ordering;
    EXPECT_TRUE(asEquality.Equals(1, 2));
    EXPECT_FALSE(asEquality.Equals(2, 1));
    EXPECT_EQ(asEquality.GetHashCode(7), -7);
    EXPECT_EQ(asOrdering.Compare(50, 8), 42);

    // The null pointer is noticed in the constructor, so a wrapper without a comparer behind it
    // can't come into being and fail later.
    EXPECT_THROW((void)FuncEqComparer<int>(EqComparerPtr<int>{}), NullReferenceException);
    EXPECT_THROW((void)FuncComparer<int>(ComparerPtr<int>{}), NullReferenceException);
}

} // namespace
} // namespace qel::lib
