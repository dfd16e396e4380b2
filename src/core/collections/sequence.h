#pragma once

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>

#include "core/collections/range.h"
#include "core/comparers/ordering.h"
#include "core/values/option.h"

namespace qel::lib {

/// One walk over a `Sequence`.
template <class T>
class Cursor {
public:
    /// Gives the next element, or nothing at the end.
    using Step = std::function<Option<T>()>;

    Cursor() = default;
    explicit Cursor(Step step) : step_(std::move(step)) {}

    /// Once it has given false, or the step has thrown, it stays at the end.
    bool MoveNext() {
        if (!step_) return false;
        Step step = std::exchange(step_, nullptr);
        Option<T> next = step();
        if (!next) return false;
        current_ = std::move(next).get();
        step_ = std::move(step);
        return true;
    }

    /// The last element produced; the default value before the first.
    const T& Current() const { return current_; }

    /// Take a new cursor instead.
    [[noreturn]] void Reset() { fail<NotSupportedException>("A cursor cannot be reset."); }

    Option<T> next() { return MoveNext() ? Option<T>(current_) : None; }

    const T& operator*() const { return current_; }
    void operator++() { MoveNext(); }
    bool operator==(std::default_sentinel_t) const { return !step_; }

private:
    Step step_;
    T current_{};
};

/// A lazy sequence that starts from the beginning at every walk. `==` is identity.
template <class T>
class Sequence {
public:
    using value_type = T;

    Sequence() = default;

    /// Every walk calls a fresh copy of `step`, a mutable function that gives the next element or nothing.
    template <class Step>
    static Sequence generate(Step step) {
        return opening([step = std::move(step)] { return Cursor<T>(step); });
    }

    /// Every walk asks `open` for its cursor.
    static Sequence opening(std::function<Cursor<T>()> open) {
        Sequence sequence;
        sequence.open_ = std::make_shared<const std::function<Cursor<T>()>>(std::move(open));
        return sequence;
    }

    /// A live view of a shared collection.
    template <Iterable R>
    static Sequence over(std::shared_ptr<R> range) {
        return opening([range = std::shared_ptr<const R>(std::move(range))] {
            return Cursor<T>([range, it = range->begin(), started = false]() mutable {
                if (std::exchange(started, true)) ++it;
                return it != range->end() ? Option<T>(*it) : None;
            });
        });
    }

    /// Keeps `range`.
    template <Iterable R>
    static Sequence of(R range) {
        if constexpr (std::is_same_v<R, Sequence>) {
            return range;
        } else {
            return over(std::make_shared<const R>(std::move(range)));
        }
    }

    Cursor<T> GetEnumerator() const { return open_ ? (*open_)() : Cursor<T>(); }

    Cursor<T> begin() const {
        Cursor<T> cursor = GetEnumerator();
        cursor.MoveNext();
        return cursor;
    }

    std::default_sentinel_t end() const { return {}; }

    template <class Fn>
    auto map(Fn f) const {
        return through<HeldResult<Fn, T>>([f](Cursor<T>& cursor) { return cursor.next().map(f); });
    }

    template <class Predicate>
    Sequence filter(Predicate keep) const {
        return through<T>([keep](Cursor<T>& cursor) {
            Option<T> next = cursor.next();
            while (next && !keep(next.get())) next = cursor.next();
            return next;
        });
    }

    Sequence take(int count) const {
        return through<T>([count](Cursor<T>& cursor) mutable { return count-- > 0 ? cursor.next() : None; });
    }

    bool operator==(const Sequence& other) const { return open_ == other.open_; }
    std::int32_t GetHashCode() const { return hashOf(open_); }

    /// Every walk calls a fresh copy of `step` with a cursor over this sequence, until it gives nothing.
    template <class U, class Step>
    Sequence<U> through(Step step) const {
        return Sequence<U>::opening([source = *this, step] {
            return Cursor<U>([cursor = source.GetEnumerator(), step = step]() mutable { return step(cursor); });
        });
    }

private:
    std::shared_ptr<const std::function<Cursor<T>()>> open_;
};

/// A sequence sorted, stably, at every walk. Each key is computed once for each element, in source order.
template <class T>
class OrderedSequence : public Sequence<T> {
public:
    template <class KeySelector>
    static OrderedSequence by(Sequence<T> source, KeySelector key, bool descending = false) {
        return OrderedSequence(std::move(source), {level(std::move(key), descending)});
    }

    template <class KeySelector>
    OrderedSequence thenBy(KeySelector key, bool descending = false) const {
        std::vector<Level> levels = levels_;
        levels.push_back(level(std::move(key), descending));
        return OrderedSequence(source_, std::move(levels));
    }

private:
    using CompareAt = std::function<int(std::size_t, std::size_t)>;
    using Level = std::function<CompareAt(const std::vector<T>&)>;

    OrderedSequence(Sequence<T> source, std::vector<Level> levels)
        : Sequence<T>(Sequence<T>::opening(
              [source, levels] { return Sequence<T>::of(sorted(toVector(source), levels)).GetEnumerator(); })),
          source_(std::move(source)),
          levels_(std::move(levels)) {}

    template <class KeySelector>
    static Level level(KeySelector key, bool descending) {
        using Key = HeldResult<KeySelector, const T&>;
        return [key, descending](const std::vector<T>& items) mutable -> CompareAt {
            std::vector<Key> keys;
            for (const T& item : items) keys.push_back(key(item));
            return [keys = std::move(keys), descending](std::size_t a, std::size_t b) {
                return compareValues<Key>(keys[descending ? b : a], keys[descending ? a : b]);
            };
        };
    }

    static std::vector<T> sorted(std::vector<T> items, const std::vector<Level>& levels) {
        std::vector<CompareAt> comparisons;
        for (const Level& level : levels) comparisons.push_back(level(items));
        std::vector<std::size_t> order;
        while (order.size() < items.size()) order.push_back(order.size());
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            for (const CompareAt& compare : comparisons) {
                if (const int result = compare(a, b)) return result < 0;
            }
            return false;
        });
        std::vector<T> result;
        for (const std::size_t index : order) result.push_back(std::move(items[index]));
        return result;
    }

    Sequence<T> source_;
    std::vector<Level> levels_;
};

namespace exts::IEnumerableExts {

template <Iterable R, class KeySelector>
OrderedSequence<ElementOf<R>> OrderBySafe(R source, KeySelector keySelector) {
    using A = ElementOf<R>;
    return OrderedSequence<A>::by(Sequence<A>::of(std::move(source)), std::move(keySelector));
}

} // namespace exts::IEnumerableExts

} // namespace qel::lib
