#pragma once

#include "core/collections/dictionary.h"
#include "toolkit/android/binding.h"

namespace vrk::android {

struct Iterator : Binding {
    using Binding::Binding;

    bool hasNext() const { return java().call<bool>("hasNext"); }
    JavaObject next() const { return Droid::cjo(java(), "next"); }
};

namespace util {

struct List : Binding {
    using Binding::Binding;

    /// For range-for: it asks Java for each element as the loop reaches it.
    struct Cursor {
        Iterator source;
        Option<JavaObject> current;

        const JavaObject& operator*() const { return current.get(); }
        void operator++() { current = source.hasNext() ? some(source.next()) : None; }
        bool operator==(NoneType) const { return current.isNone(); }
    };

    bool add(const JavaObject& object) const { return java().call<bool>("add", object); }
    void add(std::int32_t index, const JavaObject& object) const { java().call("add", index, object); }
    Iterator iterator() const { return Iterator(Droid::cjo(java(), "iterator")); }

    Cursor begin() const {
        Cursor cursor{iterator()};
        ++cursor;
        return cursor;
    }
    NoneType end() const { return None; }
};

struct ArrayList : List {
    explicit ArrayList(std::int32_t capacity = 0) : List(Droid::jo("java.util.ArrayList", capacity)) {}
    ArrayList(const std::vector<JavaObject>& objects, std::int32_t capacity) : ArrayList(capacity) {
        for (const JavaObject& object : objects) add(object);
    }
};

struct HashMap : Binding {
    using Binding::Binding;

    HashMap() : Binding(Droid::jo("java.util.HashMap")) {}
    explicit HashMap(const std::vector<std::pair<JavaObject, JavaObject>>& entries) : HashMap() {
        for (const auto& [key, value] : entries) (void)put(key, value);
    }

    /// The key's previous value.
    Option<JavaObject> put(const JavaObject& key, const JavaObject& value) const {
        return java().call<Option<JavaObject>>("put", key, value);
    }
};

} // namespace util

/// A Java map filled in one call, which spares the bridge an object for every entry.
struct GCFreeHashMap : Binding {
    util::HashMap map;

    GCFreeHashMap(const JArgs& keys, const JArgs& values)
        : Binding(Droid::jo("com.quillmoor.vrklib.util.GCFreeHashMap", keys, values)),
          map(java().get<JavaObject>("map")) {}

    template <class K, class V, class Mapper = std::identity>
    static GCFreeHashMap a(const Dictionary<K, V>& dictionary, Mapper valueMapper = {}) {
        JArgs keys, values;
        for (const auto& [key, value] : dictionary) {
            keys.emplace_back(key);
            values.emplace_back(valueMapper(value));
        }
        return {keys, values};
    }
};

} // namespace vrk::android
