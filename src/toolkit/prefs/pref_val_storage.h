/*
 * Builds preference objects from a key, a default and a reader/writer, all over one backend
 * pointer that is handed on to each object. In `PrefValStorage` the collection methods wrap an
 * element codec and go through `custom`, which turns the codec into a text form and ends in
 * `create`. `PrefValDictionary` instead keeps one reader/writer and one default, and applies them
 * to each key as it is asked for.
 */
#pragma once

#include "core/binary/collection_rws.h"
#include "toolkit/prefs/pref_val.h"

namespace vrk {

/// Preferences of one type under keys that share a prefix. Each is made when it is first asked for.
template <class K, class V>
class PrefValDictionary {
public:
    using KeyToString = std::function<std::string(const K&)>;

    PrefValDictionary(std::string keyPrefix, KeyToString keyToString, IPrefValueRW<V> rw, PrefBackendPtr backend,
                      V defaultValue)
        : keyPrefix_(std::move(keyPrefix)),
          keyToString_(std::move(keyToString)),
          rw_(std::move(rw)),
          backend_(std::move(backend)),
          defaultValue_(std::move(defaultValue)) {}

    // A key that `get` has already cached counts as present, whether or not the backend holds
    // anything for it. The backend is asked only about the others.
    bool hasKey(const K& key) const { return cache_.find(key) || backend_->hasKey(storedKey(key)); }

    // Fills the cache on the first request, so it cannot be const, and hands out a copy of the
    // cached object.
    PrefVal<V> get(const K& key) {
        if (!cache_.find(key))
            cache_.add(key, std::make_shared<PrefVal<V>>(storedKey(key), rw_, defaultValue_, backend_));
        return *cache_.at(key);
    }

private:
    // Prefix `level` and key text `3` give `level:3`. `keyToString_` must give different texts for
    // different keys, or two cached objects would use one stored entry.
    std::string storedKey(const K& key) const { return format("{0}:{1}", keyPrefix_, keyToString_(key)); }

    // Looked up by the key itself, not by its text. Entries stay for the life of the dictionary.
    Dictionary<K, std::shared_ptr<PrefVal<V>>> cache_;
    std::string keyPrefix_;
    KeyToString keyToString_;
    IPrefValueRW<V> rw_;
    PrefBackendPtr backend_;
    V defaultValue_;
};

/// Makes preferences. Two made for one key know nothing of each other.
struct PrefValStorage {
    using Key = const std::string&;
    using Policy = PrefFailurePolicy;
    // Keeps the default out of type deduction, so `A` comes from the codec alone and the default
    // may be `{}` or anything that converts to `A`.
    template <class A>
    using Default = const std::type_identity_t<A>&;

    // Must be set: `hasKey` goes through it unchecked.
    PrefBackendPtr backend;

    /// Over the device's store.
    static PrefValStorage player() { return {DevicePrefsBackend::instance()}; }

    bool hasKey(Key name) const { return backend->hasKey(name); }

    // The single exit for every factory here except `dictionary`.
    template <class A>
    PrefVal<A> create(Key key, Default<A> defaultVal, const IPrefValueRW<A>& rw) const {
        return {key, rw, defaultVal, backend};
    }

    PrefVal<std::string> str(Key key, const std::string& defaultVal) const;
    PrefVal<Uri> uri(Key key, const Uri& defaultVal) const;
    PrefVal<std::int32_t> integer(Key key, std::int32_t defaultVal) const;
    PrefVal<std::uint32_t> uinteger(Key key, std::uint32_t defaultVal) const;
    PrefVal<float> flt(Key key, float defaultVal) const;
    PrefVal<bool> boolean(Key key, bool defaultVal) const;
    PrefVal<Duration> duration(Key key, Duration defaultVal) const;
    PrefVal<DateTime> dateTime(Key key, const DateTime& defaultVal) const;

    // `deserialize` returns an `Either`; a Left is handled by `policy`. A value serialized as `7`
    // is stored as `_7` and reaches `deserialize` as `7`, so even a value whose text is `d` cannot
    // be taken for the default mark. The constraints keep a call with a codec and a policy from
    // matching this overload.
    template <class A, std::invocable<const A&> Serialize, std::invocable<std::string> Deserialize>
    PrefVal<A> custom(Key key, const A& defaultVal, Serialize serialize, Deserialize deserialize,
                      Policy policy = {}) const {
        return create(key, defaultVal, PrefValRW::custom<A>(serialize, deserialize, policy));
    }
    // Stores the codec's bytes as base64 text, behind the same mark as the overload above.
    template <class A>
    PrefVal<A> custom(Key key, Default<A> defaultVal, const ISerializedRW<A>& rw, Policy policy = {}) const {
        return create(key, defaultVal, PrefValRW::custom(rw, policy));
    }
    // `rw` is the codec of the bare value. A None that was written has a stored text of its own,
    // so it is read back as None and not as `defaultVal`.
    template <class A>
    PrefVal<Option<A>> opt(Key key, Default<Option<A>> defaultVal, const ISerializedRW<A>& rw,
                           Policy policy = {}) const {
        return create(key, defaultVal, PrefValRW::opt(rw, policy));
    }

    // `C` is deduced from `defaultVal` and `A` from `rw`; the factory only has to convert to the
    // resulting type. If the text cannot be read, the whole `defaultVal` is returned or the policy
    // throws; no partial collection comes back.
    template <class A, class C>
    PrefVal<C> collection(Key key, const ISerializedRW<A>& rw,
                          std::type_identity_t<CollectionBuilderFactory<A, C>> factory, const C& defaultVal,
                          Policy policy = {}) const {
        return custom(key, defaultVal, SerializedRW::collectionRW<A, C>(rw, factory), policy);
    }
    template <class A>
    PrefVal<ImmutableArray<A>> array(Key key, const ISerializedRW<A>& rw, Default<ImmutableArray<A>> defaultVal,
                                     Policy policy = {}) const {
        return collection(key, rw, CollectionBuilderKnownSizeFactory<A>::immutableArray, defaultVal, policy);
    }
    template <class A>
    PrefVal<ImmutableList<A>> list(Key key, const ISerializedRW<A>& rw, Default<ImmutableList<A>> defaultVal = {},
                                   Policy policy = {}) const {
        return collection(key, rw, CollectionBuilderKnownSizeFactory<A>::immutableList, defaultVal, policy);
    }
    template <class A>
    PrefVal<ImmutableHashSet<A>> hashSet(Key key, const ISerializedRW<A>& rw,
                                         Default<ImmutableHashSet<A>> defaultVal = {}, Policy policy = {}) const {
        return collection(key, rw, CollectionBuilderKnownSizeFactory<A>::immutableHashSet, defaultVal, policy);
    }

    // The reader/writer is built once, so `policy` and `defaultValue` hold for all keys of the
    // dictionary.
    template <class K, class V>
    PrefValDictionary<K, V> dictionary(Key keyPrefix,
                                       std::type_identity_t<std::function<std::string(const K&)>> keyToString,
                                       const ISerializedRW<V>& rw, Default<V> defaultValue, Policy policy = {}) const {
        return {keyPrefix, std::move(keyToString), PrefValRW::custom(rw, policy), backend, defaultValue};
    }
};

} // namespace vrk
