#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "core/collections/list_defaults.h"
#include "core/text/sequence_text.h"

namespace qel::lib {

namespace detail {
[[noreturn]] void failSList4Index(int index, int size);
void logFallbackCreated();
} // namespace detail

/// A list that allocates nothing for its first four elements. A copy shares the elements beyond those.
template <class A = void>
class SList4 {
public:
    static constexpr int STATIC_SIZE = 4;

    SList4() = default;
    explicit SList4(A a1) : slots_{std::move(a1)}, size_(1) {}
    SList4(A a1, A a2) : slots_{std::move(a1), std::move(a2)}, size_(2) {}
    SList4(A a1, A a2, A a3) : slots_{std::move(a1), std::move(a2), std::move(a3)}, size_(3) {}
    SList4(A a1, A a2, A a3, A a4) : slots_{std::move(a1), std::move(a2), std::move(a3), std::move(a4)}, size_(4) {}

    SList4(A a1, A a2, A a3, A a4, const std::vector<A>& rest)
        : slots_{std::move(a1), std::move(a2), std::move(a3), std::move(a4)},
          fallback_(std::make_shared<Fallback>(rest.begin(), rest.end())),
          size_(STATIC_SIZE + static_cast<int>(rest.size())) {}

    // No moves: one would leave a size without its fallback list.
    SList4(const SList4&) = default;
    SList4& operator=(const SList4&) = default;

    int size() const { return size_; }

    const A& operator[](int idx) const {
        if (idx < 0 || idx >= size_) detail::failSList4Index(idx, size_);
        return idx < STATIC_SIZE ? slots_[idx] : (*fallback_)[fallbackIndex(idx)];
    }

    A& operator[](int idx) { return const_cast<A&>(std::as_const(*this)[idx]); }

    void add(A value) {
        if (size_ < STATIC_SIZE) {
            slots_[size_] = std::move(value);
        } else {
            fallback().push_back(std::move(value));
        }
        ++size_;
    }

    /// Keeps the order of the rest.
    A removeAt(int idx) {
        A removed = std::move((*this)[idx]);
        if (idx >= STATIC_SIZE) {
            fallback_->erase(fallback_->begin() + fallbackIndex(idx));
        } else {
            for (int i = idx; i + 1 < STATIC_SIZE; ++i) slots_[i] = std::move(slots_[i + 1]);
            slots_[STATIC_SIZE - 1] = takeFirstFallback();
        }
        --size_;
        return removed;
    }

    void clear() {
        for (A& slot : slots_) slot = A{};
        if (fallback_) fallback_->clear();
        size_ = 0;
    }

    int Count() const { return size_; }
    bool IsReadOnly() const { return false; }
    void Add(A item) { add(std::move(item)); }
    void Clear() { clear(); }
    void RemoveAt(int index) { static_cast<void>(removeAt(index)); }
    void Insert(int index, A item) { IListDefaultImpls::insert(*this, index, std::move(item)); }
    bool Remove(const A& item) { return IListDefaultImpls::remove(*this, item); }
    int IndexOf(const A& item) const { return IListDefaultImpls::indexOf(*this, item); }
    bool Contains(const A& item) const { return IListDefaultImpls::contains(*this, item); }
    void CopyTo(std::span<A> array, int arrayIndex) const { IListDefaultImpls::copyTo(*this, array, arrayIndex); }

    auto GetEnumerator() const { return IListStructEnumerator<SList4, A>(*this); }
    auto begin() const { return detail::IndexIterator(*this); }
    auto end() const { return std::default_sentinel; }

    /// Shows all four slots, used or not.
    std::string ToString() const {
        const std::string rest = fallback_ ? exts::IEnumerableExts::asDebugString(*fallback_, false) : "-";
        return format("{0}({1}, {2}, {3}, {4}, {5})", "SList4", slots_[0], slots_[1], slots_[2], slots_[3], rest);
    }

private:
    // The list mostly serves as a queue, and `std::vector<bool>` has no element references.
    using Fallback = std::deque<A>;

    // A copy may have shortened the shared list.
    std::size_t fallbackIndex(int idx) const { return checkIndex(idx - STATIC_SIZE, fallback_->size()); }

    Fallback& fallback() {
        if (!fallback_) {
            detail::logFallbackCreated();
            fallback_ = std::make_shared<Fallback>();
        }
        return *fallback_;
    }

    A takeFirstFallback() {
        if (!fallback_ || fallback_->empty()) return A{};
        A first = std::move(fallback_->front());
        fallback_->pop_front();
        return first;
    }

    A slots_[STATIC_SIZE]{};
    std::shared_ptr<Fallback> fallback_;
    int size_ = 0;
};

template <>
class SList4<> {
public:
    template <class A, class... More>
    static SList4<Held<A>> create(A&& a1, More&&... more) {
        return SList4<Held<A>>(std::forward<A>(a1), std::forward<More>(more)...);
    }
};

} // namespace qel::lib
