/*
 * Holds the shared instances of the events without data, and the event functions that are not
 * inline: the check of an inbox claim, the text and equality of an event list, and the comparison
 * of two events.
 */
#include "menus/framework/screen_events.h"

#include <stdexcept>

namespace menus {

namespace ScreenEvents {
const std::shared_ptr<const Back> Back::instance = std::make_shared<const Back>();
const std::shared_ptr<const MessagePopupClicked> MessagePopupClicked::instance =
    std::make_shared<const MessagePopupClicked>();
const std::shared_ptr<const LoadStartingTournamentGameModeTutorial> LoadStartingTournamentGameModeTutorial::instance =
    std::make_shared<const LoadStartingTournamentGameModeTutorial>();

ClaimInboxMessages::ClaimInboxMessages(std::vector<InboxMessage> messages) : messages(std::move(messages)) {
    // Looks at the member, because the parameter of the same name has already been moved from.
    if (this->messages.empty()) throw std::invalid_argument("ClaimInboxMessages needs at least one message");
}

std::string MultiScreenEvent::ToString() const {
    std::string text = "MultiScreenEvent(events: [";
    for (std::size_t i = 0; i < events->size(); ++i) {
        if (i > 0) text += ", ";
        text += (*events)[i] ? screenEventText(*(*events)[i]) : "null";
    }
    return text + "])";
}

bool MultiScreenEvent::equalsEvent(const ScreenEvent& other) const {
    const auto* that = dynamic_cast<const MultiScreenEvent*>(&other);
    // Compares the pointers to the arrays: two events built from equal lists differ, while a copy
    // equals its source.
    return that != nullptr && that->events == events;
}
} // namespace ScreenEvents

bool screenEventsEqual(const ScreenEvent& a, const ScreenEvent& b) {
    // Asking `a` alone is enough, since its rule answers false for a `b` of another kind.
    if (const auto* menuEvent = dynamic_cast<const MenuScreenEvent*>(&a)) return menuEvent->equalsEvent(b);
    return &a == &b;
}

} // namespace menus
