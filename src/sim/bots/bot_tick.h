#pragma once

#include "sim/bots/path_search.h"
#include "sim/data/assets.h"

namespace detrix {

/// 0 when the whole is 0, as for the armour of a character that can wear none.
constexpr FP shareOf(int32_t part, int32_t whole) { return whole == 0 ? FP(0) : FP(part) / whole; }

/// What one bot works with during one tick. It changes nothing but its input, its state and the two generators.
struct BotTick {
    const Frame& f;
    const Character& you;
    const BotStuff& cfg;
    Input& input;
    BotState& state;
    /// The character's own generator.
    RNGSession& rng;
    /// The frame's main generator.
    RNGSession& frameRng;
    BotSystemCache& cache;
    const ActiveConnections& connections;

    const int32_t now = f.NumberGame();
    const FPVector2 position = you.transform2D.position;
    const BotWaypoints& waypoints = f.mapExtras().waypoints;
    const DebuggingSettings::Bots& debug = f.gameConfig().debugDraw.bots;

    static void press(Button& button) { button = Button::fromHeld(true); }
};

} // namespace detrix
