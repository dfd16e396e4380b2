/*
 * Names the simulation's types ahead of their definitions, so that headers can hold pointers and
 * references to them without including the full records.
 */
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
struct Health;
struct PlayerStats;

// The fixed underlying type makes `Team` complete here, so it can be passed by value; the
// definition must name the same type.
enum class Team : uint8_t;
template <class T>
class FlatOption;
using NullableTeam = FlatOption<Team>;

class IServerGameData;
class TechnologiesCache;
struct RuntimeConfig;
struct RuntimePlayer;
struct ServerCharacterData;
struct Technologies;

struct AnchorableBodyData;
struct CharacterShapeData;
struct MobWeapon;
struct SpawnPoint;
struct TurretData;

struct BombingRunSettings;
struct CaptureTheFlagSettings;
struct ConquestSettings;
struct DeathmatchSettings;
struct DefenderSettings;
struct HarvestSettings;
struct PayloadSettings;
struct TeamDeathMatchSettings;
struct TutorialSettings;

/// In a field that holds a time of the game clock: it has not happened.
inline constexpr int32_t neverFrame = INT32_MIN;

} // namespace detrix
