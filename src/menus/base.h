#pragma once

#include "online/base.h"

// The game outside a match: the menu screens, their popups and widgets, over the logged-in session.
namespace menus {
using namespace online;
} // namespace menus
