/*
 * Defines storage of single values and of named sets of them, with adapters that change the value
 * type. An adapter holds a backing blob or cache and a two-way mapper: reads go through `map`,
 * writes through `comap`, and everything else is passed straight on. Adapters can be stacked, for
 * instance bytes to text to a parsed value, without the backing storage knowing.
 */
#pragma once

#include "core/functional/bi_mapper.h"
#include "core/values/try.h"
#include "toolkit/storage/path_str.h"

namespace vrk {

/// One stored value. Failures are results, not exceptions.
template <class A>
class ICachedBlob {
public:
    virtual ~ICachedBlob() = default;

    virtual bool cached() const = 0;
    /// None when nothing is stored.
    virtual Option<Try<A>> read() const = 0;
    virtual Try<Unit> store(const A& value) const = 0;
    virtual Try<Unit> clear() const = 0;
    virtual std::string ToString() const = 0;
};

// Points to a const blob, which is why `store` and `clear` are const: they change what is stored,
// not the blob object.
template <class A>
using CachedBlobPtr = std::shared_ptr<const ICachedBlob<A>>;

/// Blobs by name.
template <class A>
class ICache {
public:
    virtual ~ICache() = default;

    virtual CachedBlobPtr<A> blobFor(std::string_view name) const = 0;
    virtual Try<std::vector<PathStr>> files() const = 0;
};

template <class A>
using CachePtr = std::shared_ptr<const ICache<A>>;

// Holds no value of its own, so each read asks the backing blob and converts again.
template <class A, class B>
class ICachedBlobMapper final : public ICachedBlob<B> {
public:
    ICachedBlobMapper(CachedBlobPtr<A> backing, BiMapper<A, B> bimap)
        : backing_(std::move(backing)), bimap_(std::move(bimap)) {}

    bool cached() const override { return backing_->cached(); }
    Option<Try<B>> read() const override {
        // Keeps three outcomes apart: nothing stored stays None, a failed read stays a failure,
        // and only a value that was read gets mapped.
        return backing_->read().map([&](const Try<A>& stored) { return stored.map(bimap_.map); });
    }
    Try<Unit> store(const B& value) const override { return backing_->store(bimap_.comap(value)); }
    Try<Unit> clear() const override { return backing_->clear(); }
    std::string ToString() const override {
        return format("ICachedBlobMapper(backing: {0}, bimap: {1})", *backing_, bimap_);
    }

    // Compares the backing blobs by pointer, so two mappers over separate blob objects differ even
    // when both lead to the same data.
    bool operator==(const ICachedBlobMapper& other) const {
        return backing_ == other.backing_ && bimap_ == other.bimap_;
    }
    std::int32_t GetHashCode() const { return combineHash(hashOf(backing_), hashOf(bimap_)); }

private:
    CachedBlobPtr<A> backing_;
    BiMapper<A, B> bimap_;
};

namespace ICachedBlobExts {

// `type_identity_t` keeps `A` from being deduced from the blob. The mapper alone decides it, so a
// pointer to a derived blob converts implicitly.
template <class A, class B>
CachedBlobPtr<B> bimap(std::type_identity_t<CachedBlobPtr<A>> blob, BiMapper<A, B> mapper) {
    return std::make_shared<ICachedBlobMapper<A, B>>(std::move(blob), std::move(mapper));
}

inline CachedBlobPtr<std::string> toStringBlob(CachedBlobPtr<std::vector<std::uint8_t>> blob,
                                               Encoding encoding = BiMapper<>::defaultEncoding) {
    return bimap(std::move(blob), BiMapper<>::byteArrString(encoding));
}

} // namespace ICachedBlobExts

template <class A, class B>
class ICacheMapper final : public ICache<B> {
public:
    ICacheMapper(CachePtr<A> backing, BiMapper<A, B> bimap) : backing_(std::move(backing)), bimap_(std::move(bimap)) {}

    CachedBlobPtr<B> blobFor(std::string_view name) const override {
        return ICachedBlobExts::bimap(backing_->blobFor(name), bimap_);
    }
    // Names are not mapped, only contents, so the list is that of the backing cache.
    Try<std::vector<PathStr>> files() const override { return backing_->files(); }

private:
    CachePtr<A> backing_;
    BiMapper<A, B> bimap_;
};

namespace ICacheExts {

template <class A, class B>
CachePtr<B> bimap(std::type_identity_t<CachePtr<A>> cache, BiMapper<A, B> mapper) {
    return std::make_shared<ICacheMapper<A, B>>(std::move(cache), std::move(mapper));
}

} // namespace ICacheExts
} // namespace vrk
