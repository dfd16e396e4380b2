#pragma once

#include "game/base.h"
#include "reactive/trackers/disposable_tracker.h"

namespace game {

/// The match's pages of the debug console: "Game tests" (what a match shows) and "Detrix" (the simulation's session
/// settings), the screenshot tool off the phone, and a debug build's shortcut for the simulation's statistics.
namespace DConsoleGame {

/// Once per process, after the other process-wide pages.
void Initialize(IDisposableTracker& tracker);

/// "Entities {0}, Globals {1}, Both {2}": the byte sizes of the simulation state's two blocks.
std::string frameSize();

} // namespace DConsoleGame
} // namespace game
