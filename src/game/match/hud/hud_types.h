#pragma once

namespace game {

/// Registers the match HUD's components.
void registerHudTypes();

} // namespace game
