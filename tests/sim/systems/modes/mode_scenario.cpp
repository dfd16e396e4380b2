/*
 * Builds the arena that the mode tests share and supplies the actions and queries they use. The
 * constructor loads assets from text, reads rules and map objects that refer to them by name, and
 * then fills in each mode's settings, which a test may still change before it starts a mode. The
 * helpers drive characters through their controls or apply damage directly, and read results from
 * the frame and the recorded events.
 */
#include "sim/systems/modes/mode_scenario.h"

#include "sim/data/assets.h"
#include "sim/data/loading/asset_codecs.h"
#include "sim/systems/damage/damage.h"

namespace detrix {
namespace {

// Each mob table has a single entry, which makes the spawned type certain. The walker's numbers
// carry the defender tests: 25 hp, 5 damage to the core and coins worth 7.
constexpr std::string_view modeAssets = R"(
gate_a: {type: TeamGateData, Settings: {team: A}}
gate_b: {type: TeamGateData, Settings: {team: B}}
core: {type: DefenderCore}
ball: {type: RangedWeaponData, Settings: {item: ball_item, _clipSize: 1, _startingClipSize: 1, ammoPerShot: 0,
                                          projectile: pistol_ray, projectiles: 1, canBeReplaced: false}}
ball_item:
  type: ItemTypeDataRangedWeapon
  Settings: {rangedWeapon: ball, autoPickUp: true, body: {shape: {type: Circle, radius: 0.4}, mass: 1}}
flag_a: {type: ItemTypeDataFlag, Settings: {team: A, body: {shape: {type: Box, extents: [0.4, 0.8]}, mass: 1}}}
flag_b: {type: ItemTypeDataFlag, Settings: {team: B, body: {shape: {type: Box, extents: [0.4, 0.8]}, mass: 1}}}
token: {type: ItemTypeDataSpecial, Settings: {body: {shape: {type: Box, extents: [0.4, 0.8]}, mass: 1}}}
coin0: {type: ItemTypeDataCoin, Settings: {value: 0, body: {shape: {type: Box, extents: [0.4, 0.8]}, mass: 1}}}
coin1: {type: ItemTypeDataCoin, Settings: {value: 1, body: {shape: {type: Box, extents: [0.4, 0.8]}, mass: 1}}}
coin5: {type: ItemTypeDataCoin, Settings: {value: 5, body: {shape: {type: Box, extents: [0.4, 0.8]}, mass: 1}}}
walker:
  type: MobDataWalker
  Settings: {body: {shape: {type: Box, extents: [0.5, 1]}, mass: 1, material: upright}, hp: 25, coreDamage: 5,
             coinValueOnDeath: 7, effectsLink: hero_effects, stuckThresholdTime: 100s, stunnedMaterial: upright}
flyer:
  type: MobDataFlyer
  Settings: {body: {shape: {type: Circle, radius: 0.5}, mass: 1}, hp: 25, effectsLink: hero_effects,
             stuckThresholdTime: 100s}
walkers: {type: MobSpawnerMobWeightsTable, Settings: [[1, walker]]}
flyers: {type: MobSpawnerMobWeightsTable, Settings: [[1, flyer]]}
)";

// Tests count on these numbers. Where a list has two numbers, as in captureTheFlag and bombingRun,
// both belong to one deed. The payload's 10 plus 3 stays below its maxSpeed of 14, while 10 plus 3
// plus 3 would pass it. The conquest cap of 0.21875 equals 0.0625 plus five times 0.03125.
constexpr std::string_view rules = R"(
bombingRun: {points: {delivery: [10, 3]}}
captureTheFlag: {points: {enemyFlagPickup: [1, 0], enemyFlagDelivery: [10, 3], yourFlagRecovery: [4, 0]}}
payload:
  pointDetection: {detectionRadius: 30, maxSpeed: 14, speedForOneCharacter: 10, aditionalSpeedPerCharacter: 3}
  payloadSpeedMoveTowardsBaseLimit: 15
  payloadSpeedMoveTowardsPerPlayerLimit: 300
  points:
    perSecondNearPayloadNoAdvantage: [2, 0]
    perSecondNearPayloadYourAdvantage: [3, 0]
    perSecondNearPayloadEnemyAdvantage: [1, 0]
    teamPayloadDelivery: 100
defender: {coinItemLinks: [coin0, coin1, coin5], minCoinsLostOnDeath: 1, maxCoinsLostOnDeath: 10, coinsLostOnDeath: 50%,
           coinLifetime: 20s}
harvest:
  spawnOnMapStart: 3
  spawnTokenEvery: 100s
  teamScoreEvery: 120
  token: token
  characterDeathThrowRange: {angleRange: [60, 120], velocityRange: [3, 5]}
  points: {holdingHarvestToken: [0.5, 0.25]}
conquest: {onCapturedOutpost: [10, 3], playerPointsAddedForAllCapturedOutposts: 8, givePointsEveryXFrames: 60,
           teamScoreAddedForEveryCapturedOutpost: 2, progressForOnePlayer: 0.0625, additionalProgressPerPlayer: 0.03125,
           maxProgressChange: 0.21875, dropRate: 0.125}
)";

// The body sits on the middle node of the payload's track. The two paths serve flying mobs, and
// neither passes through the spawner's own position.
constexpr std::string_view objects = R"(
anchorableBodies:
  - {position: [0, 5], shape: {type: Box, extents: [1, 0.5]}, mass: 0, invulnerable: true, maxHP: 1}
mobSpawnerPaths: [[[30, 5], [26, 2]], [[-30, 5], [0, 5]]]
mobSpawners:
  - position: [30, 1]
    waves:
      - subWaves: [{mobsSpawned: 1, beforeSpawnPeriod: 20, spawnPeriod: 10, table: walkers}]
)";

} // namespace

ModeScenario::ModeScenario() {
    // The assets must come first, because the rules and objects below name coins, the token and
    // mob tables, and the core trigger names its data.
    addAssets(modeAssets);
    readInto(config, AssetNode::parse(rules), assets.context());
    readInto(extras, AssetNode::parse(objects), assets.context());
    addFloor();
    addTrigger({26, 1}, {0.5_fp, 2}, "core");

    ConquestSettings& conquest = edit(modes.conquest);
    // Only the first index is stored, so the trigger for gate_b must follow directly, in the same
    // order as the entries of outposts.data.
    conquest.outposts.firstColliderIdx = addTrigger({-20, 1}, {1, 2}, "gate_a");
    addTrigger({20, 1}, {1, 2}, "gate_b");
    conquest.outposts.data = {{{-20, 1}}, {{20, 1}}};

    BombingRunSettings& bombingRun = edit(modes.bombingRun);
    bombingRun.ballItem = &asset<ItemTypeData>("ball_item");
    bombingRun.ballSpawnPoint = {0, 1};
    bombingRun.ballSpawnsLocked = true;
    bombingRun.ballRespawnTime = Duration{40};
    bombingRun.ballItemMaxFloorTime = Duration{100};

    CaptureTheFlagSettings& ctf = edit(modes.captureTheFlag);
    ctf.flagA = {&asset<ItemTypeDataFlag>("flag_a"), {-20, 1}};
    ctf.flagB = {&asset<ItemTypeDataFlag>("flag_b"), {20, 1}};
    ctf.flagItemMaxFloorTime = Duration{6000};

    PayloadSettings& payload = edit(modes.payload);
    payload.nodes = {{-20, 5}, {0, 5}, {20, 5}};
    // Must match the nodes above: 20 from x = -20 to 0 and 20 more to x = 20.
    payload.totalLength = 40;
    payload.payloadSpawnTime = Duration{20};
    payload.payloadFinishTime = Duration{30};

    edit(modes.harvest).spawnPosition = {0, 1};
    edit(modes.defender).coreHP = 8;
    edit(modes.defender).pauseBetweenWavesTime = Duration{40};
    addTutorial();
}

void ModeScenario::addTutorial() {
    TutorialSettings& tutorial = edit(modes.tutorial);
    for (const FP end : {4, 8, 12}) {
        // Each step starts 2 units before its end, so the first runs from x = 2 to x = 4. Braced
        // initializers are evaluated from left to right, so the start trigger is added before the
        // end trigger.
        tutorial.steps.push_back({.startStaticColliderIndex = addTrigger({end - 2, 1}, {0.25_fp, 2}),
                                  .endStaticColliderIndex = addTrigger({end, 1}, {0.25_fp, 2}),
                                  .startPoint = {end - 2, 1},
                                  .endPoint = {end, 1},
                                  .timeSpentAtEachEnd = {20, 20},
                                  .pointCheckDistance = 0.5_fp});
    }
    tutorial.endColliderIndex = addTrigger({16, 1}, {0.25_fp, 2});
}

void ModeScenario::walkTo(int who, FP x) {
    // The direction is fixed before the first step, and the walk ends once the character has
    // crossed x on that side. It therefore halts slightly beyond x, by the last step and its
    // braking. A character exactly at x walks left.
    const bool toRight = position(who).x < x;
    controls(who).move = toRight ? MovementType::Right : MovementType::Left;
    EXPECT_TRUE(stepUntil([&] { return (position(who).x < x) != toRight; }, 600));
    controls(who).move = MovementType::Still;
}

void ModeScenario::shootDead(int shooter, int victim) {
    // Nothing aims here, so the victim must already stand in front of the shooter. The button is
    // released even if the wait fails, since EXPECT does not leave the function.
    controls(shooter).ranged = true;
    EXPECT_TRUE(stepUntil([&] { return character(victim).health.isDead(); }));
    controls(shooter).ranged = false;
}

void ModeScenario::kill(int victim, Option<int> killer) {
    DamageSourceWithType source = DamageSourceWithType::environment();
    if (killer) {
        source = {DamageType::Ranged, DamageSourceRef::character({character(killer.get()).entityRef(),
                                                                  DamageSourceRefCharacterType::Ranged, &pistol})};
    }
    // 1000 damage is far above the 100 hp of a character, so one call kills at once, without a
    // step.
    Functions::damageCharacter(f(), character(victim), {.damageInflictedBy = source, .damage = 1000});
}

EventMatchEnded ModeScenario::ending() {
    const auto endings = events<EventMatchEnded>();
    // Checked before front(), which needs an element; a second end event counts as a failure too.
    if (endings.size() != 1) fail("The match has ended {0} times.", endings.size());
    return endings.front();
}

std::vector<TeamEventType> ModeScenario::teamEvents() {
    std::vector<TeamEventType> types;
    for (const EventTeamEvent& event : events<EventTeamEvent>()) types.push_back(event.type);
    return types;
}

int32_t ModeScenario::countItems(std::string_view type) {
    int32_t count = 0;
    // Compares asset addresses, so items of another type with the same value do not count.
    for (const Item& item : f().GetAllItems()) count += item.type.asset() == &asset<ItemTypeData>(type) ? 1 : 0;
    return count;
}

} // namespace detrix
