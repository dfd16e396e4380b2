#pragma once

#include "sim/base.h"

// What the match data's operations take by reference, so that its headers need not know the match state.

namespace lockstep {
struct DynamicBody;
struct DynamicShape;
} // namespace lockstep

namespace detrix {

class Frame;
class IServerGameData;
struct AnchorableBody;
struct Character;
struct EntityRef;
struct Health;
struct Item;
struct NullableTeam;
struct PlayerStats;
struct Technologies;

} // namespace detrix
