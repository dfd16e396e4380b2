#pragma once

namespace game {

/// Registers the component and asset classes of the game and of the libraries below it. It may be called again.
void registerTypes();

/// Everything that the program does before its first scene loads.
void startUp();

} // namespace game
