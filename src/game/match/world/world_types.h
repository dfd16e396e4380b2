#pragma once

namespace game {

/// Registers the classes of the map's mode objects, world objects, tutorials, mobs and turrets.
void registerWorldTypes();

} // namespace game
