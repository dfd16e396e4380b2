#pragma once

#include <algorithm>
#include <memory>

#include "core/collections/immutable_dictionary.h"
#include "core/collections/immutable_list.h"
#include "core/collections/immutable_set.h"

namespace qel::lib {

/// Fills a collection of kind C one element at a time. It stays usable after `build`.
template <class A, class C>
class ICollectionBuilder {
public:
    virtual ~ICollectionBuilder() = default;
    virtual void add(A a) = 0;
    virtual C build() const = 0;
};

/// Makes a builder for `count` elements.
template <class A, class C>
using CollectionBuilderFactory = std::unique_ptr<ICollectionBuilder<A, C>> (*)(int count);

namespace detail {

/// A count may come straight from untrusted bytes, so only this much is reserved on its word.
inline std::size_t safeReservation(int count) { return std::min<std::size_t>(checkCount(count, "count"), 1024); }

template <class A>
class ArrayBuilder final : public ICollectionBuilder<A, std::vector<A>> {
public:
    explicit ArrayBuilder(int count) : length_(count) { builder_.reserve(safeReservation(count)); }

    void add(A a) override {
        checkIndex(builder_.size(), length_);
        builder_.push_back(std::move(a));
    }

    std::vector<A> build() const override {
        std::vector<A> array = builder_;
        array.resize(length_);
        return array;
    }

private:
    std::vector<A> builder_;
    std::size_t length_;
};

/// Gathers in a `Storage`, from which a C is made.
template <class A, class C, class Storage, bool reserves>
class GrowingBuilder final : public ICollectionBuilder<A, C> {
public:
    explicit GrowingBuilder([[maybe_unused]] int count) {
        if constexpr (reserves) builder_.reserve(safeReservation(count));
    }

    void add(A a) override {
        if constexpr (requires { C::addTo(builder_, std::move(a)); }) {
            C::addTo(builder_, std::move(a));
        } else if constexpr (requires { builder_.add(std::move(a)); }) {
            builder_.add(std::move(a));
        } else {
            builder_.push_back(std::move(a));
        }
    }

    C build() const override { return C(builder_); }

private:
    Storage builder_;
};

} // namespace detail

/// The ready-made `CollectionBuilderFactory`s of lists and sets.
template <class A>
struct CollectionBuilderKnownSizeFactory {
    /// Always builds `count` elements, padding with default values; one more `add` throws.
    static std::unique_ptr<ICollectionBuilder<A, std::vector<A>>> array(int count) {
        return std::make_unique<detail::ArrayBuilder<A>>(count);
    }

    static std::unique_ptr<ICollectionBuilder<A, ImmutableArray<A>>> immutableArray(int count) {
        return std::make_unique<detail::GrowingBuilder<A, ImmutableArray<A>, std::vector<A>, true>>(count);
    }

    static std::unique_ptr<ICollectionBuilder<A, ImmutableList<A>>> immutableList(int count) {
        return std::make_unique<detail::GrowingBuilder<A, ImmutableList<A>, std::vector<A>, false>>(count);
    }

    static std::unique_ptr<ICollectionBuilder<A, ImmutableHashSet<A>>> immutableHashSet(int count) {
        return std::make_unique<detail::GrowingBuilder<A, ImmutableHashSet<A>, HashSet<A>, false>>(count);
    }
};

/// The ready-made `CollectionBuilderFactory`s of maps.
template <class Key, class Value>
struct CollectionBuilderKnownSizeFactoryKV {
    using Entry = KeyValuePair<Key, Value>;
    using Map = Dictionary<Key, Value>;

    /// Accepts a repeated key with an equal value.
    static std::unique_ptr<ICollectionBuilder<Entry, ImmutableDictionary<Key, Value>>> immutableDictionary(int count) {
        return std::make_unique<detail::GrowingBuilder<Entry, ImmutableDictionary<Key, Value>, Map, false>>(count);
    }

    /// Refuses any repeated key.
    static std::unique_ptr<ICollectionBuilder<Entry, Map>> dictionary(int count) {
        return std::make_unique<detail::GrowingBuilder<Entry, Map, Map, true>>(count);
    }
};

} // namespace qel::lib
