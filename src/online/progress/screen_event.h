#pragma once

#include "online/base.h"

namespace online {

/// What a screen reports to the menu flow. The menus derive their events from it; so does `SessionAction`, so that a
/// screen may hand an action up as an event.
struct ScreenEvent {
    virtual ~ScreenEvent() = default;
};

} // namespace online
