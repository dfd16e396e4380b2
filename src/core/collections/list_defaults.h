#pragma once

#include <span>

#include "core/comparers/defaults.h"

namespace qel::lib {

/// Walks a copy of a list value by index, allocating nothing.
template <class C, class A>
class IListStructEnumerator {
public:
    explicit IListStructEnumerator(C list) : list_(std::move(list)) {}

    const C& list() const { return list_; }

    /// At the end it stays on the last element.
    bool MoveNext() {
        if (position_ + 1 >= list_.Count()) return false;
        ++position_;
        return true;
    }

    A Current() const { return list_[position_]; }
    void Reset() { position_ = -1; }
    void Dispose() {}

private:
    C list_;
    int position_ = -1;
};

namespace detail {

void checkInsertIndex(int idx, int count);
/// The index in the target behind the last one written.
int checkCopyRange(int count, std::size_t length, int targetStartIndex, int srcCopyFrom, int srcCopyCount);

/// Lets a range-for walk a list that has `Count` and an indexer.
template <class List>
class IndexIterator {
public:
    explicit IndexIterator(const List& list) : list_(&list) {}

    decltype(auto) operator*() const { return (*list_)[index_]; }
    void operator++() { ++index_; }
    bool operator==(std::default_sentinel_t) const { return index_ >= list_->Count(); }

private:
    const List* list_;
    int index_ = 0;
};

} // namespace detail

/// List operations written once over `Count`, the indexer, `Add` and `RemoveAt`. Searches use `EqComparer::Default`.
namespace IListDefaultImpls {

template <class A, class C>
int indexOf(const C& c, const A& item) {
    for (int i = 0; i < c.Count(); ++i) {
        if (EqComparer<A>::Default()->Equals(c[i], item)) return i;
    }
    return -1;
}

template <class A, class C>
bool contains(const C& c, const A& item) {
    return indexOf(c, item) != -1;
}

template <class A, class C>
void insert(C& c, int idx, A item) {
    const int count = c.Count();
    detail::checkInsertIndex(idx, count);
    if (idx == count) {
        c.Add(std::move(item));
        return;
    }
    c.Add(std::as_const(c)[count - 1]);
    for (int i = count - 1; i > idx; --i) c[i] = std::as_const(c)[i - 1];
    c[idx] = std::move(item);
}

template <class A, class C>
bool remove(C& c, const A& item) {
    const int index = indexOf(c, item);
    if (index != -1) c.RemoveAt(index);
    return index != -1;
}

/// A negative `srcCopyCount` means the rest of the list.
template <class C, class A>
void copyTo(const C& c, std::span<A> array, int targetStartIndex, int srcCopyFrom = 0, int srcCopyCount = -1) {
    const int end = detail::checkCopyRange(c.Count(), array.size(), targetStartIndex, srcCopyFrom, srcCopyCount);
    for (int i = targetStartIndex; i < end; ++i) array[i] = c[srcCopyFrom++];
}

} // namespace IListDefaultImpls

} // namespace qel::lib
