/*
 * Wraps lists, linked lists, dictionaries and immutable arrays in types that give out reads only.
 * The lists and dictionaries are held through a shared_ptr to const and read through
 * detail::orEmpty, which supplies an empty collection when the pointer is null. Elements are read
 * from the live collection, so a change by its owner shows at the next read. The specializations
 * for void hold factories that deduce the element types from the pointer passed in.
 * HeapImmutableArray differs: it holds its array by value and gives each enumerator an array
 * object of its own.
 */
#pragma once

#include <memory>
#include <span>

#include "core/collections/immutable_list.h"
#include "core/collections/linked_list.h"
#include "core/collections/list_defaults.h"
#include "core/collections/list_exts.h"
#include "core/collections/sequence.h"
#include "core/exts/dictionary_exts.h"
#include "core/text/sequence_text.h"

// Read-only faces of collections that their owner may go on changing. A view shares its collection and copies
// nothing; a default one is empty.
namespace qel::lib {

class ReadOnlyException : public Exception {
public:
    // The name goes into the text, so "Add" gives "Operation Add is not supported: collection is
    // read only". The writes of IListView throw NotSupportedException instead.
    explicit ReadOnlyException(std::string_view operation)
        : Exception(format("Operation {0} is not supported: collection is read only", operation)) {}
};

namespace detail {

template <class Collection>
const Collection& orEmpty(const std::shared_ptr<const Collection>& backing) {
    // One empty object for each collection type, made at the first call and never destroyed, so a
    // reference to it stays valid even during program exit. In the other case the reference points
    // into the shared collection and does not keep it alive.
    static const Collection* const none = new Collection;
    return backing ? *backing : *none;
}

} // namespace detail

/// A window onto `count` elements of a list. Nothing is checked until an element is read.
template <class A = void>
class IListView {
public:
    IListView() = default;
    IListView(std::shared_ptr<const std::vector<A>> list, int startIndex, int count)
        : list_(std::move(list)), startIndex_(startIndex), count_(count) {}

    // The count given at construction, which stays the same when the owner adds or removes
    // elements. ReadOnlyListView asks its list at each call instead.
    int Count() const { return count_; }
    bool IsReadOnly() const { return true; }

    // Turns an index of the window into one of the list. With a start of 2 and a count of 3, index
    // 1 becomes 3, while -1 and 3 throw. Only the window's bounds are tested here; the list may
    // since have become shorter than the window's end.
    int toListIdx(int idx) const {
        if (idx < 0) throw ArgumentOutOfRangeException(format("{0}({1}) < 0", "idx", idx), "idx");
        if (idx >= count_) {
            throw ArgumentOutOfRangeException(format("{0}({1}) >= {2}({3})", "idx", idx, "Count", count_), "idx");
        }
        return wrappingAdd(startIndex_, idx);
    }

    decltype(auto) operator[](int index) const { return exts::IListExts::a(detail::orEmpty(list_), toListIdx(index)); }

    int IndexOf(const A& item) const { return IListDefaultImpls::indexOf(*this, item); }
    bool Contains(const A& item) const { return IListDefaultImpls::contains(*this, item); }
    void CopyTo(std::span<A> array, int arrayIndex) const { IListDefaultImpls::copyTo(*this, array, arrayIndex); }

    auto GetEnumerator() const { return IListStructEnumerator<IListView, A>(*this); }
    auto begin() const { return detail::IndexIterator(*this); }
    auto end() const { return std::default_sentinel; }

    /// Every write throws `NotSupportedException`, with no message of its own.
    void setItem(int, const A&) { throwNotSupported(); }
    void Add(const A&) { throwNotSupported(); }
    void Insert(int, const A&) { throwNotSupported(); }
    bool Remove(const A&) { throwNotSupported(); }
    void RemoveAt(int) { throwNotSupported(); }
    void Clear() { throwNotSupported(); }

private:
    std::shared_ptr<const std::vector<A>> list_;
    int startIndex_ = 0;
    int count_ = 0;
};

template <>
class IListView<> {
public:
    template <class List>
    static IListView<ElementOf<List>> a(std::shared_ptr<List> list, int startIndex, int count) {
        // The pointer converts to one to a const vector of the deduced element type, so List has
        // to be that vector or derive from it.
        return {std::move(list), startIndex, count};
    }
};

template <class A>
class ReadOnlyListView {
public:
    ReadOnlyListView() = default;
    explicit ReadOnlyListView(std::shared_ptr<const std::vector<A>> backing) : backing_(std::move(backing)) {}

    int Count() const { return countOf(detail::orEmpty(backing_)); }
    decltype(auto) operator[](int index) const { return exts::IListExts::a(detail::orEmpty(backing_), index); }
    auto begin() const { return detail::IndexIterator(*this); }
    auto end() const { return std::default_sentinel; }

private:
    std::shared_ptr<const std::vector<A>> backing_;
};

/// Equal to the views of the same list.
template <class A = void>
class ReadOnlyLinkedList {
public:
    using Node = LinkedListNode<A>;

    ReadOnlyLinkedList() = default;
    explicit ReadOnlyLinkedList(std::shared_ptr<const LinkedList<A>> backingList) : backing_(std::move(backingList)) {}

    int Count() const { return list().Count(); }
    const Node* First() const { return list().First(); }
    const Node* Last() const { return list().Last(); }
    const Node* Find(const A& value) const { return list().Find(value); }
    const Node* FindLast(const A& value) const { return list().FindLast(value); }
    bool Contains(const A& item) const { return list().Contains(item); }
    auto begin() const { return list().begin(); }
    auto end() const { return list().end(); }

    void CopyTo(std::span<A> array, int arrayIndex) const {
        // The range is tested before the first write, since the loop below does not look at the
        // array's size. Three elements at arrayIndex 2 fill places 2, 3 and 4, so the array needs
        // at least five.
        detail::checkCopyRange(Count(), array.size(), arrayIndex, 0, Count());
        for (const A& item : list()) array[arrayIndex++] = item;
    }

    // Compares the pointers, not the elements: two lists with the same content give unequal views.
    // Two default views are equal, but a default view differs from a view of a list that happens
    // to be empty.
    bool operator==(const ReadOnlyLinkedList&) const = default;
    // Hashes the same pointer that equality compares, so equal views get equal hashes.
    std::int32_t GetHashCode() const { return hashOf(backing_); }

private:
    const LinkedList<A>& list() const { return detail::orEmpty(backing_); }

    std::shared_ptr<const LinkedList<A>> backing_;
};

template <>
class ReadOnlyLinkedList<> {
public:
    template <class List>
    static ReadOnlyLinkedList<ElementOf<List>> a(std::shared_ptr<List> backingList) {
        return ReadOnlyLinkedList<ElementOf<List>>(std::move(backingList));
    }
};

template <class K = void, class V = void>
class ReadOnlyDictionary : public detail::MapReads<ReadOnlyDictionary<K, V>, K, V> {
public:
    ReadOnlyDictionary() = default;
    explicit ReadOnlyDictionary(std::shared_ptr<const Dictionary<K, V>> backing) : backing_(std::move(backing)) {}

    static ReadOnlyDictionary empty() { return {}; }

    // Gives the shared dictionary itself, not a copy, so the reference shows later changes and
    // must not outlive the dictionary. The other reads go through here and need no null test of
    // their own.
    const Dictionary<K, V>& unsafeBackingDictionary() const { return detail::orEmpty(backing_); }

    int Count() const { return countOf(unsafeBackingDictionary()); }
    const V* find(const K& key) const { return unsafeBackingDictionary().find(key); }
    bool ContainsKey(const K& key) const { return this->containsKey(key); }
    bool TryGetValue(const K& key, V& value) const { return this->get(key).valueOut(value); }
    const V& operator[](const K& key) const { return Extensions::IDictionaryExts::a(unsafeBackingDictionary(), key); }
    auto begin() const { return unsafeBackingDictionary().begin(); }
    auto end() const { return unsafeBackingDictionary().end(); }

    /// Live views.
    Sequence<K> Keys() const {
        return entries().map([](const auto& entry) { return entry.Key; });
    }
    Sequence<V> Values() const {
        // The lambda returns by value, so each value read is a copy, whereas find gives a pointer
        // into the dictionary.
        return entries().map([](const auto& entry) { return entry.Value; });
    }

    // Only the backing pointer counts, so separate dictionaries with equal content make unequal
    // views.
    bool operator==(const ReadOnlyDictionary& other) const { return backing_ == other.backing_; }

private:
    auto entries() const { return Sequence<KeyValuePair<K, V>>::of(*this); }

    std::shared_ptr<const Dictionary<K, V>> backing_;
};

template <>
class ReadOnlyDictionary<> {
public:
    template <class Map>
    static auto a(std::shared_ptr<Map> backing) {
        return ReadOnlyDictionary<typename Map::KeyType, typename Map::ValueType>(std::move(backing));
    }

    template <class Map>
    static auto asReadOnly(std::shared_ptr<Map> backing) {
        return a(std::move(backing));
    }
};

template <class A>
class HeapImmutableArray {
public:
    class Enumerator {
    public:
        explicit Enumerator(ImmutableArray<A> array) : array_(std::move(array)) {}

        // The index starts at -1, so MoveNext has to come before the first Current. With two
        // elements it returns true at 0 and 1 and false at 2, after which Current must not be
        // read. Further calls go on counting; Reset starts over.
        bool MoveNext() { return ++index_ < countOf(array_); }
        decltype(auto) Current() const { return array_[index_]; }
        void Reset() { index_ = -1; }

    private:
        ImmutableArray<A> array_;
        std::int64_t index_ = -1;
    };

    explicit HeapImmutableArray(ImmutableArray<A> backing) : backing_(std::move(backing)) {}

    Enumerator GetEnumerator() const { return Enumerator(backing_); }
    auto begin() const { return backing_.begin(); }
    auto end() const { return backing_.end(); }

private:
    ImmutableArray<A> backing_;
};

namespace HeapImmutableArrayExts {

template <class A>
std::shared_ptr<HeapImmutableArray<A>> toHeap(ImmutableArray<A> arr) {
    return std::make_shared<HeapImmutableArray<A>>(std::move(arr));
}

} // namespace HeapImmutableArrayExts

} // namespace qel::lib
