#pragma once

#include <cstdint>

#include "sim/base.h"

namespace detrix {

class Frame;

struct Entity;
struct Item;
struct Projectile;
struct AnchorableBody;
struct FireParticle;
struct BulletTrigger;
struct MovingPlatform;
struct Character;
struct Turret;
struct Mob;

struct EntityRef;
struct PlayerStats;

enum class Team : uint8_t;
template <class T>
class FlatOption;
using NullableTeam = FlatOption<Team>;

/// In a field that holds a time of the game clock: it has not happened.
inline constexpr int32_t neverFrame = INT32_MIN;

} // namespace detrix
