/*
 * Fills a comparer registry and reacts to its events. The constructor only subscribes;
 * RegisterComparers does the filling in a separate call. With JIT it registers Color32 alone,
 * without it also the basic types, handles, vectors and enumerations. Missing comparers come from
 * the factory function inside the query, and HandleFinderEvent logs a warning for some of the
 * events.
 */
#include "core/comparers/configuration.h"

#include "core/log_hook.h"
#include "core/math/color.h"
#include "core/math/key_code.h"
#include "core/math/quaternion.h"
#include "core/math/vector.h"
#include "core/text/format.h"
#include "core/values/decimal.h"

namespace qel::lib {
namespace {

std::function<void(ComparerRegistry&)>& engineEnums() {
    // Starts as an empty function and is never destroyed. setEngineEnums replaces the whole step,
    // so a second call drops the first one.
    static auto* const step = new std::function<void(ComparerRegistry&)>;
    return *step;
}

/// For vectors and their kin `==` is approximate.
template <class... Types>
void registerOperators(ComparerRegistry& registry) {
    (registry.Register<Types>(std::equal_to<Types>()), ...);
}

template <class... Types>
void registerOwnComparers(ComparerRegistry& registry) {
    (registry.RegisterIComparableIEquatable<Types>(), ...);
}

template <class Handle>
void registerHandle(ComparerRegistry& registry) {
    registry.Register<Handle>([](const Handle& a, const Handle& b) { return a.value == b.value; });
}

Option<AnyComparer> askFactory(const ComparerQuery& query) {
    // A query for a type with typed support carries no factory function, and a factory may return
    // null; both cases end as an empty Option.
    AnyComparer built = query.fromFactory ? query.fromFactory() : nullptr;
    return built ? Option<AnyComparer>(std::move(built)) : Option<AnyComparer>();
}

} // namespace

Configuration::Configuration(ComparerRegistry& registry) : registry_(registry), onEvent_(registry.OnEvent()) {
    onEvent_.subscribe(handler());
}

// The handler is built anew here and has to match the one subscribed, which it does by pairing
// this same object with the same member function.
Configuration::~Configuration() { onEvent_.unsubscribe(handler()); }

void Configuration::setEngineEnums(std::function<void(ComparerRegistry&)> step) { engineEnums() = std::move(step); }

// Red 1, green 2, blue 3 and alpha 4 give 0x01020304. A red of 128 or more reaches the sign bit,
// so the result is then negative.
int Configuration::Color32ToInt(const Color32& c) { return c.r << 24 | c.g << 16 | c.b << 8 | c.a; }

void Configuration::RegisterComparers() {
    registry_.Register<Color32>(std::equal_to<Color32>(), &Color32ToInt);
    if (UseJit()) return;

    registerOwnComparers<bool, char16_t, std::uint8_t, std::int8_t, std::int16_t, std::uint16_t, std::int32_t,
                         std::uint32_t, std::int64_t, std::uint64_t, float, double, Decimal>(registry_);
    registerHandle<RuntimeTypeHandle>(registry_);
    registerHandle<RuntimeFieldHandle>(registry_);
    registerHandle<RuntimeMethodHandle>(registry_);
    registerOperators<Color, Vector2, Vector3, Vector4, Quaternion>(registry_);
    registerEnums<KeyCode>(registry_);
    // Calling an empty std::function throws, so the step runs only if one was set. It must be set
    // before this call to have an effect on this registry.
    if (engineEnums()) engineEnums()(registry_);
    registerEnums<BasePlatform, ComparerType, EventType>(registry_);
}

void Configuration::HandleFinderEvent(ComparerType comparerType, EventType eventType, TypeId type) {
    const auto warn = [&](const char* text) {
        logLine(LogSeverity::Warn, format(text, EventExtensions::ToStringCached(comparerType), type.fullName()));
    };
    switch (eventType) {
        case EventType::AlreadyRegistered:
            warn("Tried to register a {0} over an existing registration.\nType: {1}");
            break;
        case EventType::FindUnregistered:
            // With JIT, or for a type that is not a value type, an unregistered lookup passes
            // without a warning.
            if (UseJit() || !type.isValueType) break;
            warn(
                "A {0} has been requested for a non-registered value type with JIT disabled, this is a fragile "
                "operation and may result in a JIT exception.\nType:{1}");
            break;
        case EventType::InefficientDefault:
            warn(
                "A {0} has been requested that will perform inefficient comparisons and/or cause boxing "
                "allocations.\nType:{1}");
            break;
        case EventType::InvalidDefault:
            warn(
                "A {0} has been requested for a non-comparable type.  Using the comparer will cause "
                "exceptions.\nType:{1}");
            break;
        default: break;
    }
}

bool Configuration::UseJit() const { return registry_.runtime().hasJit; }

Option<AnyComparer> Configuration::Comparer(const ComparerQuery& query) { return askFactory(query); }

Option<AnyComparer> Configuration::EqComparer(const ComparerQuery& query) { return askFactory(query); }

} // namespace qel::lib
