/*
 * Provides closed ranges over whole and real numbers, with membership tests, random draws and
 * positions along the range. RangeBounds holds the two ends; WholeRange adds iteration and the
 * named whole ranges add their own queries, while FRange becomes iterable only through by, which
 * attaches a step. Constructors accept the ends in any order, and reversed ones surface through
 * onObjectValidate. Draws change the state of GlobalRandom, not the range.
 */
#pragma once

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "core/data/global_random.h"
#include "core/data/quantities.h"
#include "core/fields/fields.h"

// Closed ranges: both bounds are members. `random` draws from `GlobalRandom`; in asset files a range is `[from, to]`.
namespace qel::lib {

namespace detail {

/// What ranges of every number type share.
template <class N>
class RangeBounds {
public:
    constexpr RangeBounds() = default;
    constexpr RangeBounds(N from, N to) : from_(from), to_(to) {}

    constexpr N from() const { return from_; }
    constexpr N to() const { return to_; }
    // Reversed bounds contain nothing, and neither does a float range with a NaN bound.
    constexpr bool contains(N value) const { return from_ <= value && value <= to_; }

    constexpr bool operator==(const RangeBounds&) const = default;
    int GetHashCode() const { return combineHash(hashOf(from_), hashOf(to_)); }
    std::string ToString() const { return format("({0} to {1})", from_, to_); }

    std::vector<std::string> onObjectValidate() const {
        // Equal bounds pass, as they hold one value. An empty list means there is nothing to
        // report.
        if (from_ > to_) return {format("Expected from ({0}) to be <= to ({1})", from_, to_)};
        return {};
    }
    QEL_FIELDS(from_, to_)

protected:
    N from_{};
    N to_{};
};

/// Counts in 64 bits, so that a range may end at the largest number.
template <class N>
struct WholeRangeIterator {
    using value_type = N;
    using difference_type = std::int64_t;

    std::int64_t current = 0;

    constexpr N operator*() const { return static_cast<N>(current); }
    constexpr WholeRangeIterator& operator++() { return ++current, *this; }
    constexpr WholeRangeIterator operator++(int) { return {current++}; }
    constexpr bool operator==(const WholeRangeIterator&) const = default;
};

template <class N>
class WholeRange : public RangeBounds<N> {
public:
    using RangeBounds<N>::RangeBounds;

    // Reversed bounds still draw a value here, although looping over such a range gives none.
    N random() const { return static_cast<N>(GlobalRandom::between(this->from_, this->to_)); }
    /// The value that fraction of the way along, cut toward `from`; not clamped.
    constexpr N operator[](Percentage p) const {
        // In 10..20, a fraction of 0.25 gives 10 * 0.25 = 2.5, cut to 2, so the result is 12. An
        // unsigned range needs `from` <= `to` here, or the span wraps to a huge number.
        const auto span = static_cast<float>(wrappingSub(this->to_, this->from_));
        return wrappingAdd(this->from_, saturatingCast<N>(span * p.value()));
    }

    constexpr WholeRangeIterator<N> begin() const { return {this->from_}; }
    constexpr WholeRangeIterator<N> end() const {
        // One past `to`, computed in 64 bits: a range ending at 2,147,483,647 stops at
        // 2,147,483,648. Reversed bounds return the start, so the loop body never runs.
        return {this->from_ <= this->to_ ? std::int64_t{this->to_} + 1 : this->from_};
    }
};

} // namespace detail

using RangeEnumerator = detail::WholeRangeIterator<std::int32_t>;
using URangeEnumerator = detail::WholeRangeIterator<std::uint32_t>;

class Range : public detail::WholeRange<std::int32_t> {
public:
    using WholeRange::WholeRange;

    constexpr bool inRange(std::int32_t value) const { return contains(value); }
};

class URange : public detail::WholeRange<std::uint32_t> {
public:
    using WholeRange::WholeRange;

    // Sharing a single end is enough: 1..3 overlaps 3..5 but not 4..5.
    constexpr bool overlaps(URange other) const { return from_ <= other.to_ && to_ >= other.from_; }
    // Both ends wrap on their own, so `to + offset` must stay within 32 bits. Otherwise
    // 4294967290..4294967295 plus 3 ends at 2, below its start, and contains nothing.
    constexpr URange operator+(std::uint32_t offset) const { return {from_ + offset, to_ + offset}; }

    /// Reads `[from, to]`.
    static const ConfigParser<URange>& parser();
};

// Declared early because FRange::by returns this type, which itself derives from FRange; the body
// of by has to wait until both are complete.
class EnumerableFRange;

class FRange : public detail::RangeBounds<float> {
public:
    using RangeBounds::RangeBounds;

    constexpr float diff() const { return to_ - from_; }
    /// Not clamped.
    constexpr float at(float fraction) const { return from_ + diff() * fraction; }
    constexpr float operator[](Percentage p) const { return at(p.value()); }
    float random() const { return GlobalRandom::betweenReals(from_, to_); }
    constexpr EnumerableFRange by(float step) const;
};

/// `from`, `from + step`, and so on up to `to`. The step must be positive.
class EnumerableFRange : public FRange {
public:
    struct Iterator {
        float current, to, step;

        constexpr float operator*() const { return current; }
        // Rounding errors add up over the steps, so `to` itself is reached for sure only when the
        // sums are exact, as with 0 to 1 by 0.25. A step too small to change `current` would never
        // finish.
        constexpr void operator++() { current += step; }
        // Written as a negation so that a NaN ends the loop as well.
        constexpr bool operator==(std::default_sentinel_t) const { return !(current <= to); }
    };

    constexpr EnumerableFRange() = default;
    constexpr EnumerableFRange(float from, float to, float step) : FRange(from, to), step_(step) {}

    constexpr float step() const { return step_; }
    constexpr Iterator begin() const { return {from_, to_, step_}; }
    constexpr std::default_sentinel_t end() const { return {}; }
    constexpr bool operator==(const EnumerableFRange&) const = default;
    std::string ToString() const;
    QEL_DERIVED_FIELDS(FRange, step_)

private:
    float step_ = 0;
};

constexpr EnumerableFRange FRange::by(float step) const { return {from_, to_, step}; }

namespace RangeExts {

constexpr Range to(std::int32_t from, std::int32_t to) { return {from, to}; }
// Leaves out `to` by ending one before it: until(0, 3) holds 0, 1 and 2, and until(0, 0) becomes
// 0..-1, which loops over nothing.
constexpr Range until(std::int32_t from, std::int32_t to) { return {from, wrappingSub(to, 1)}; }
/// `t` is clamped to 0..1.
float lerpVal(FRange range, float t);
float lerpVal(Range range, float t);

} // namespace RangeExts
} // namespace qel::lib
