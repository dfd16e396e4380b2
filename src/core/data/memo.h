#pragma once

#include <functional>
#include <utility>

#include "core/collections/dictionary.h"

// Functions that run at most once for each key. Nothing is stored when one throws.
namespace qel::lib {

template <class In = void, class Out = void>
class Once {
public:
    explicit Once(std::function<Out(const In&)> fn) : fn_(std::move(fn)) {}

    /// When the function asks for its own input, the outer result stays.
    Out run(const In& input) {
        if (const Out* known = cache_.find(input)) return *known;
        Out result = fn_(input);
        cache_.set(input, result);
        return result;
    }

private:
    Dictionary<In, Out> cache_;
    std::function<Out(const In&)> fn_;
};

template <>
class Once<> {
public:
    template <class In, class F>
    static Once<In, HeldResult<F, const In&>> a(F fn) {
        return Once<In, HeldResult<F, const In&>>(std::move(fn));
    }

    template <class In>
    struct Builder {
        auto to(auto fn) const { return a<In>(std::move(fn)); }
    };
    template <class In>
    static Builder<In> from() {
        return {};
    }
};

template <class Key, class Value>
class Memo {
public:
    Memo() = default;
    explicit Memo(std::function<Value(const Key&)> createValue) : createValue_(std::move(createValue)) {}
    static Memo a(std::function<Value(const Key&)> createValue) { return Memo(std::move(createValue)); }

    /// Throws when the function asked for its own key.
    Value operator[](const Key& key) {
        if (const Value* known = memoized_.find(key)) return *known;
        Value value = createValue_(key);
        return memoized_.add(key, std::move(value));
    }

private:
    Dictionary<Key, Value> memoized_;
    std::function<Value(const Key&)> createValue_;
};

} // namespace qel::lib
