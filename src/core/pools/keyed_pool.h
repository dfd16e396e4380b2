#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "core/collections/dictionary.h"
#include "core/pools/disposable.h"

namespace qel::lib {

/// A pool with one stack of free objects for each key.
template <class K, class T>
class KeyedPool {
public:
    using Create = std::function<T(const K&)>;
    /// Blanks an object and names the key under which it is filed.
    using Reset = std::function<K(T&)>;

    KeyedPool(Create create, Reset reset) : create_(std::move(create)), reset_(std::move(reset)) {}

    T Borrow(const K& key) {
        const std::lock_guard lock(mutex_);
        auto* values = keyToValues_.find(key);
        if (!values || values->empty()) return create_(key);
        T value = std::move(values->back());
        values->pop_back();
        return value;
    }

    void Release(T value) { takeBack(value); }

    Disposable<T> BorrowDisposable(const K& key) {
        return Disposable<T>::Borrow(Borrow(key), [this](T& value) { takeBack(value); });
    }

private:
    void takeBack(T& value) {
        const K key = reset_(value);
        const std::lock_guard lock(mutex_);
        keyToValues_[key].push_back(std::move(value));
    }

    std::recursive_mutex mutex_;
    Dictionary<K, std::vector<T>> keyToValues_;
    Create create_;
    Reset reset_;
};

template <class K, class T>
class KeyedPoolWithDefaultKey : public KeyedPool<K, T> {
    using Base = KeyedPool<K, T>;

public:
    KeyedPoolWithDefaultKey(typename Base::Create create, typename Base::Reset reset, K defaultKey)
        : KeyedPoolWithDefaultKey(std::move(create), std::move(reset), [defaultKey] { return defaultKey; }) {}

    /// `defaultKeyFunc` is asked at every borrow without a key.
    template <class KeyFunc>
    requires std::is_invocable_r_v<K, KeyFunc&> KeyedPoolWithDefaultKey(typename Base::Create create,
                                                                        typename Base::Reset reset,
                                                                        KeyFunc defaultKeyFunc)
        : Base(std::move(create), std::move(reset)), defaultKey_(std::move(defaultKeyFunc)) {}

    using Base::Borrow;
    using Base::BorrowDisposable;

    T Borrow() { return Borrow(defaultKey_()); }
    Disposable<T> BorrowDisposable() { return BorrowDisposable(defaultKey_()); }

private:
    std::function<K()> defaultKey_;
};

} // namespace qel::lib
