#include "core/comparers/configuration.h"

#include "core/log_hook.h"
#include "core/text/format.h"
#include "core/values/decimal.h"

namespace qel::lib {
namespace {

EngineComparers& engineComparers() {
    static auto* const comparers = new EngineComparers;
    return *comparers;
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
    AnyComparer built = query.fromFactory ? query.fromFactory() : nullptr;
    return built ? Option<AnyComparer>(std::move(built)) : Option<AnyComparer>();
}

} // namespace

Configuration::Configuration(ComparerRegistry& registry) : registry_(registry), onEvent_(registry.OnEvent()) {
    onEvent_.subscribe(handler());
}

Configuration::~Configuration() { onEvent_.unsubscribe(handler()); }

void Configuration::setEngineComparers(EngineComparers comparers) { engineComparers() = std::move(comparers); }

void Configuration::RegisterComparers() {
    const EngineComparers& engine = engineComparers();
    if (engine.color32) engine.color32(registry_);
    if (UseJit()) return;

    registerOwnComparers<bool, char16_t, std::uint8_t, std::int8_t, std::int16_t, std::uint16_t, std::int32_t,
                         std::uint32_t, std::int64_t, std::uint64_t, float, double, Decimal>(registry_);
    registerHandle<RuntimeTypeHandle>(registry_);
    registerHandle<RuntimeFieldHandle>(registry_);
    registerHandle<RuntimeMethodHandle>(registry_);
    if (engine.geometry) engine.geometry(registry_);
    if (engine.enums) engine.enums(registry_);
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
