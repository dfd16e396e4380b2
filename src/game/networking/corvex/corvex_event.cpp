/*
 * Holds what corvex events share whatever their payload: the id check and the warning about
 * unreadable data.
 */
#include "game/networking/corvex/corvex_event.h"

#include "reactive/log/log.h"

namespace game {

BaseCorvexEvent::BaseCorvexEvent(std::uint8_t eventId, bool reliable) : eventId(eventId), reliable(reliable) {
    // The id is unsigned, so only its upper end needs checking.
    if (eventId > corvex::maxEventCode)
        fail("Corvex allows event ids 0..199, but 100..199 is being used by detrix, so {0} is invalid.", int{eventId});
}

void BaseCorvexEvent::warnUnreadable() const {
    if (vrk::Log::d().isWarn()) vrk::Log::d().warn(format("Deserializing corvex event {0} failed.", int{eventId}));
}

} // namespace game
