#pragma once

#include <vector>

#include "game/base.h"
#include "platform/engine/scene/handle.h"
#include "reactive/trackers/disposable_tracker.h"

namespace game {

class RadiusButton;

/// While the test channel (`vrk::TestChannel`) is open, lists the buttons among its controls until the tracker ends: a
/// `RadiusButton` reads the pointer itself, so no press handler makes it known. Each shows by its node's path, with the
/// box around its visuals and its centre as the press point, while it is active, its visuals show and its centre
/// lies inside its zone and the window.
void listOnTestChannel(DisposableTracker& tracker, std::vector<Handle<RadiusButton>> buttons);

} // namespace game
