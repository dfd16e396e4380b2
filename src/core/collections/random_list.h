#pragma once

#include <vector>

#include "core/collections/list_defaults.h"
#include "core/collections/list_exts.h"

namespace qel::lib {

/// A list that removes in constant time by moving its last element into the hole.
/// Any change makes a running range-for throw; to remove while walking, go by index.
template <class A>
class RandomList {
public:
    class Iterator {
    public:
        explicit Iterator(const RandomList& list) : list_(&list), version_(list.version_) {}

        decltype(auto) operator*() const { return (*list_)[index_]; }
        bool operator==(std::default_sentinel_t) const { return index_ >= list_->Count(); }

        void operator++() {
            if (version_ != list_->version_) detail::failChangedDuringWalk();
            ++index_;
        }

    private:
        const RandomList* list_;
        unsigned version_;
        int index_ = 0;
    };

    int Count() const { return static_cast<int>(backing_.size()); }
    bool IsReadOnly() const { return false; }

    decltype(auto) operator[](int index) const { return exts::IListExts::a(backing_, index); }

    void setItem(int index, A value) {
        static_cast<void>((*this)[index]);
        backing_[index] = std::move(value);
        ++version_;
    }

    void Add(A item) {
        backing_.push_back(std::move(item));
        ++version_;
    }

    /// The element that stood at `index` goes to the end.
    void Insert(int index, A item) {
        if (index != Count()) {
            A displaced = (*this)[index];
            backing_[index] = std::exchange(item, std::move(displaced));
        }
        Add(std::move(item));
    }

    void RemoveAt(int index) {
        if (index < 0) {
            fail<ArgumentOutOfRangeException>("Invalid index {0} for {1} of size {2}!", index, "RandomList", Count());
        }
        if (backing_.empty()) {
            fail<ArgumentOutOfRangeException>("Can't remove index {0} from empty {1}!", index, "RandomList");
        }
        static_cast<void>((*this)[index]);
        if (index != Count() - 1) backing_[index] = std::move(backing_.back());
        backing_.pop_back();
        ++version_;
    }

    bool Remove(const A& item) {
        const int index = IndexOf(item);
        if (index != -1) RemoveAt(index);
        return index != -1;
    }

    /// Tests each element once; the one that fills a hole is tested next.
    template <class Predicate>
    void RemoveWhere(Predicate&& predicate) {
        for (int i = 0; i < Count();) {
            if (predicate((*this)[i])) {
                RemoveAt(i);
            } else {
                ++i;
            }
        }
    }

    void Clear() {
        backing_.clear();
        ++version_;
    }

    int IndexOf(const A& item) const {
        for (int i = 0; i < Count(); ++i) {
            if (equals<A>(backing_[i], item)) return i;
        }
        return -1;
    }

    bool Contains(const A& item) const { return IndexOf(item) != -1; }
    void CopyTo(std::span<A> array, int arrayIndex) const { IListDefaultImpls::copyTo(*this, array, arrayIndex); }

    Iterator begin() const { return Iterator(*this); }
    auto end() const { return std::default_sentinel; }

private:
    std::vector<A> backing_;
    unsigned version_ = 0;
};

} // namespace qel::lib
