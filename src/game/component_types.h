#pragma once

namespace game {

/// Registers the match client's component and asset types; it names those of every folder, so it stands above them.
void registerComponentTypes();

} // namespace game
