#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/functional/lazy.h"
#include "core/functional/shared_function.h"
#include "core/values/null.h"
#include "core/values/option.h"

namespace qel::lib {

template <class A = void>
class Val;
template <class A = void>
class Ref;

/// Reads a value that lives somewhere else, anew each time.
template <class A>
class Val {
public:
    Val() = default;
    explicit Val(SharedFunction<A()> get) : get_(std::move(get)) {}
    /// Over a copy of a handle with `value()`, such as a reactive value.
    template <class Handle>
    requires(!std::is_base_of_v<Val, Handle> && requires(const Handle& handle) { A(handle.value()); })
        Val(Handle handle)
        : get_([handle] { return A(handle.value()); }) {}

    A value() const { return get_(); }

    template <class F>
    Val<HeldResult<F, A>> mapVal(F mapper) const {
        return Val<HeldResult<F, A>>([get = get_, mapper] { return mapper(get()); });
    }

private:
    SharedFunction<A()> get_;
};

/// Reads and writes a value that lives somewhere else. Copies reach the same value.
template <class A>
class Ref : public Val<A> {
public:
    Ref() = default;
    Ref(SharedFunction<A()> get, SharedFunction<void(A)> set) : Ref(std::move(get), std::move(set), lambdaText) {}
    /// Over a copy of a handle with `value()` and `setValue()`, such as a reactive reference.
    template <class Handle>
    requires(!std::is_base_of_v<Ref, Handle> && requires(const Handle& handle, A a) { handle.setValue(a); })
        Ref(Handle handle)
        : Ref([handle] { return A(handle.value()); }, [handle](A a) { handle.setValue(std::move(a)); }) {}

    void setValue(A value) const { set_(std::move(value)); }
    std::string ToString() const { return text_(*this); }

    /// A two-way view. When `contraMap` returns an `Option` of `A`, an empty one leaves this cell as it was.
    template <class Map, class ContraMap, class B = HeldResult<Map, A>>
    Ref<B> map(Map map, ContraMap contraMap) const {
        return Ref<B>([ref = *this, map] { return map(ref.value()); },
                      [ref = *this, contraMap](B b) {
                          if constexpr (std::is_same_v<HeldResult<ContraMap, B>, Option<A>>) {
                              for (const auto& a : contraMap(std::move(b))) ref.setValue(a);
                          } else {
                              ref.setValue(contraMap(std::move(b)));
                          }
                      });
    }

private:
    friend class Ref<>;

    Ref(SharedFunction<A()> get, SharedFunction<void(A)> set, SharedFunction<std::string(const Ref&)> text)
        : Val<A>(std::move(get)), set_(std::move(set)), text_(std::move(text)) {}
    static std::string lambdaText(const Ref& ref) { return format("λRef({0})", ref.value()); }

    SharedFunction<void(A)> set_;
    SharedFunction<std::string(const Ref&)> text_;
};

/// A plain cell.
template <class A>
struct SimpleRef {
    A value{};

    operator const A&() const { return value; }
    std::string ToString() const { return format("{0}({1})", "SimpleRef", value); }
};

template <>
class Val<> {
public:
    template <class Get>
    static Val<HeldResult<Get>> a(Get get) {
        return Val<HeldResult<Get>>(SharedFunction<HeldResult<Get>()>(std::move(get)));
    }
};

template <>
class Ref<> {
public:
    /// A new `SimpleRef`.
    template <class T, class A = Held<T>>
    static Ref<A> a(T&& value) {
        const auto cell = std::make_shared<SimpleRef<A>>(SimpleRef<A>{std::forward<T>(value)});
        return {[cell] { return cell->value; }, [cell](A a) { cell->value = std::move(a); },
                [cell](const Ref<A>&) { return cell->ToString(); }};
    }

    template <class Get, class Set>
    static Ref<HeldResult<Get>> a(Get get, Set set) {
        return {std::move(get), std::move(set)};
    }

    /// Builds the backing cell at the first read, write or text.
    template <class A>
    static Ref<A> lazy(LazyValPtr<Ref<A>> backing) {
        return {[backing] { return backing->strict().value(); },
                [backing](A a) { backing->strict().setValue(std::move(a)); },
                [backing](const Ref<A>&) { return backing->strict().ToString(); }};
    }
    template <std::invocable Create>
    static auto lazy(Create backing) {
        return lazy(Lazy::a(std::move(backing)));
    }
};

/// Holds the handle of an engine object and forgets it when disposed.
template <class A>
class KestrumRef {
public:
    KestrumRef() = default;
    explicit KestrumRef(A reference) : reference_(std::move(reference)) {}
    static KestrumRef a(A reference) { return KestrumRef(std::move(reference)); }

    const A& reference() const { return reference_; }
    operator const A&() const { return reference_; }
    void Dispose() { reference_ = A(); }
    std::string ToString() const {
        return format("{0}({1})", "KestrumRef", isNullValue(reference_) ? std::string() : toText(reference_));
    }

private:
    A reference_{};
};

} // namespace qel::lib
