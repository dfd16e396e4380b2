#pragma once

#include <array>

#include "game/base.h"
#include "reactive/trackers/disposable_tracker.h"

namespace game {

/// The match's pages of the debug console: "Game tests" (what a match shows, and the runtime inspector), "Detrix" (the
/// simulation's session settings) and "Corvex Lag" (the relay client's lag window); the screenshot tool off the phone;
/// and a debug build's shortcuts, Ctrl+Alt with: 1 the lag window, and while it is shown Q the simulation on or off, W
/// and E both lags 50 ms up or down; 2 the simulation's statistics.
namespace DConsoleGame {

/// Once per process, after the other process-wide pages.
void Initialize(IDisposableTracker& tracker);

/// Players a side of the quick bot matches.
inline constexpr std::array<int, 4> BOT_MATCH_SIZES{1, 2, 3, 4};
/// The bots of a match of `perSide` players a side with the player: team modes give the player's team one bot fewer.
constexpr int botsFor(int perSide) { return 2 * perSide - 1; }
/// The menu's page "Run VS Bots": "1 vs 0" starts a match with no bot, "n vs n" one with 2n - 1 bots. It lives as
/// long as `tracker`.
void registerRunVsBots(IDisposableTracker& tracker, std::function<void(int bots)> startMatch);

/// "Entities {0}, Globals {1}, Both {2}": the byte sizes of the simulation state's two blocks.
std::string frameSize();

} // namespace DConsoleGame
} // namespace game
