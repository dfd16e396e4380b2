/*
 * Gives each type a program-wide default equality and ordering. Default() reads an atomic slot; if
 * that holds null, it describes the type in a ComparerQuery and has DefaultSlot ask the registry
 * and store the answer. setDefault writes to the same slot. The query carries function pointers
 * instead of comparers, so describing a type builds nothing.
 */
#pragma once

#include <atomic>

#include "core/comparers/factory.h"

namespace qel::lib {

/// All that the registry's lookup needs to know about one type and one kind of comparer.
struct ComparerQuery {
    enum class Support { Typed, Untyped, Missing };

    TypeId type;
    Support support;
    AnyComparer (*ownDefault)();
    /// Gives null when the factory builds nothing.
    AnyComparer (*fromFactory)();
};

namespace detail {

template <class C>
AnyComparer ownDefault() {
    return sharedComparer<C>();
}

template <auto build>
AnyComparer builtOrNull() {
    const auto built = build();
    return built.isSome() ? AnyComparer(built.get()) : nullptr;
}

template <class T>
constexpr ComparerQuery describeEquality() {
    constexpr auto own = &ownDefault<EquatableEqComparer<T>>;
    if constexpr (!LacksTypedEquality<T>) {
        return {TypeId::of<T>(), ComparerQuery::Support::Typed, own, nullptr};
    } else {
        return {TypeId::of<T>(), ComparerQuery::Support::Untyped, own, &builtOrNull<&Factory::EqComparer<T>>};
    }
}

template <class T>
constexpr ComparerQuery describeOrdering() {
    using enum ComparerQuery::Support;
    constexpr auto own = &ownDefault<IComparableComparer<T>>;
    if constexpr (HasTypedOrdering<T>) {
        return {TypeId::of<T>(), Typed, own, nullptr};
    } else {
        // An enumeration without typed ordering is Untyped, any other such type Missing. The own
        // default is filled in even for Missing, so its presence does not show that the type can
        // be compared.
        return {TypeId::of<T>(), std::is_enum_v<T> ? Untyped : Missing, own, &builtOrNull<&Factory::Comparer<T>>};
    }
}

/// Holds a default comparer. Whatever was installed stays alive for good, so readers need no reference count.
class DefaultSlot {
public:
    // Pairs with the release store in set: a reader that sees the pointer also sees the finished
    // comparer behind it.
    const ComparerBase* peek() const { return comparer_.load(std::memory_order_acquire); }
    const ComparerBase* set(AnyComparer comparer);
    const ComparerBase* findEquality(const ComparerQuery& query);
    const ComparerBase* findOrdering(const ComparerQuery& query);

private:
    std::atomic<const ComparerBase*> comparer_{nullptr};
};

// Initialized at compile time, so the slot is ready even when the constructor of another static
// calls Default().
template <class Kind>
inline constinit DefaultSlot defaultSlot;

} // namespace detail

template <class T>
EqComparerPtr<T> EqComparer<T>::Default() {
    auto& slot = detail::defaultSlot<EqComparer>;
    const auto* comparer = slot.peek();
    if (!comparer) [[unlikely]] {
        comparer = slot.findEquality(detail::describeEquality<T>());
    }
    // The cast relies on the slot belonging to this one class, so whatever is installed must be an
    // EqComparer<T>. The returned pointer owns nothing, yet it outlasts a later setDefault because
    // replaced comparers are kept.
    return {std::shared_ptr<void>(), static_cast<const EqComparer*>(comparer)};
}

template <class T>
void EqComparer<T>::setDefault(EqComparerPtr<T> value) {
    detail::defaultSlot<EqComparer>.set(std::move(value));
}

template <class T>
ComparerPtr<T> Comparer<T>::Default() {
    auto& slot = detail::defaultSlot<Comparer>;
    const auto* comparer = slot.peek();
    if (!comparer) [[unlikely]] {
        comparer = slot.findOrdering(detail::describeOrdering<T>());
    }
    return {std::shared_ptr<void>(), static_cast<const Comparer*>(comparer)};
}

template <class T>
void Comparer<T>::setDefault(ComparerPtr<T> value) {
    detail::defaultSlot<Comparer>.set(std::move(value));
}

} // namespace qel::lib
