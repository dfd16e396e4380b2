#pragma once

#include "game/base.h"

// The player outside a match: the game-server client, the logged-in session and the player's progression.
namespace online {
using namespace game;
} // namespace online
