/*
 * Stores registered comparers in one table for each kind and answers lookups from there, then from
 * the configuration, then from the type's own default. The set-up runs lazily on first use and may
 * itself register comparers through the same object. Registrations and lookups raise events along
 * the way.
 */
#include "core/comparers/registry.h"

#include <utility>

#include "core/comparers/configuration.h"
#include "core/log_hook.h"

namespace qel::lib {
namespace {

// Serves only the event that `find` raises. An untyped comparer counts as inefficient just for
// value types, so a pointer with the same support is reported as `EfficientDefault`.
EventType classifyDefault(const ComparerQuery& query) {
    using enum ComparerQuery::Support;
    if (query.support == Missing) return EventType::InvalidDefault;
    return query.support == Untyped && query.type.isValueType ? EventType::InefficientDefault
                                                              : EventType::EfficientDefault;
}

} // namespace

ComparerRegistry::ComparerRegistry(Runtime runtime, ConfigurationFactory custom)
    : runtime_(runtime), custom_(std::move(custom)) {}

// Defined here because deleting `config_` needs the complete `Configuration` type, which the
// header only declares.
ComparerRegistry::~ComparerRegistry() = default;

ComparerRegistry::Event& ComparerRegistry::OnEvent() {
    ensureSetUp();
    return onEvent_;
}

void ComparerRegistry::ensureSetUp() {
    const std::lock_guard lock(setUpMutex_);
    // The flag is set before the work starts, so calls that the configuration makes on this thread
    // return here instead of recursing. Other threads wait on the mutex until the set-up has
    // ended.
    if (std::exchange(setUpStarted_, true)) return;
    const auto typeComparer = std::make_shared<FuncEqComparer<TypeId>>(std::equal_to<TypeId>());
    // Written straight into the table, so no `Registered` event is raised, and a later comparer
    // for `TypeId` is refused as a duplicate.
    eqComparers_.byType.emplace(typeid(TypeId), typeComparer);
    try {
        if (custom_) config_ = custom_(*this);
    } catch (...) {
        logLine(LogSeverity::Error, exceptionText(std::current_exception()));
    }
    // An empty factory, a null result and an exception all lead to the default configuration.
    if (!config_) config_ = std::make_unique<Configuration>(*this);
    try {
        // If this throws, the comparers registered so far stay, and the set-up is not run again.
        config_->RegisterComparers();
    } catch (...) {
        logLine(LogSeverity::Error, exceptionText(std::current_exception()));
    }
}

ComparerRegistry::Table& ComparerRegistry::tableOf(ComparerType kind) {
    return kind == ComparerType::Comparer ? comparers_ : eqComparers_;
}

void ComparerRegistry::add(ComparerType kind, TypeId type, AnyComparer comparer) {
    ensureSetUp();
    if (!comparer) {
        const char* refusal = kind == ComparerType::Comparer ? "Tried to register a null comparer for: "
                                                             : "Tried to register a null equality comparer for: ";
        logLine(LogSeverity::Error, refusal + type.fullName());
        return;
    }
    Table& table = tableOf(kind);
    const std::lock_guard lock(table.mutex);
    // `try_emplace` leaves an existing entry alone, so a second comparer for a type is dropped and
    // reported as `AlreadyRegistered`.
    const bool added = table.byType.try_emplace(*type.info, std::move(comparer)).second;
    onEvent_.Raise(kind, added ? EventType::Registered : EventType::AlreadyRegistered, type);
}

void ComparerRegistry::refuseNonEnum() {
    ensureSetUp();
    logLine(LogSeverity::Error, "Tried to register a non-enumeration type as an enumeration.");
}

AnyComparer ComparerRegistry::findRegistered(ComparerType kind, TypeId type) {
    Table& table = tableOf(kind);
    const std::lock_guard lock(table.mutex);
    const auto found = table.byType.find(*type.info);
    if (found == table.byType.end()) return nullptr;
    // Copied before the event, because a handler may register another type on this thread, and a
    // rehash would invalidate `found`.
    AnyComparer comparer = found->second;
    onEvent_.Raise(kind, EventType::FindRegistered, type);
    return comparer;
}

// Null sends `find` on to the type's own default. That is the outcome for typed support, with JIT
// use off, and for an empty offer.
AnyComparer ComparerRegistry::askConfiguration(ComparerType kind, const ComparerQuery& query) {
    // There is no configuration yet while its own constructor runs.
    if (query.support == ComparerQuery::Support::Typed || !config_ || !config_->UseJit()) return nullptr;
    const auto offered = kind == ComparerType::Comparer ? config_->Comparer(query) : config_->EqComparer(query);
    return offered.isSome() ? offered.get() : nullptr;
}

// A registered type raises just `FindRegistered` here. Any other raises `FindUnregistered`,
// followed by `CustomJit` or the class of its default.
AnyComparer ComparerRegistry::find(ComparerType kind, const ComparerQuery& query) {
    ensureSetUp();
    if (auto registered = findRegistered(kind, query.type)) return registered;
    onEvent_.Raise(kind, EventType::FindUnregistered, query.type);
    if (auto offered = askConfiguration(kind, query)) {
        onEvent_.Raise(kind, EventType::CustomJit, query.type);
        return offered;
    }
    onEvent_.Raise(kind, classifyDefault(query), query.type);
    return query.ownDefault();
}

} // namespace qel::lib
