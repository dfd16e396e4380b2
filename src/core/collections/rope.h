#pragma once

#include <vector>

#include "core/collections/immutable_list.h"

namespace qel::lib {

inline namespace collection {

/// Arrays joined without copying their elements. A default rope is empty.
template <class A = void>
class Rope {
public:
    using Piece = ImmutableArray<A>;

    Rope() = default;
    explicit Rope(Piece first) : first_(std::move(first)) {}
    explicit Rope(std::vector<A> first) : first_(std::move(first)) {}
    Rope(Piece first, std::vector<Piece> rest) : first_(std::move(first)), rest_(std::move(rest)) {}

    static Rope a(std::vector<A> first) { return Rope(std::move(first)); }
    static Rope a(std::vector<A> first, std::vector<A> second) { return a(std::move(first)) + a(std::move(second)); }

    /// Costs one step for each piece of `other`.
    Rope& operator+=(const Rope& other) {
        // By index, because `other` may be this rope.
        const std::size_t count = other.rest_.size();
        rest_.push_back(other.first_);
        for (std::size_t i = 0; i < count; ++i) rest_.push_back(other.rest_[i]);
        return *this;
    }

    friend Rope operator+(Rope r1, const Rope& r2) { return std::move(r1 += r2); }

    int length() const {
        std::size_t length = first_.size();
        for (const Piece& piece : rest_) length += piece.size();
        return static_cast<int>(length);
    }

    std::vector<A> toArray() const {
        std::vector<A> items;
        items.reserve(length());
        items.insert(items.end(), first_.begin(), first_.end());
        for (const Piece& piece : rest_) items.insert(items.end(), piece.begin(), piece.end());
        return items;
    }

    typename Piece::Builder builder() const { return toArray(); }

private:
    Piece first_;
    std::vector<Piece> rest_;
};

template <>
class Rope<> {
public:
    template <class A, class... Second>
    static Rope<A> a(std::vector<A> first, Second... second) {
        return Rope<A>::a(std::move(first), std::move(second)...);
    }
};

} // namespace collection

} // namespace qel::lib
