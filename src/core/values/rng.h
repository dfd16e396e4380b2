#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "core/time/date_time.h"

namespace qel::lib {

/// A deterministic generator (xorshift64*) that never changes: every draw also gives the next generator, through
/// `next` (which may be the generator itself) or as the first of a pair. A draw from a default one throws.
class Rng {
public:
    class Seed {
    public:
        Seed() = default;
        /// Refuses 0, a state that the generator would never leave.
        explicit Seed(std::uint64_t seed);

        std::uint64_t seed() const { return seed_; }
        bool isInitialized() const { return seed_ != 0; }

        bool operator==(const Seed&) const = default;
        std::int32_t GetHashCode() const { return hashOf(seed_); }
        std::string ToString() const;

    private:
        std::uint64_t seed_ = 0;
    };

    Rng() = default;
    explicit Rng(Seed seed) : seed_(seed) {}
    explicit Rng(DateTime seed) : seed_(seedFrom(seed)) {}

    static Seed seedFrom(DateTime dt) { return Seed(static_cast<std::uint64_t>(dt.ticks())); }
    static Seed nowSeed() { return seedFrom(DateTime::now()); }
    static Rng now() { return Rng(nowSeed()); }

    Seed seed() const { return seed_; }
    bool isInitialized() const { return seed_.isInitialized(); }

    std::uint64_t nextULong(Rng& next) const;
    std::int32_t nextInt(Rng& next) const { return static_cast<std::int32_t>(nextULong(next)); }
    std::uint32_t nextUInt(Rng& next) const { return static_cast<std::uint32_t>(nextULong(next)); }
    /// Both ends are included.
    std::int32_t nextIntInRange(std::int32_t from, std::int32_t to, Rng& next) const;
    /// From 0 to 1, and very rarely exactly 1.
    float nextFloat(Rng& next) const;

    std::pair<Rng, std::uint64_t> nextULongT() const;
    std::pair<Rng, std::uint32_t> nextUIntT() const;
    std::pair<Rng, std::int32_t> nextIntInRangeT(std::int32_t from, std::int32_t to) const;
    std::pair<Rng, std::uint32_t> nextUIntInRangeT(std::uint32_t from, std::uint32_t to) const;

    bool operator==(const Rng&) const = default;
    std::int32_t GetHashCode() const { return seed_.GetHashCode(); }
    std::string ToString() const;

private:
    Seed seed_;
};

} // namespace qel::lib
