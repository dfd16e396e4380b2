/*
 * Derives a character's current condition, geometry and movement limits from its fields, its data
 * asset and the frame. The results build on one another: the shape gives the extents and the gun
 * position, the gun gives the barrel, and stun or ice overrides the wanted movement. They are
 * computed afresh at each call, and only resetWeaponEffects changes the character.
 */
#include "sim/state/entities/character.h"

#include "sim/data/assets/ability_data.h"
#include "sim/data/assets/character_data.h"
#include "sim/data/assets/game_config.h"
#include "sim/data/assets/weapon_data.h"
#include "sim/data/match/server_game_data.h"
#include "sim/data/match/technologies_cache.h"
#include "sim/state/frame_exts.h"
#include "sim/values/fp_exts.h"

namespace detrix {
namespace {

// Null while the ability is inactive or of another kind; the callers then use the values of the
// physics data.
const CharacterAbilityMoveFaster* activeMoveFaster(const Character& character) {
    if (!character.ability.active) return nullptr;
    return assetCast<CharacterAbilityMoveFaster>(character.data->ability.instance());
}

/// The shape that a living character has: always the standing one.
const CharacterShapeData& currentShapeOf(const CharacterData& data) { return data.standing; }

} // namespace

std::string CharacterTypePlayer::ToString() const { return format("CharacterTypePlayer[{0}]", playerRef.slot()); }

std::string CharacterType::ToString() const {
    return isBot ? format("CharacterType[bot={0}]", id) : format("CharacterType[id={0}, {1}]", id, union_.player());
}

bool Character::shouldReplacePlayerByBot(const Frame& f) const {
    // A bot or a user without a slot has no assigned player, so the result is true for them as
    // well.
    return !type.isAssignedPlayer().exists([&](int32_t player) { return f.playerConnected(player); });
}

const RuntimePlayer* Character::getPlayerData(const Frame& f) const {
    const Option<int32_t> player = type.isAssignedPlayer();
    return player ? f.GetPlayerData(player.get()) : nullptr;
}

const ServerCharacterData& Character::serverData(const Frame& f) const {
    if (isBot()) return f.serverGameData().bot(type.id);
    return f.serverGameData().character(type.id);
}

const ServerCharacterData* Character::tryServerData(const Frame& f) const {
    if (isBot()) return f.serverGameData().tryBot(type.id);
    return f.serverGameData().tryCharacter(type.id);
}

const std::string& Character::name(const Frame& f) const {
    // A bot's name stands in its own match entry, a user's in a separate user entry.
    return isBot() ? serverData(f).name : f.serverGameData().user(type.id).name;
}

const Technologies& Character::techs(const Frame& f, AssetRefRangedWeaponData weapon) const {
    return f.technologiesCache().get(type.id, weapon);
}

bool Character::isEnemyWith(const Character& other) const {
    return EntityIndex() != other.EntityIndex() && TeamExts::isEnemyWith(team, other.team);
}

bool Character::isWinning(const Frame& f) const {
    if (!f.serverGameData().isTeamBased()) return false;
    const Globals& globals = f.Global();
    // The comparison is strict, so in a tie neither team is winning.
    return team == Team::A ? globals.teamAScore > globals.teamBScore : globals.teamBScore > globals.teamAScore;
}

bool Character::isInvisible() const { return ability.active && data->ability->isInvisible(); }

// The end frame is already free: with shockedUntilFrame at 120, the stun covers frame 119 but not
// 120.
bool Character::isStunned(const Frame& f) const { return f.NumberGame() < shockEffectData.shockedUntilFrame; }

bool Character::dyingAnimationActive(const Frame& f) const {
    // A death in frame 100 with a duration of 60 frames keeps this true up to frame 159.
    return spawnState == SpawnState::Dead && f.NumberGame() - diedInFrame < f.gameConfig().playerDeathDuration.frames;
}

Option<int32_t> Character::respawnTimeLeft(const Frame& f) const {
    if (spawnState != SpawnState::Dead) return None;
    // With a death in frame 100 and a respawn duration of 180, frame 250 gives 30 and frame 290
    // gives -10.
    return some(diedInFrame + FrameExts::respawnDuration(f).frames - f.NumberGame());
}

int32_t Character::respawnedInFrame(const Frame& f) const {
    return spawnStartedInFrame + f.gameConfig().playerSpawnDuration.frames;
}

const CharacterShapeData& Character::currentShape() const { return currentShapeOf(*data); }

FP Character::heightExtent() const { return currentShape().height; }

FPVector2 Character::extents() const {
    // The data looked up once: the movement asks for the extents several times a step.
    const CharacterData& own = *data;
    return {own.characterPhysics->width, currentShapeOf(own).height};
}

FPVector2 Character::gunRotationBase() const { return FPVector2Exts::addY(transform2D.position, data->gunYOffset()); }

FPVector2 Character::gun(FP rotation) const {
    // Facing left negates both the offset and the angle, which mirrors the gun about the vertical
    // axis. An offset of 2 aimed at 0.5 becomes (-2, 0) turned by -0.5: the same height as when
    // facing right, on the other side.
    const FPVector2 arm(FPExts::invert(currentShape().gunXOffset, !isFacingRight), 0);
    return gunRotationBase() + rotate(arm, FPExts::invert(rotation, !isFacingRight));
}

FPVector2 Character::barrel(FP rotation) const {
    return gun(rotation) + inventory.ranged.weapon->barrelOffset_(isFacingRight, rotation);
}

// The hit is measured from the character's position, half the height below the top. With a half
// height of 1 and a headHeight of 0.4, hits from 0.6 upwards are head hits.
bool Character::headHitLocal(FP localHitY) const { return localHitY >= heightExtent() - currentShape().headHeight; }

KnockbackState Character::knockbackState() const {
    return JumpStateExts::isGrounded(jumpState) ? KnockbackState::Standing : KnockbackState::InAir;
}

// The end frame itself is still forced, unlike the end frame of a stun.
bool Character::directionIsForced(const Frame& f) const { return f.NumberGame() <= forceDirectionEndsAt; }

MovementType Character::movementType(const Frame& f, const Input& input) const {
    using enum MovementType;
    if (!controlsEnabled(f)) return Still;
    const MovementType wanted = input.movementType();
    if (!directionIsForced(f)) return wanted;
    // A wish for the wrong side is reduced to turning: forced right, Left becomes FaceRight, so
    // the character faces the forced side without walking. Other wishes pass unchanged.
    if (directionForcedRight) return wanted == Left || wanted == FaceLeft ? FaceRight : wanted;
    return wanted == Right || wanted == FaceRight ? FaceLeft : wanted;
}

bool Character::isTargetingOppositeDirection(const Input& input) const {
    return input.targetingDirection() == (isFacingRight ? TargetingDirection::Left : TargetingDirection::Right);
}

FP Character::maxWalkingForceAtLowSpeed(const CharacterPhysicsData& physics) const {
    const CharacterAbilityMoveFaster* faster = activeMoveFaster(*this);
    return faster ? faster->maxWalkingForceAtLowSpeed : physics.maxWalkingForceAtLowSpeed;
}

FP Character::maxStoppingForce(const CharacterPhysicsData& physics) const {
    const CharacterAbilityMoveFaster* faster = activeMoveFaster(*this);
    return faster ? faster->maxStoppingForce : physics.maxStoppingForce;
}

FP Character::abilityMoveSpeedMultiplier(const Technologies& techs) const {
    if (!ability.active) return 1;
    const Option<FP> multiplier = data->ability->moveSpeedMultiplier();
    // Technologies scale only a multiplier that the active ability supplies: 1.5 with a technology
    // factor of 1.2 gives 1.8. Without one the speed stays as it is.
    return multiplier ? multiplier.get() * techs.characterAbilityStrengthMultiplier : FP(1);
}

int32_t Character::maxHp(bool allowOverHealth, const Technologies& techs) const {
    return allowOverHealth ? data->health.maxOver(techs) : data->health.max(techs);
}

// Measured against the normal maximum, so over-health exceeds 1: 120 of 100 gives 1.2. The
// conversion to FP comes before the division to keep the fraction.
FP Character::hpPercentage(const Technologies& techs) const { return FP(health.hp) / maxHp(false, techs); }

Percentage Character::icePercentage() const {
    return Percentage(coldEffectData.meter / data->effects().coldData.maxMeter);
}

void Character::resetWeaponEffects() {
    // Assigning whole records returns the unnamed fields to their defaults, so longShock has to be
    // copied over to survive.
    shockEffectData = {
        .lastHitFrame = neverFrame, .shockedUntilFrame = neverFrame, .longShock = shockEffectData.longShock};
    coldEffectData = {.lastHitFrame = neverFrame};
    resetFireEffect();
}

} // namespace detrix
