/*
 * Sets a character up for a new life. initCharacterData stores the character data and builds the
 * body, lets resetCharacterState clear what the last life left, and then writes the spawn values.
 * resetCharacterState can also be called alone, but needs character.data to be set, because it
 * reads the starting armor from it.
 */
#include "sim/systems/flow/game_control.h"

#include "sim/data/assets/character_data.h"
#include "sim/data/assets/game_config.h"
#include "sim/data/assets/weapon_data.h"
#include "sim/data/map/map_objects.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/damage/healing.h"

namespace detrix {
namespace {

void createBody(const Frame& f, Character& character, const CharacterData& data, Layer layer) {
    // Starts from a blank body, so nothing set on the old one carries over.
    character.dynamicBody = {};
    character.dynamicBody.initDynamic(DynamicShape::createPolygon(data.standing.shape), data.characterPhysics->mass,
                                      f.gameConfig().standingPhysicsMaterial);
    character.dynamicBody.layer = layer;
}

// The span begins when the spawn duration is over: at game frame 100, with 30 frames of spawning
// and 60 of invincibility, it runs from 130 to 190. A duration below 1 leaves the zeros that
// resetCharacterState wrote.
void grantSpawnInvincibility(const Frame& f, Character& character) {
    const int32_t duration = f.playerSpawnInvincibilityDuration();
    if (duration < 1) return;
    character.invulnerabilityStartedFrame = f.NumberGame() + f.gameConfig().playerSpawnDuration.frames;
    character.invulnerabilityEndFrame = character.invulnerabilityStartedFrame + duration;
}

} // namespace

void GameControl::initCharacterData(Frame& f, Character& character, const CharacterData& data,
                                    const SpawnPointWithIndex& spawn) {
    const Technologies& techs = character.techs(f);
    const SpawnPoint& point = spawn.spawnPoint;
    character.data = &data;
    createBody(f, character, data, point.playerLayer);
    resetCharacterState(f, character);

    character.spawnStartedInFrame = f.NumberGame();
    character.isFacingRight = point.isFacingRight;
    // The position is raised by the height extent: a point at y 3 with an extent of 1 gives y 4.
    character.transform2D.position = point.position + FPVector2{0, character.heightExtent()};
    character.health.hp = data.health.max(techs);
    character.spawnerIdx = spawn.index;
    // Must follow resetCharacterState, which zeroes both invulnerability frames.
    grantSpawnInvincibility(f, character);
}

void GameControl::resetCharacterState(Frame& f, Character& character) {
    character.dynamicBody.velocity = {};
    character.dynamicBody.angularVelocity = 0;
    character.transform2D.rotation = 0;

    character.inventory = Functions::defaultInventory(character.startingWeapon(f));
    // Reads the weapon from the inventory assigned just above, so the two lines cannot swap.
    character.inventory.ranged.ammoInClip = character.inventory.ranged.weapon->startingClipSize(character.techs(f));

    character.lootBoxOpenStartFrame = neverFrame;
    character.lastLandingAtFrame = neverFrame;
    character.previousFrameOpeningLootBox = neverFrame;
    character.openingLootBox = neverFrame;
    character.diedInFrame = neverFrame;
    character.forceDirectionEndsAt = neverFrame;
    character.jumpState = JumpState::Grounded;
    character.spawnState = SpawnState::Spawning;
    // Goes up once per life, as initCharacterData comes through here too.
    ++character.incarnationNumber.number;

    character.lastDamagedBy = None;
    character.shockEffectData = {};
    character.coldEffectData = {};
    character.fireEffectData = {};
    character.invulnerabilityStartedFrame = 0;
    character.invulnerabilityEndFrame = 0;
    character.health.damageOverTimePool = 0;
    character.health.leftOverDamagePool = 0;
    character.health.armor = character.data->armor._starting;
}

} // namespace detrix
