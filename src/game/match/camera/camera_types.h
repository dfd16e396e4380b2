#pragma once

namespace game {

/// The camera rig, its zones, the vision cone and the crosshair.
void registerCameraTypes();

} // namespace game
