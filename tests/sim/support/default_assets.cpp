/*
 * Supplies the assets of a complete small match as YAML text, so that tests need no asset files.
 * Each top-level key names an asset, and settings link other assets by that name: `map` leads to
 * `extras`, then `config`, `bots` and `bot`. `addDefaultAssets` puts all three texts into one
 * catalog, where links may cross from one text to another. Renaming a key means changing its links
 * too, as well as the lookups by name in the tests, such as those in the constructor of
 * `Scenario`.
 */
#include "sim/support/default_assets.h"

namespace detrix {
namespace {

// Each pair of touching layers is listed once, under one of the two: player and mobs stands under
// `player`, and `items` lists nothing because the others name it. Players are not listed as
// touching each other. Standing and moving characters use `upright`, which has no friction and a
// frozen rotation; dead ones use `plain`, which sets neither.
constexpr std::string_view world = R"(
simulation:
  type: SimulationConfig
  Settings:
    gravity: [0, -30]
    defaultPhysicsMaterial: plain
    layers:
      - {number: 0, name: front, touches: [front, player, mobs, items, oneWay]}
      - {number: 9, name: both, touches: [front, both, player, mobs, items, oneWay]}
      - {number: 10, name: oneWay, touches: [player, mobs, items]}
      - {number: 12, name: player, touches: [items, mobs]}
      - {number: 16, name: mobs, touches: [items]}
      - {number: 17, name: items}
plain: {type: PhysicsMaterial, Settings: {}}
upright: {type: PhysicsMaterial, Settings: {friction: 0, freezeRotation: true}}
map: {type: Map, Settings: {scene: test, userAsset: extras}}
extras: {type: MapExtraData, Settings: {kestrumConfigureable: {gameConfig: config}}}
# It always counts as arrived and sees nobody, so it stands about.
bot:
  type: BotData
  Settings: {configuration: {stopMovingWithinWaypointRadius: 1000, stopMovingWithinWaypointHeight: 1000, shootingRange: 0}}
bots: {type: BotDifficultyData, Settings: {botDatas: [bot]}}
config:
  type: GameConfig
  Settings:
    keepGroundedState: 6
    matchOvertimeLimit: 2s
    standingPhysicsMaterial: upright
    movingPhysicsMaterial: upright
    deadPhysicsMaterial: plain
    matchEndedTimescaleCurve: [[0, 0.25], [1, 1]]
    matchEndedTimescaleLength: 1s
    headshotMultiplier: 1
    playerSpawnInvincibilityDuration: 0
    playerSpawnDuration: 2
    maxAimAngle: 90
    fireConfig: {particleBody: {shape: {type: Circle, radius: 0.25}, mass: 1}, particleLife: 60}
    character: {lastDamagedByTimeout: 5s, rangedFriendlyFire: MissTeammatesAndSelf}
    autoHeal: {amount: 0}
    items: {playerItemDisappearTime: 10s, collectionDelayAfterItemSpawn: 10, pickUpTime: 30, pickUpVelocityUnder: 1}
    defaultBotData: bots
)";

// The numbers depend on each other. `hero_shape` runs from y = -0.5 to 1, which is 1.5 high, the
// sum of `height` 1 and `headHeight` 0.5; `hero_dead_shape` ends at 0.5 and so is lower by the
// head. In `fireData` the thresholds rise from 20 over 60 to the full meter of 100. Tests that
// edit one value may have to edit its partners.
constexpr std::string_view character = R"(
hero:
  type: CharacterData
  Settings:
    standing: {height: 1, headHeight: 0.5, gunYOffset: 0.25, gunXOffset: 0, legLength: 0.5, shape: hero_shape}
    deadShape: hero_dead_shape
    speedMultiplier: 1
    characterPhysics: hero_physics
    wallCheckRayStartYs: [0, 0.5]
    health: {_max: 100, _overheal: 50}
    effectsLink: hero_effects
    meleeWeapon: fist
    ability: no_ability
    bodyMaterial: flesh
hero_shape: {type: PolygonCollider, Settings: [[-0.5, -0.5], [0.5, -0.5], [0.5, 1], [-0.5, 1]]}
hero_dead_shape: {type: PolygonCollider, Settings: [[-0.5, -0.5], [0.5, -0.5], [0.5, 0.5], [-0.5, 0.5]]}
hero_physics:
  type: CharacterPhysicsData
  Settings:
    maxForceMultiplier: 1
    width: 0.5
    mass: 1
    walkingForceMultiplier: 20
    lowSpeedThreshold: 2
    maxWalkingForceAtLowSpeed: 100
    maxWalkingForce: 80
    maxStoppingForce: 100
    maxWalkingForceInAirAtLowSpeed: 60
    maxWalkingForceInAir: 40
    doubleJumpThresholdVelocity: -20
    wallSlideYForceMin: 0
    wallSlideYForceMax: 70
    wallSlideYForceMultiplierWhenSlidingTooFast: 3
    wallSlideMaxFallVelocity: 3
    lockPositionSqrMagnitude: 0.0001
    fastSpeed: 8
    ladderSnappingSpeed: 20
    ladderYSpeed: 10
    ladderYForceMultiplier: 30
    ladderYMaxForce: 900
    bodyForceMultiplier: 1
    wallCheckRayLength: 0.7
    wallCheckMaxAngle: 20
    jump: {velocityY: 12, velocityXClampAt: 8, gravityScaleWhileHolding: 0.5, wallJumpVelocityX: 8,
           minimalJumpDuration: 4, holdJumpDuration: 12}
    allowDoubleJumping: true
    secondJump: {velocityY: 10, velocityXClampAt: 8, gravityScaleWhileHolding: 0.5, wallJumpVelocityX: 8,
                 minimalJumpDuration: 4, holdJumpDuration: 12}
    ledgeGrabBoxcastOffset: [0.1, 0.8]
    ledgeGrabBoxcastExtents: [0.3, 0.3]
    ledgeOneWayBoxcastOffset: [0, 0.8]
    ledgeOneWayBoxcastExtents: [0.3, 0.3]
hero_effects:
  type: EffectsDataAsset
  Settings:
    data:
      shockData: {maxMeter: 100, shortShockInvulnerabilityDuration: 20, invulnerabillityDuration: 2s,
                  resetMeterAfter: 2s, stunnedOnHit: 10, stunnedMeterFilled: 1s}
      coldData: {maxMeter: 100, meterReduceRate: 20, iceCubeDefrostRate: 50, iceCubeHealth: 100, timeToBeginDefrost: 1s,
                 speedMultiplierEmptyMeter: 1, speedMultiplierFullMeter: 0.5, damageAbsorbedByIceCube: 0.5}
      fireData: {smallFireThreshold: 20, bigFireThreshold: 60, maxMeter: 100, touchFireFillRate: 100,
                 meterReduceRate: 20, dpsSmallFire: 5, dpsBigFire: 10, dpsWhileTouching: 5, spawnAngleForm: 45,
                 spawnAngleTo: 135, spawnVelocity: [2, 4], spawnEveryXFrame: 30}
no_ability: {type: CharacterAbilityDoNothing}
flesh: {type: BodyMaterialTypeData}
)";

// The barrel offset of 0.6 lies beyond the edge of `hero_shape` at x = 0.5. With a headshot
// multiplier of 1, four pistol hits of 25 add up to the hero's maximum health of 100, and three
// punches of 40 exceed it. A shot costs no ammunition.
constexpr std::string_view weapons = R"(
plain_damage: {type: DamageTypeData}
point_impact: {type: ImpactDataPoint}
pistol:
  type: RangedWeaponData
  Settings: {_betweenAttacks: 10, automatic: true, ammoPerShot: 0, barrelOffset: [0.6, 0], projectile: pistol_ray,
             projectiles: 1}
pistol_ray:
  type: InstantRayAttackData
  Settings: {range: 30, damage: 25, damageType: plain_damage, impactOnHitSomething: point_impact}
fist:
  type: MeleeWeaponData
  Settings: {_betweenAttacks: 20, castOffset: [0.5, 0], boxcastExtents: [0.5, 0.5], attack: punch}
punch: {type: MeleeAttackData, Settings: {damage: 40, damageType: plain_damage}}
)";

} // namespace

// Returns the catalog it was given, so that `Scenario` can fill it and look up an asset in one
// initializer. It does not install anything, which leaves time for edits and further YAML.
AssetCatalog& addDefaultAssets(AssetCatalog& assets) {
    // In this order a text links only to itself or to one added earlier: `hero` in `character`
    // needs `fist` from `weapons`.
    for (const std::string_view yaml : {world, weapons, character}) assets.addYaml(yaml);
    return assets;
}

} // namespace detrix
