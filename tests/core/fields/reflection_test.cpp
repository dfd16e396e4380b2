/*
 * Declares descriptions of a few small types by hand, then looks up their members, bases and
 * attributes through them. All tests share one Types instance, built on first use, and read it
 * without changing it. The two assembly names matter: searches run over "tests", and Hiding is
 * declared in "hiding" so that it does not turn up among their results.
 */
#include "core/fields/reflection.h"

#include <gmock/gmock.h>

#include "core/support/thrown.h"

namespace qel::lib {
namespace {

using enum Visibility;

struct Counter {
    int count = 0;
    int limit = 0;
};

// Declares `limit` again, over the counter's.
struct Hiding : Counter {
    int limit = 0;
    int note = 0;
    int shade = 0;
};

// Serves both declared constructors: without arguments the count is 0, with one int it is that
// int.
std::any makeCounter(const std::any&, const CallArguments& arguments) {
    return Counter{arguments.empty() ? 0 : Reflection::cast<int>(arguments[0])};
}

std::any twice(const std::any&, const CallArguments& arguments) { return 2 * Reflection::cast<int>(arguments[0]); }

// Members are initialized in the order they are declared, and later ones take the address of
// earlier ones: counter needs counting, while derived and hiding need counter. Reordering them
// would use references that are not bound yet.
struct Types {
    const TypeInfo& counting = Reflection::declare({{"ICounting"}, "tests", true});
    const TypeInfo& counter = Reflection::declare({
        {"Counter", Public, {JavaBindingAttribute{"a.Counter"}}},
        "tests",
        false,
        false,
        {&counting},
        {Reflection::field({"count", Private, {SerializeFieldAttribute()}}, &Counter::count),
         Reflection::field({"limit", Public, {NonSerializedAttribute()}}, &Counter::limit)},
        {{{"twice"}, true, {typeid(int)}, twice}},
        {{{}, false, {}, makeCounter}, {{"", Private}, false, {typeid(int)}, makeCounter}},
    });
    // Declares no constructor and no interface of its own. It is still found as an ICounting
    // through its base, but cannot be created, since constructors are not inherited.
    const TypeInfo& derived = Reflection::declare({{"Derived", Public, {}, &counter}, "tests"});
    // Its base implements ICounting too, so under the assembly "tests" it would be a third result
    // in WalksTheHierarchy.
    const TypeInfo& hiding = Reflection::declare({
        {"Hiding", Public, {}, &counter},
        "hiding",
        false,
        true,
        {},
        {Reflection::field({"limit", Public}, &Hiding::limit),
         Reflection::field({"note", Internal, {SerializeFieldAttribute()}}, &Hiding::note),
         Reflection::field({"shade", Private}, &Hiding::shade)},
    });
};

// A local static makes the declarations run once, whichever test comes first.
const Types& types() {
    static const Types instance;
    return instance;
}

TEST(Reflection, ReachesMembersByName) {
    const auto& type = types().counter;
    Counter counter;
    PrivateField::accessor<int>(type, "count")(&counter).setValue(4);
    EXPECT_EQ(PrivateField::getter<int>(type, "count")(&counter), 4);
    EXPECT_THROW(PrivateField::getter<float>(type, "count")(&counter), InvalidCastException);
    // The field exists but is public, and this lookup takes non-public fields alone.
    EXPECT_EQ(THROWN(ArgumentException, PrivateField::getter<int>(type, "limit")),
              "Type Counter does not have non public instance field 'limit'!");
    EXPECT_EQ((PrivateMethod::obtainStaticFunc<int, int>(type, "twice")(21)), 42);
    EXPECT_THROW(PrivateMethod::obtain(type, "twice", {typeid(int)}, false), ArgumentException);
    // Leaving out the parameter types asks for a method without parameters, so twice(int) does not
    // match and the message ends in [].
    EXPECT_EQ(THROWN(ArgumentException, PrivateMethod::obtain(type, "twice")),
              "Type Counter does not have non public method 'twice' with types []");
    // Reaches the private constructor that takes an int, not the public one without arguments,
    // which would leave the count at 0.
    EXPECT_EQ(PrivateConstructor::creator<Counter>(type)({7}).count, 7);
}

TEST(Reflection, WalksTheHierarchy) {
    using namespace Extensions::TypeExts;
    const auto found = AssemblyExts::implementing(types().counting, "tests");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].ToString(), "Props<ICounting>[Counter]");
    EXPECT_TRUE(found[0].createE().isRight());
    EXPECT_EQ(found[1].createE().unsafeGetLeft(), "Derived does not have empty args constructor!");
    // The search insists on an interface, so a class is refused even though Derived extends it.
    EXPECT_EQ(THROWN(ArgumentException, AssemblyExts::implementing(types().counter, "tests")),
              "Counter is not an interface!");
    // The attribute sits on Counter and is found from Derived by way of the base.
    EXPECT_EQ(getCustomAttribute<JavaBindingAttribute>(types().derived).get().JavaClass, "a.Counter");
    // The attributes override visibility here: count is private but marked for storing, limit is
    // public but marked against it.
    EXPECT_TRUE(FieldInfoExts::isSerializable(*GetFieldInHierarchy(types().derived, "count").get()));
    EXPECT_FALSE(FieldInfoExts::isSerializable(*GetFieldInHierarchy(types().derived, "limit").get()));
    EXPECT_EQ(Type2::getType("Derived, tests").unsafeGetRight(), &types().derived);
    EXPECT_EQ(Type2::getType("Nope").unsafeGetLeft(), "Can't find type 'Nope'");
}

TEST(Reflection, ADerivedFieldHidesItsBasesAndOnlyStoredFieldsSerialize) {
    using namespace Extensions::TypeExts;
    const auto& hiding = types().hiding;
    std::vector<std::string> names;
    for (const auto* field : getAllFields(hiding)) names.push_back(field->name);
    // A type's own fields come first, then those of its base. Both limit fields are listed; hiding
    // matters for lookup by name alone.
    EXPECT_THAT(names, testing::ElementsAre("limit", "note", "shade", "count", "limit"));
    // Compares addresses, which shows that the nearest declaration was found and not the base's
    // field of the same name.
    EXPECT_EQ(GetFieldInHierarchy(hiding, "limit"), some(&hiding.fields[0]));
    const auto serializable = [&](std::string_view name) {
        return FieldInfoExts::isSerializable(*GetFieldInHierarchy(hiding, name).get());
    };
    // The limit found is Hiding's plain public one, so the mark on Counter's limit has no say.
    EXPECT_TRUE(serializable("limit"));
    EXPECT_TRUE(serializable("count"));
    // The same attribute that lets the private count through does not help an internal field.
    EXPECT_FALSE(serializable("note"));
    EXPECT_FALSE(serializable("shade"));
    EXPECT_TRUE(canBeKestrumComponent(types().counting));
    EXPECT_TRUE(canBeKestrumComponent(hiding));
    EXPECT_FALSE(canBeKestrumComponent(types().counter));
}

} // namespace
} // namespace qel::lib
