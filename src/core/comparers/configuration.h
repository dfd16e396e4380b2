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

/// The built-in registrations for the game engine's types, which this layer cannot name. Each may be empty.
struct EngineComparers {
    using Step = std::function<void(ComparerRegistry&)>;

    Step color32;
    /// The float colour, the three vectors and the quaternion.
    Step geometry;
    Step enums;
};

/// The registry's policy: what is registered at the start, what is warned about and who builds missing comparers.
class Configuration {
public:
    explicit Configuration(ComparerRegistry& registry);
    virtual ~Configuration();
    Configuration(const Configuration&) = delete;
    Configuration& operator=(const Configuration&) = delete;

    /// Counts for the registries that are set up from now on.
    static void setEngineComparers(EngineComparers comparers);

    virtual void RegisterComparers();
    virtual void HandleFinderEvent(ComparerType comparerType, EventType eventType, TypeId type);

    /// Whether lookups may ask `Comparer` and `EqComparer`.
    virtual bool UseJit() const;
    bool NoJit() const { return !UseJit(); }

    /// The result must be a comparer of that kind for `query.type`.
    virtual Option<AnyComparer> Comparer(const ComparerQuery& query);
    virtual Option<AnyComparer> EqComparer(const ComparerQuery& query);

    /// The bytes r, g, b and a as one big-endian word.
    template <class Color32>
    static constexpr int Color32ToInt(const Color32& c) {
        return static_cast<int>(std::uint32_t{c.r} << 24 | std::uint32_t{c.g} << 16 | std::uint32_t{c.b} << 8 | c.a);
    }

    template <class Color32>
    static void registerColor32(ComparerRegistry& registry) {
        registry.Register<Color32>(
            [](const Color32& a, const Color32& b) { return Color32ToInt(a) == Color32ToInt(b); },
            &Color32ToInt<Color32>);
    }

    /// Registers each type's `==`, which for the engine's vectors is approximate.
    template <class... Types>
    static void registerOperators(ComparerRegistry& registry) {
        (registry.Register<Types>(std::equal_to<Types>()), ...);
    }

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
