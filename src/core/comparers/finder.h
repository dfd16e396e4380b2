#pragma once

#include <string>
#include <string_view>

#include "core/comparers/configuration.h"

namespace qel::lib {

/// A class that can stand in for the default `Configuration`.
struct ConfigurationClass {
    template <class C>
    static ConfigurationClass of() {
        ConfigurationClass result{std::is_base_of_v<Configuration, C>, nullptr};
        if constexpr (std::is_base_of_v<Configuration, C> && std::is_constructible_v<C, ComparerRegistry&>) {
            result.construct = [](ComparerRegistry& registry) { return std::make_unique<C>(registry); };
        }
        return result;
    }

    /// Logs why and gives null when the class is of no use.
    std::unique_ptr<Configuration> instantiate(ComparerRegistry& registry) const;

    bool inheritsConfiguration = false;
    ComparerRegistry::ConfigurationFactory construct;
};

/// The program's comparer registry, from which `EqComparer<T>::Default()` and `Comparer<T>::Default()` come.
namespace Finder {

inline constexpr std::string_view customConfigurationClassName = "Tarnel.Compare.CustomConfiguration";

/// The set-up takes the class declared as `customConfigurationClassName`. Call it before the registry's first use.
void declareClass(std::string name, ConfigurationClass type);

ComparerRegistry& registry();

inline ComparerRegistry::Event& OnEvent() { return registry().OnEvent(); }

template <class T, class... Args>
void Register(Args... args) {
    registry().Register<T>(std::move(args)...);
}

template <class T>
void RegisterEnum() {
    registry().RegisterEnum<T>();
}

template <class T>
void RegisterIComparable() {
    registry().RegisterIComparable<T>();
}

template <class T>
void RegisterIEquatable() {
    registry().RegisterIEquatable<T>();
}

template <class T>
void RegisterIComparableIEquatable() {
    registry().RegisterIComparableIEquatable<T>();
}

template <class K, class V>
void RegisterKeyValuePair() {
    registry().RegisterKeyValuePair<K, V>();
}

template <class T>
EqComparerPtr<T> EqComparer() {
    return registry().EqComparer<T>();
}

template <class T>
ComparerPtr<T> Comparer() {
    return registry().Comparer<T>();
}

} // namespace Finder

} // namespace qel::lib
