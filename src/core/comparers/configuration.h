#pragma once

#include <cstdint>
#include <functional>

#include "core/comparers/registry.h"

namespace qel::lib {

struct RuntimeTypeHandle {
    const void* value = nullptr;
};
struct RuntimeFieldHandle {
    const void* value = nullptr;
};
struct RuntimeMethodHandle {
    const void* value = nullptr;
};

struct Color32;

/// The registry's policy: what is registered at the start, what is warned about and who builds missing comparers.
class Configuration {
public:
    explicit Configuration(ComparerRegistry& registry);
    virtual ~Configuration();
    Configuration(const Configuration&) = delete;
    Configuration& operator=(const Configuration&) = delete;

    /// `step` registers the enumerations of the engine layer in every registry set up from now on without `UseJit`.
    static void setEngineEnums(std::function<void(ComparerRegistry&)> step);

    virtual void RegisterComparers();
    virtual void HandleFinderEvent(ComparerType comparerType, EventType eventType, TypeId type);

    /// Whether lookups may ask `Comparer` and `EqComparer`.
    virtual bool UseJit() const;
    bool NoJit() const { return !UseJit(); }

    /// The result must be a comparer of that kind for `query.type`.
    virtual Option<AnyComparer> Comparer(const ComparerQuery& query);
    virtual Option<AnyComparer> EqComparer(const ComparerQuery& query);

    /// The bytes r, g, b and a as one big-endian word.
    static int Color32ToInt(const Color32& c);

    template <class... Enums>
    static void registerEnums(ComparerRegistry& registry) {
        (registry.RegisterEnum<Enums>(), ...);
    }

protected:
    ComparerRegistry& registry() const { return registry_; }

private:
    ComparerRegistry::Event::Handler handler() { return {this, &Configuration::HandleFinderEvent}; }

    ComparerRegistry& registry_;
    ComparerRegistry::Event& onEvent_;
};

} // namespace qel::lib
