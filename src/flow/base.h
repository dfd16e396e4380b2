#pragma once

#include "menus/base.h"

// The road through the game: the first scene, the main scene with its menu controller, and the hand-over to a match
// and back.
namespace flow {
using namespace menus;
} // namespace flow
