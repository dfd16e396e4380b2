/*
 * Keeps enabled events in sets by identifier and fires a whole set on request, and checks health
 * values against a threshold.
 */
#include "toolkit/code_events/reference_event.h"

#include "core/pools/list_pool.h"
#include "reactive/log/log.h"
#include "toolkit/runtime.h"

namespace vrk {

ReferenceEvent::Set& ReferenceEvent::eventsByID(const std::string& id) {
    return untilReset<Dictionary<std::string, Set>>()[id];
}

void DoReferenceEvent::onEvent() {
    // Looking up an unknown identifier also adds an empty set for it.
    const auto& enabled = ReferenceEvent::eventsByID(ID);
    if (enabled.empty()) {
        if (Log::d().isWarn()) Log::d().warn(format("Could not find any events with ID [{0}]", ID));
        return;
    }
    auto& pool = ListPool<Handle<ReferenceEvent>>::Instance();
    auto events = pool.Borrow();
    events.assign(enabled.begin(), enabled.end());
    for (const auto& event : events) {
        // An earlier event may have destroyed this one, hence the check; one merely disabled
        // meanwhile still fires.
        if (event) CodeEventExts::invoke(event->codeEvents);
    }
    pool.Release(std::move(events));
}

void HealthEvent::tryInvoke(float currentHealth) {
    // Looks at the current value alone. With `LessOrEqual` and 30, calls with 25 and then 20 both
    // fire unless `onlyOnce` is set.
    if ((onlyOnce && wasInvoked) || !isValid(currentHealth)) return;
    CodeEventExts::invoke(codeEvents);
    wasInvoked = true;
}

bool HealthEvent::isValid(float value) const {
    switch (operator_) {
        case Operator::LessOrEqual: return value <= health;
        case Operator::GreaterOrEqual: return value >= health;
    }
    throw ArgumentOutOfRangeException("unknown operator", "_operator", toText(static_cast<int>(operator_)));
}

} // namespace vrk
