#pragma once

#include "menus/framework/screen_events.h"

namespace menus {

/// One technology of a tree: its floor's slots, its row and the floor.
struct TechnologyWithFloor {
    TechnologySlotsRef slots;
    TechRow row{};
    TechFloor floor;
    QEL_RECORD(TechnologyWithFloor, slots, row, floor)

    const TechnologySlot& slot() const { return slots.get()[row]; }
};

/// The technology and the action that opens its popup again.
struct TechnologyAndReopen {
    TechnologyWithFloor technology;
    EventAction reopen;
    QEL_RECORD(TechnologyAndReopen, technology, reopen)
};

namespace ScreenEvents {

/// Unlock the technology for research tokens, or report the missing tokens.
struct TechnologyAction final : detail::RecordEvent<TechnologyAction> {
    UpgradableGuid upgradable;
    TechnologyWithFloor technology;
    UpgradableType type{};
    UnlockCostResearchTokens unlockCost;
    EventAction openPopupAction;
    TechnologyAction(UpgradableGuid upgradable, TechnologyWithFloor technology, UpgradableType type,
                     UnlockCostResearchTokens unlockCost, EventAction openPopupAction)
        : upgradable(std::move(upgradable)),
          technology(technology),
          type(type),
          unlockCost(unlockCost),
          openPopupAction(std::move(openPopupAction)) {}
    QEL_RECORD(TechnologyAction, upgradable, technology, type, unlockCost, openPopupAction)
};

} // namespace ScreenEvents
} // namespace menus
