#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

#include "core/comparers/defaults.h"
#include "core/comparers/events.h"
#include "core/comparers/platform.h"
#include "core/functional/generic_event.h"

namespace qel::lib {

class Configuration;

/// At most one ordering and one equality comparer for each type; the first registered stays.
/// The program's own registry is behind `Finder`. Any thread may use it.
class ComparerRegistry {
public:
    using Event = GenericEvent<ComparerType, EventType, TypeId>;
    using ConfigurationFactory = std::function<std::unique_ptr<Configuration>(ComparerRegistry&)>;

    /// The set-up runs at first use. It takes the default `Configuration` when `custom` is empty or throws.
    explicit ComparerRegistry(Runtime runtime, ConfigurationFactory custom = {});
    ~ComparerRegistry();

    const Runtime& runtime() const { return runtime_; }

    /// Announces every registration and lookup, possibly while the registry's re-entrant lock is held.
    Event& OnEvent();

    template <class T>
    void Register(ComparerPtr<T> comparer) {
        add(ComparerType::Comparer, TypeId::of<T>(), std::move(comparer));
    }

    template <class T>
    void Register(EqComparerPtr<T> eqComparer) {
        add(ComparerType::EqComparer, TypeId::of<T>(), std::move(eqComparer));
    }

    template <class T>
    void Register(ComparerPtr<T> comparer, EqComparerPtr<T> eqComparer) {
        Register<T>(std::move(comparer));
        Register<T>(std::move(eqComparer));
    }

    /// Takes a comparison (giving int), or an equality (giving bool) with or without a hash, or the one and then
    /// the other.
    template <class T, class Fn, class... Rest>
    requires std::is_invocable_v<Fn&, const T&, const T&>
    void Register(Fn fn, Rest... rest) {
        if constexpr (std::is_same_v<std::invoke_result_t<Fn&, const T&, const T&>, bool>) {
            Register<T>(EqComparerPtr<T>(std::make_shared<FuncEqComparer<T>>(std::move(fn), std::move(rest)...)));
        } else {
            Register<T>(ComparerPtr<T>(std::make_shared<FuncComparer<T>>(std::move(fn))));
            if constexpr (sizeof...(Rest) > 0) Register<T>(std::move(rest)...);
        }
    }

    template <class T>
    void RegisterEnum() {
        if constexpr (std::is_enum_v<T>) {
            RegisterIEquatable<T>();
        } else {
            refuseNonEnum();
        }
    }

    template <HasTypedOrdering T>
    void RegisterIComparable() {
        Register<T>(ComparerPtr<T>(std::make_shared<IComparableComparer<T>>()));
    }

    template <class T>
    void RegisterIEquatable() {
        Register<T>(EqComparerPtr<T>(std::make_shared<EquatableEqComparer<T>>()));
    }

    template <class T>
    void RegisterIComparableIEquatable() {
        RegisterIComparable<T>();
        RegisterIEquatable<T>();
    }

    template <class K, class V>
    void RegisterKeyValuePair() {
        Register<KeyValuePair<K, V>>(std::make_shared<KeyValuePairComparer<K, V>>(),
                                     std::make_shared<KeyValuePairEqComparer<K, V>>());
    }

    /// The registered comparer, else T's own, else the configuration's. Nothing is remembered.
    template <class T>
    EqComparerPtr<T> EqComparer() {
        return as<lib::EqComparer<T>>(find(ComparerType::EqComparer, detail::describeEquality<T>()));
    }

    template <class T>
    ComparerPtr<T> Comparer() {
        return as<lib::Comparer<T>>(find(ComparerType::Comparer, detail::describeOrdering<T>()));
    }

    AnyComparer find(ComparerType kind, const ComparerQuery& query);

private:
    struct Table {
        std::recursive_mutex mutex;
        std::unordered_map<std::type_index, AnyComparer> byType;
    };

    template <class Kind>
    static std::shared_ptr<const Kind> as(AnyComparer comparer) {
        return std::static_pointer_cast<const Kind>(std::move(comparer));
    }

    void ensureSetUp();
    Table& tableOf(ComparerType kind);
    void add(ComparerType kind, TypeId type, AnyComparer comparer);
    AnyComparer findRegistered(ComparerType kind, TypeId type);
    AnyComparer askConfiguration(ComparerType kind, const ComparerQuery& query);
    void refuseNonEnum();

    Runtime runtime_;
    ConfigurationFactory custom_;
    // Not `call_once`: the set-up uses the registry on its own thread.
    std::recursive_mutex setUpMutex_;
    bool setUpStarted_ = false;
    Event onEvent_;
    Table comparers_;
    Table eqComparers_;
    std::unique_ptr<Configuration> config_;
};

} // namespace qel::lib
