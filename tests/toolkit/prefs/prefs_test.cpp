/*
 * Checks the stored form and the life of preference values over an in-memory backend whose
 * integer, float and text maps are open to the tests. A test makes values through the storage and
 * then looks at the raw maps, or plants raw data and reads it back through the storage. Scoped
 * backends put a prefix in front of the names and pass the calls on to the backend beneath. The
 * last tests cover text that can't be read: it is replaced by the default or refused with an
 * exception, as the options say.
 */
#include "toolkit/prefs/pref_val_storage.h"
#include "toolkit/support/toolkit_test.h"

namespace vrk {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

class Prefs : public ToolkitTest {
protected:
    // Shared with the storage and with scoped backends laid over it, so their writes show up here
    // at once.
    std::shared_ptr<InMemoryDevicePrefsBackend> memory = std::make_shared<InMemoryDevicePrefsBackend>();
    PrefValStorage storage{memory};
};

TEST_F(Prefs, AValueIsWrittenBeforeItsSubscribersHearAndOnlyWhileItLives) {
    // Declared outside the block, so it outlives the preference value it is assigned from.
    RxRef<int> cell;
    {
        const PrefVal<int> volume = storage.integer("volume", 4);
        EXPECT_EQ(memory->ints.at("volume"), 4);
        // Pairs the value heard with the value stored at that moment. Equal halves, as in 7/7,
        // show that the write came before the notification; 4/4 comes from subscribing itself.
        volume.subscribe(tracker, [&](int heard) { note(format("{0}/{1}", heard, memory->ints.at("volume"))); });
        volume.setValue(7);
        EXPECT_THAT([&] { volume.setValueUntyped(std::string("loud")); },
                    testing::ThrowsMessage<ArgumentException>(
                        AllOf(HasSubstr("Can't assign loud (of type "), HasSubstr(") to PrefVal(7) (of type "))));
        EXPECT_EQ(volume.value(), 7);
        // A float isn't narrowed to the integer either; it is refused like the text.
        EXPECT_ANY_THROW(volume.setValueUntyped(1.5f));
        cell = volume;
    }
    // With volume gone, the subscriber still hears 9 but nothing writes it, so the note reads 9/7
    // and a value made anew starts from the stored 7.
    cell.setValue(9);
    EXPECT_EQ(heard(), "4/4 7/7 9/7");
    EXPECT_EQ(storage.integer("volume", 0).value(), 7);
}

TEST_F(Prefs, StoredFormsAreFixed) {
    // The prefix is joined to the name with no separator: "big" is stored under "user1big".
    const PrefValStorage scoped{std::make_shared<ScopedPrefValueBackend>(memory, "user1")};
    // 4294967295 is 2^32 - 1. It goes into a signed 32-bit slot with the same bits, which read as
    // -1.
    scoped.uinteger("big", 4294967295u);
    scoped.opt("none", None, SerializedRW::integer());
    scoped.list("list", SerializedRW::byte_(), {1, 2});
    // The function turns a key into the end of its stored name: 3 gives "user1" + "seen" + ":" +
    // "3". The last argument is the default of an entry.
    auto seen = scoped.dictionary<int>(
        "seen", [](int key) { return toText(key); }, SerializedRW::integer(), 0);
    EXPECT_FALSE(seen.hasKey(3));
    seen.get(3).setValue(1);
    EXPECT_TRUE(seen.hasKey(3));
    EXPECT_EQ(memory->ints.at("user1big"), -1);
    EXPECT_EQ(memory->strings, (std::map<std::string, std::string>{
                                   {"user1none", "_bg=="}, {"user1list", "_AgAAAAEC"}, {"user1seen:3", "_AQAAAA=="}}));
    EXPECT_EQ(scoped.list("list", SerializedRW::byte_()).value().size(), 2u);
    // Planted behind the dictionary's back: hasKey() has to look into the backend and not just at
    // the entries this object has handed out.
    memory->strings["user1seen:9"] = "_AQAAAA==";
    EXPECT_TRUE(seen.hasKey(9)) << "written by an earlier run";

    // One value per entry, however often it is asked for.
    const auto entry = seen.get(4);
    seen.get(4).setValue(2);
    EXPECT_EQ(entry.value(), 2);
    EXPECT_TRUE(entry == seen.get(4));

    // Made, a value's key is there at once; an empty set is its count of 0.
    EXPECT_FALSE(storage.hasKey("set"));
    EXPECT_TRUE(storage.hashSet("set", SerializedRW::integer()).value().empty());
    EXPECT_TRUE(storage.hasKey("set"));
    EXPECT_EQ(memory->strings.at("set"), "_AAAAAA==");
    storage.duration("wait", Duration(1500));
    storage.dateTime("utc", DateTime(2000, 1, 1, 0, 0, 0, DateTimeKind::Utc));
    storage.dateTime("plain", DateTime(2000, 1, 1));
    EXPECT_EQ(memory->ints.at("wait"), 1500);
    // Both dates have the same calendar fields, so the difference between the two stored numbers
    // comes from the Utc kind alone.
    EXPECT_EQ(memory->strings.at("utc"), "5242508834427387904");
    EXPECT_EQ(memory->strings.at("plain"), "630822816000000000");
    EXPECT_EQ(storage.duration("wait", Duration()).value(), Duration(1500));
    EXPECT_EQ(storage.dateTime("utc", DateTime()).value(), DateTime(2000, 1, 1, 0, 0, 0, DateTimeKind::Utc));
}

// As a blob, a value is always cached and a clear deletes its key, keeping the value; an option is cached while it
// holds one, and a clear stores the empty option under its key.
TEST_F(Prefs, ABlobsClearDeletesAValuesKeyAndStoresAnOptionsNone) {
    const PrefVal<int> volume = storage.integer("volume", 4);
    EXPECT_TRUE(volume.clear().isSuccess());
    EXPECT_FALSE(memory->hasKey("volume"));
    // The key is gone but the value in memory stays, so read() still gives 4, and the next
    // setValue() writes the key again.
    EXPECT_TRUE(volume.cached());
    EXPECT_EQ(volume.read(), some(Try<int>(4)));
    volume.setValue(5);
    EXPECT_EQ(memory->ints.at("volume"), 5);

    // Seen as a blob, the option's None means "nothing cached", and store("abc") makes it hold
    // that text.
    const auto token = PrefValExts::optToCachedBlob(storage.opt("token", None, SerializedRW::str()));
    EXPECT_FALSE(token->cached());
    EXPECT_TRUE(token->store("abc").isSuccess());
    EXPECT_TRUE(token->cached());
    EXPECT_TRUE(token->clear().isSuccess());
    EXPECT_FALSE(token->cached());
    EXPECT_EQ(token->read(), None);
    // The key remains after the clear and holds the same text that an empty option gets in the
    // stored forms above.
    EXPECT_EQ(memory->strings.at("token"), "_bg==");
}

// A name may hold a text, an integer and a float at once; each deletion takes one of them, the text first, then the
// integer, then the float.
TEST_F(Prefs, ADeletionTakesOneKindOfValueAtATimeTextFirst) {
    const auto scoped = std::make_shared<ScopedPrefValueBackend>(memory, "user1");
    scoped->setString("n", "text");
    scoped->setInt("n", 7);
    scoped->setFloat("n", 0.5f);
    const auto kindsLeft = [&] {
        return format("{0}{1}{2}", memory->strings.contains("user1n") ? "s" : "",
                      memory->ints.contains("user1n") ? "i" : "", memory->floats.contains("user1n") ? "f" : "");
    };
    // Four deletions for three kinds: text, integer and float go in turn ("if", "f", ""), and the
    // fourth finds nothing and changes nothing.
    for (const char* left : {"if", "f", "", ""}) {
        scoped->delete_("n");
        EXPECT_EQ(kindsLeft(), left);
        // *left is the terminator just for an empty string, so the name must be reported as
        // present while one kind is left.
        EXPECT_EQ(scoped->hasKey("n"), *left != '\0');
    }
}

// Unsigned integers and flags share the integer slot; scopes nest, and a save reaches the store beneath them all.
TEST_F(Prefs, TheIntegerSlotHoldsUnsignedsAndFlagsBehindNestedScopes) {
    // A backend that stores nothing and counts its saves, to show that one save() passes through
    // both scopes exactly once.
    struct CountedSaves final : IPrefValueBackend {
        bool hasKey(const std::string&) const override { return false; }
        std::string getString(const std::string&, const std::string& fallback) const override { return fallback; }
        void setString(const std::string&, const std::string&) override {}
        std::int32_t getInt(const std::string&, std::int32_t fallback) const override { return fallback; }
        void setInt(const std::string&, std::int32_t) override {}
        float getFloat(const std::string&, float fallback) const override { return fallback; }
        void setFloat(const std::string&, float) override {}
        void save() override { ++saves; }
        void delete_(const std::string&) override {}
        int saves = 0;
    };
    const auto counted = std::make_shared<CountedSaves>();
    ScopedPrefValueBackend(std::make_shared<ScopedPrefValueBackend>(counted, "A"), "B").save();
    EXPECT_EQ(counted->saves, 1);

    // The outer object adds its prefix first and the scope beneath puts its own in front of that:
    // "on" becomes "Bon" and then "ABon".
    ScopedPrefValueBackend nested(std::make_shared<ScopedPrefValueBackend>(memory, "A"), "B");
    nested.setBool("on", true);
    nested.setBool("off", false);
    EXPECT_EQ(memory->ints, (std::map<std::string, std::int32_t>{{"ABoff", 0}, {"ABon", 1}}));
    // A stored number other than 0 reads as true, so 2 and -1 count as set as well as 1.
    const std::pair<std::int32_t, bool> flags[] = {{2, true}, {-1, true}, {1, true}, {0, false}};
    for (const auto& [stored, read] : flags) {
        memory->ints["ABflag"] = stored;
        // The fallback is the opposite of the expected answer, so a lookup that missed the key
        // would fail the check.
        EXPECT_EQ(nested.getBool("flag", !read), read) << stored;
    }
    EXPECT_TRUE(nested.getBool("missing", true));
    EXPECT_FALSE(nested.getBool("missing", false));
    // The largest unsigned fallback must come back whole, although the slot behind it is signed.
    EXPECT_EQ(nested.getUInt("missing", 4294967295u), 4294967295u);
    memory->ints["ABflag"] = -1;
    EXPECT_EQ(nested.getUInt("flag", 0), 4294967295u);
}

TEST_F(Prefs, UnreadableTextIsReplacedByTheDefaultOrRefused) {
    // The default's own mark and a missing key are no failure.
    memory->strings["mark"] = "d";
    EXPECT_EQ(storage.custom("mark", 5, SerializedRW::integer()).value(), 5);
    EXPECT_EQ(storage.custom("missing", 6, SerializedRW::integer()).value(), 6);
    EXPECT_THAT(takeWarnings(), testing::IsEmpty());
    // An empty text under an existing key counts as a failure, unlike a missing key.
    memory->strings["n"] = "";
    EXPECT_THAT([&] { storage.custom("n", 5, SerializedRW::integer(), {OnDeserializeFailure::ThrowException}); },
                testing::ThrowsMessage<SerializationException>(
                    testing::EndsWith(" because of 'serialized data is empty' from '' for PrefVal 'n'.")));
    for (const char* stored : {"", "_***", "_AQ=="}) {
        // Planted again in each round, because the read with default options overwrites the bad
        // text with the stored form of 5.
        memory->strings["n"] = stored;
        EXPECT_THROW(storage.custom("n", 5, SerializedRW::integer(), {OnDeserializeFailure::ThrowException}),
                     SerializationException);
        EXPECT_EQ(storage.custom("n", 5, SerializedRW::integer()).value(), 5);
        EXPECT_EQ(memory->strings["n"], "_BQAAAA==");
    }
    // Drops the warnings gathered so far, so the check below sees just the one about 'when'.
    takeWarnings();
    memory->strings["when"] = "yesterday";
    EXPECT_EQ(storage.dateTime("when", DateTime()).value(), DateTime());
    EXPECT_EQ(memory->strings["when"], "0");
    EXPECT_THAT(takeWarnings(), testing::ElementsAre(AllOf(HasSubstr("Can't deserialize"), HasSubstr("'yesterday'"),
                                                           HasSubstr("'when', returning default."))));
}

TEST_F(Prefs, ASecretsStoredTextStaysOutOfTheMessage) {
    memory->strings["tokens"] = "_c2VjcmV0";
    const auto read = [&] {
        // The final true marks the text as secret: the message shows '#####' where the stored text
        // would stand.
        storage.custom("tokens", "", SerializedRW::str(), {OnDeserializeFailure::ThrowException, nullptr, true});
    };
    EXPECT_THAT(read, testing::ThrowsMessage<SerializationException>(
                          AllOf(HasSubstr("from '#####'"), Not(HasSubstr("c2VjcmV0")))));
}

} // namespace
} // namespace vrk
