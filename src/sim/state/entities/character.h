#pragma once

#include "platform/lockstep/physics/body.h"
#include "platform/lockstep/physics/transform.h"
#include "sim/state/entities/entity.h"
#include "sim/state/records/ability_state.h"
#include "sim/state/records/bot_state.h"
#include "sim/state/records/damage.h"
#include "sim/state/records/effect_state.h"
#include "sim/state/records/input.h"
#include "sim/state/records/weapon_state.h"
#include "sim/values/layers.h"
#include "sim/values/qguid.h"

namespace detrix {

enum class SpawnState : uint8_t { Spawning, Alive, Dead };
QEL_ENUM_NAMES(SpawnState, Spawning, Alive, Dead)

enum class JumpState : uint8_t { Grounded, InAir, InAirJumped };
QEL_ENUM_NAMES(JumpState, Grounded, InAir, InAirJumped)

namespace JumpStateExts {
constexpr bool isGrounded(JumpState state) { return state == JumpState::Grounded; }
} // namespace JumpStateExts

enum class WallSlideState : uint8_t { None, SlidingUp, SlidingDown };
QEL_ENUM_NAMES(WallSlideState, None, SlidingUp, SlidingDown)

enum class WallTouchState : uint8_t { None, Left, Right };
QEL_ENUM_NAMES(WallTouchState, None, Left, Right)

enum class LedgeState : uint8_t { None, Left, Right, Center };
QEL_ENUM_NAMES(LedgeState, None, Left, Right, Center)

enum class LegStateType : uint8_t { None, Dynamic, Static };
QEL_ENUM_NAMES(LegStateType, None, Dynamic, Static)

/// What a character stands on.
struct LegState {
    FPVector2 worldPosition;
    FPVector2 positionOnEntity;
    FP offset;
    FPVector2 surfaceVelocity;
    FP velocityDelta;
    FPVector2 normal;
    EntityRef dynamicEntity;
    LegStateType type{};
    Padding<3> padding;

    DETRIX_HASHED_FIELDS(359, type, worldPosition, dynamicEntity, positionOnEntity, offset, surfaceVelocity,
                         velocityDelta, normal)
};

struct CharacterTypePlayer {
    PlayerRef playerRef;

    DETRIX_HASHED_FIELDS(373, playerRef)

    std::string ToString() const;
};

struct CharacterTypeUnion : Overlay<CharacterTypePlayer, Input> {
    DETRIX_VIEWS(379, player, botInput)

    CharacterTypePlayer player() const { return get<CharacterTypePlayer>(); }
    Input& botInput() { return as<Input>(); }
    const Input& botInput() const { return as<Input>(); }
};

/// The user or the bot that a character belongs to.
struct CharacterType {
    /// The key of its entry in the match description.
    QGuid id;
    CharacterTypeUnion union_;
    bool isBot = false;
    Padding<7> padding;

    DETRIX_HASHED_FIELDS(383, isBot, id, union_)

    /// A user has no player slot until `assignPlayer`.
    static CharacterType user(QGuid userId) { return {.id = userId}; }
    static CharacterType bot(QGuid botId) { return {.id = botId, .isBot = true}; }

    bool isPlayer() const { return !isBot; }
    /// The player slot of a user who has joined.
    Option<int32_t> isAssignedPlayer() const {
        const PlayerRef player = union_.player().playerRef;
        return isPlayer() && player.isValid() ? some(player.slot()) : None;
    }
    void assignPlayer(int32_t player) { union_ = CharacterTypePlayer{PlayerRef::fromSlot(player)}; }

    std::string ToString() const;
};

/// Times are of the game clock.
struct CharacterFields {
    CharacterType type;
    /// The pose and velocity before this step's physics.
    FPVector2 preSimulationPosition;
    FPVector2 preSimulationVelocity;
    FP preSimulationRotation;
    /// The aim in radians, relative to the side that the character faces.
    FP weaponRotation;
    FPVector2 ledgeAnchor;
    Inventory inventory;
    LegState legState;
    BotState botState;
    CharacterAbilityState ability;
    /// The waits of the ranged and of the melee weapon.
    WaitStateOption waitState;
    WaitStateOption waitStateMelee;
    LastDamagedByOption lastDamagedBy;
    RNGSession rngValue;
    AssetRefCharacterData data;
    /// Replaces the starting weapon of the match description.
    AssetRefRangedWeaponData starterWeaponOverride;
    int32_t bulletsFired = 0;
    int32_t createdInFrame = 0;
    int32_t spawnStartedInFrame = 0;
    int32_t diedInFrame = 0;
    int32_t forceDirectionEndsAt = 0;
    int32_t jumpStartFrame = 0;
    int32_t previousFrameOpeningLootBox = 0;
    int32_t openingLootBox = 0;
    int32_t lootBoxOpenStartFrame = 0;
    int32_t lastKillFrame = 0;
    int32_t killsComboCounter = 0;
    int32_t killsThisReincarnation = 0;
    int32_t lastShootFrame = 0;
    int32_t lastHealedFrame = 0;
    /// In steps.
    int32_t inAirFrames = 0;
    int32_t lastLandingAtFrame = 0;
    int32_t zipLineId = 0;
    int32_t invulnerabilityStartedFrame = 0;
    int32_t invulnerabilityEndFrame = 0;
    /// Unset in modes without teams.
    NullableTeam team;
    SpawnState spawnState{};
    /// The spawn point used last.
    uint8_t spawnerIdx = 0;
    JumpState jumpState{};
    WallSlideState wallSlideState{};
    WallTouchState wallTouchState{};
    LedgeState ledgeState{};
    bool directionForcedRight = false;
    bool isFacingRight = false;
    bool groundHitDuringThisFrame = false;
    bool projectileWasActivated = false;
    bool standingOnOneWayPlatform = false;
    Padding<3> padding;

    DETRIX_FIELDS(rngValue, bulletsFired, type, data, preSimulationPosition, preSimulationVelocity,
                  preSimulationRotation, weaponRotation, inventory, spawnState, spawnerIdx, createdInFrame,
                  spawnStartedInFrame, diedInFrame, forceDirectionEndsAt, directionForcedRight, jumpState,
                  wallSlideState, wallTouchState, isFacingRight, groundHitDuringThisFrame, jumpStartFrame, legState,
                  previousFrameOpeningLootBox, openingLootBox, lootBoxOpenStartFrame, lastKillFrame, killsComboCounter,
                  killsThisReincarnation, lastShootFrame, lastHealedFrame, team, inAirFrames, lastLandingAtFrame,
                  ledgeState, ledgeAnchor, zipLineId, waitState, waitStateMelee, lastDamagedBy,
                  invulnerabilityStartedFrame, invulnerabilityEndFrame, projectileWasActivated,
                  standingOnOneWayPlatform, botState, ability, starterWeaponOverride)
};

/// The fighter that a player or a bot controls.
struct Character : EntityOfKind<EntityTypes::Character, maxPlayers>, CharacterFields {
    enum class SwitchToDefaultWeaponReason : int32_t {
        BombDropped,
        BombGateReached,
        OutOfAmmo,
        WeaponDiscarded,
        RangedWasPickedUp,
        AbilityStarted,
        LeftGhostMode,
        SwappedDefaultWeapon
    };

    Transform2D transform2D;
    DynamicBody dynamicBody;
    Health health;
    ShockEffectData shockEffectData;
    ColdEffectData coldEffectData;
    FireEffectData fireEffectData;
    AIBlackboardComponent blackboard;
    IncarnationNumber incarnationNumber;
    Padding<2> padding;

    DETRIX_ENTITY(CharacterFields, transform2D, dynamicBody, health, incarnationNumber, shockEffectData, coldEffectData,
                  fireEffectData, blackboard)

    RNGSession& rng() { return rngValue; }

    bool isBot() const { return type.isBot; }
    bool isPlayer() const { return !type.isBot; }
    /// Whether no connected player holds this character.
    bool shouldReplacePlayerByBot(const Frame& f) const;
    bool isAiControlled(const Frame& f) const { return isBot() || shouldReplacePlayerByBot(f); }
    /// The validated join data of its player, or null.
    const RuntimePlayer* getPlayerData(const Frame& f) const;
    /// Its entry in the match description. Throws where there is none; `tryServerData` gives null instead.
    const ServerCharacterData& serverData(const Frame& f) const;
    const ServerCharacterData* tryServerData(const Frame& f) const;
    const std::string& name(const Frame& f) const;
    /// With the weapon in its hands.
    const Technologies& techs(const Frame& f) const { return techs(f, inventory.ranged.weapon); }
    const Technologies& techs(const Frame& f, AssetRefRangedWeaponData weapon) const;
    auto& stats(auto& f) const { return f.Global().playerStats[EntityIndex()]; }

    /// Without a team a character is the enemy of all but itself.
    bool isEnemyWith(const Character& other) const;
    bool isFriendWith(const Character& other) const { return !isEnemyWith(other); }
    bool isWinning(const Frame& f) const;

    bool isAlive() const { return spawnState == SpawnState::Alive; }
    /// Also while spawning.
    bool isDead() const { return !isAlive(); }
    bool isInGhostMode() const { return ability.isInsideCharacter(); }
    bool canInteract() const { return isAlive() && !isInGhostMode(); }
    bool canBeHit() const { return canInteract(); }
    bool isInvincible() const { return canInteract() && health.invulnerable; }
    bool isInvisible() const;
    bool canBeTargeted() const { return canInteract() && !isInvisible(); }
    bool isStunned(const Frame& f) const;
    bool frozenInIceCube() const { return coldEffectData.frozenInIceCube(); }
    bool controlsEnabled(const Frame& f) const { return !isStunned(f) && !frozenInIceCube(); }
    bool canMove(const Frame& f) const { return canInteract() && controlsEnabled(f); }
    bool dyingAnimationActive(const Frame& f) const;
    /// Only while dead; it turns negative once the respawn is due.
    Option<int32_t> respawnTimeLeft(const Frame& f) const;
    /// When the current spawning ends.
    int32_t respawnedInFrame(const Frame& f) const;

    const CharacterShapeData& currentShape() const;
    /// Half the height.
    FP heightExtent() const;
    FPVector2 extents() const;
    FPVector2 gunRotationBase() const;
    /// Where the gun and its barrel are for an aim of `rotation`.
    FPVector2 gun(FP rotation) const;
    FPVector2 barrel(FP rotation) const;
    bool headHitLocal(FP localHitY) const;
    bool headHit(FP hitY) const { return headHitLocal(hitY - transform2D.position.y); }
    Layer layer() const { return Layer{dynamicBody.layer}; }
    FPVector2 velocityAlongSurface() const { return dynamicBody.velocity - legState.surfaceVelocity; }
    KnockbackState knockbackState() const;

    /// Whether it has to face the side of `directionForcedRight`.
    bool directionIsForced(const Frame& f) const;
    /// What is left of the input's movement after stuns and a forced direction.
    MovementType movementType(const Frame& f, const Input& input) const;
    bool isTargetingOppositeDirection(const Input& input) const;
    FP maxWalkingForceAtLowSpeed(const CharacterPhysicsData& physics) const;
    FP maxStoppingForce(const CharacterPhysicsData& physics) const;
    FP abilityMoveSpeedMultiplier(const Technologies& techs) const;

    int32_t maxHp(bool allowOverHealth, const Technologies& techs) const;
    FP hpPercentage(const Technologies& techs) const;
    FP healthPercentage(const Frame& f) const { return hpPercentage(techs(f)); }
    Percentage icePercentage() const;
    /// Ends shock, cold and fire.
    void resetWeaponEffects();
    void resetFireEffect() { fireEffectData = {}; }

    AssetRefRangedWeaponData startingWeapon(const Frame& f) const;
    bool hasDefaultWeapon(const Frame& f) const { return inventory.ranged.weapon == startingWeapon(f); }
    bool canDropWeapon(const Frame& f) const;
    void switchToDefaultWeapon(Frame& f, SwitchToDefaultWeaponReason reason);
    void switchToDefaultWeapon(Frame& f, SwitchToDefaultWeaponReason reason, AssetRefRangedWeaponData weapon);
    /// Starts the wait that follows a switch to `weapon`.
    void afterPrimaryRangedWeaponSwitched(Frame& f, const RangedWeaponData& weapon);
    const MeleeWeaponDataLink& getMeleeWeapon(const Frame& f) const;
    FP weaponReloadSpeedMultiplier(const Technologies& techs) const;

    bool hasBrBomb(const Frame& f) const { return holdsBombingRunBomb(f); }
    bool holdsBombingRunBomb(const Frame& f) const;
    bool holdsBombingRunBomb(const BombingRunSettings& settings) const;
    bool hasCtfFlag(const Frame& f) const;
    /// Whether it carries the flag of `flagTeam`.
    bool holdsYourFlag(const Frame& f, Team flagTeam) const;
    bool isNearPayload(const Frame& f) const;

    bool canUseAbility(const Frame& f) const { return isAlive() && ability.canBeActivated(f); }
    /// These three give the dash ability while it is active, during a dash, and between dashes; else null.
    const CharacterAbilityDash* activatedDashAbility() const;
    const CharacterAbilityDash* isDashing(const Frame& f) const;
    const CharacterAbilityDash* canDash(const Frame& f) const;
    /// When the active phase began, or else the cool-down.
    int32_t abilityStartMarkFrame(const Technologies& techs) const;
    FP iceBlockExplosionRange(const Frame& f, const CharacterAbilityIceBlock& iceBlock,
                              const Technologies& techs) const;
    /// Starts the cool-down.
    void deactivateAbility(Frame& f);
    void deactivateAbility(Frame& f, const CharacterAbility& instance);
    /// Whether `other` is a ghost inside this character.
    bool isCharacterInside(const Frame& f, const Character& other) const;
    bool hasGhostsInside(const Frame& f) const;
    void setNewHostForGhostsInside(Frame& f, EntityRef newHost) const;

    /// Books this character's kill of `who`: statistics, combo and the mode's points.
    void killedCharacter(Frame& f, const Character& who);
};

} // namespace detrix
