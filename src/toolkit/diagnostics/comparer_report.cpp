#include "toolkit/diagnostics/comparer_report.h"

#include "core/comparers/finder.h"
#include "platform/engine/scene/scene.h"

namespace vrk {

void LogUnregisteredOnDestroy::HandleFinderEvent(ComparerType comparerType, EventType eventType, TypeId type) {
    if (eventType != EventType::FindUnregistered || !type.isValueType) return;
    const std::scoped_lock lock(lock_);
    if (comparerType == ComparerType::Comparer) comparers_.add(type);
    if (comparerType == ComparerType::EqComparer) eqComparers_.add(type);
}

void LogUnregisteredOnDestroy::awake() {
    if (!destroyOnLoad) dontDestroyOnLoad(node());
    Finder::OnEvent().subscribe({this, &LogUnregisteredOnDestroy::HandleFinderEvent});
}

void LogUnregisteredOnDestroy::onDestroy() {
    Finder::OnEvent().unsubscribe({this, &LogUnregisteredOnDestroy::HandleFinderEvent});
    if (const std::string text = report(); !text.empty()) Debug::log(text);
}

std::string LogUnregisteredOnDestroy::report() {
    std::string text;
    const auto addSection = [&](ComparerType kind, const HashSet<TypeId>& types) {
        if (types.empty()) return;
        if (!text.empty()) text += '\n';
        text += format("Unregistered {0}s :\n", EventExtensions::ToStringCached(kind));
        for (const TypeId& type : types) text += type.fullName() + '\n';
    };
    const std::scoped_lock lock(lock_);
    addSection(ComparerType::Comparer, comparers_);
    addSection(ComparerType::EqComparer, eqComparers_);
    return text;
}

} // namespace vrk
