/*
 * Provides one shared pool for each element type or key and value pair, made at first use. The
 * pools are allocated and not deleted here, so static objects destroyed at exit can still reach
 * them. A released list first hands its nodes to the node pool, whereas a hash container is
 * emptied and returned whole.
 */
#pragma once

#include "core/collections/hash_set.h"
#include "core/collections/linked_list.h"
#include "core/comparers/defaults.h"
#include "core/pools/keyed_pool.h"
#include "core/pools/list_pool.h"

namespace qel::lib {

template <class T>
struct LinkedListNodePool {
    using Node = typename LinkedList<T>::DetachedNode;

    static PoolWithInitializer<Node, T>& Instance() {
        // The second action overwrites the value with `T{}`, which lets go of what it held; the
        // third stores a new one.
        static auto* const pool = new PoolWithInitializer<Node, T>(
            [] { return std::make_unique<LinkedListNode<T>>(); }, [](Node& node) { node->Value = T{}; },
            [](Node& node, const T& value) { node->Value = value; });
        return *pool;
    }
};

/// The nodes of a released list go to the `LinkedListNodePool`.
template <class T>
struct LinkedListPool {
    static Pools::Pool<LinkedList<T>>& Instance() {
        static auto* const pool = new Pools::Pool<LinkedList<T>>([] { return LinkedList<T>(); }, &releaseNodes);
        return *pool;
    }

private:
    // Each round detaches the current first node, so the loop ends when the list is empty.
    static void releaseNodes(LinkedList<T>& list) {
        while (auto* node = list.First()) LinkedListNodePool<T>::Instance().Release(list.detach(node));
    }
};

/// Lends empty hash containers, filed by the comparer that they were made with.
template <class Key, class Container>
struct HashContainerPool {
    using Pool = KeyedPoolWithDefaultKey<EqComparerPtr<Key>, Container>;

    static Pool& Instance() {
        static auto* const pool = new Pool([](const EqComparerPtr<Key>& comparer) { return Container(comparer); },
                                           &reset, &EqComparer<Key>::Default);
        return *pool;
    }

private:
    // Clears the container and returns the comparer it was made with, which is the key to file it
    // under.
    static EqComparerPtr<Key> reset(Container& container) {
        container.clear();
        return container.comparer();
    }
};

template <class T>
using HashSetPool = HashContainerPool<T, HashSet<T>>;

template <class K, class V>
using DictionaryPool = HashContainerPool<K, Dictionary<K, V>>;

} // namespace qel::lib
