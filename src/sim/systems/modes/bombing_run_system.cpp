/*
 * Runs a mode in which one ball is an item, a weapon in a character's hands, or absent while a
 * countdown runs. `ballState` finds out which by a search, and `ensureBall` acts on the answer in
 * each update. Once the ball is neither held nor lying about, the countdown therefore starts
 * without further help. The signal handlers score, drop and announce the ball, and have to test
 * for it before they take the weapon away.
 */
#include "sim/systems/modes/bombing_run_system.h"

#include "sim/data/assets/ability_data.h"
#include "sim/data/assets/item_data.h"
#include "sim/data/map/collider_data.h"
#include "sim/state/events/events.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/items/item_system.h"
#include "sim/systems/physics_queries.h"

namespace detrix {
namespace {

using Reason = Character::SwitchToDefaultWeaponReason;

BombingRunState& stateOf(Frame& f) { return f.Global().gameModeState.bombingRun(); }

void spawnBall(Frame& f, FPVector2 position, const BombingRunSettings& settings, bool lockPosition) {
    // The zero velocity keeps `createItem` from throwing the ball at random; an unlocked ball
    // still gets a random spin.
    ItemSystem::createItem(f, position, settings.ballItem.instance(),
                           {.velocity = some(FPVector2()), .lockPosition = lockPosition});
}

void removeBallIfStray(Frame& f, const BombingRunSettings& settings, Item& ball) {
    int32_t& outsideSince = stateOf(f).ballItemOutsideSafeZoneAtFrame;
    const FP radius = settings.ballItemSafeZoneRadius;
    // Squares are compared, which needs no root, and a ball exactly on the radius counts as
    // inside. Coming back clears the mark, so separate stays outside do not add up.
    if (distanceSquared(ball.transform2D.position, settings.ballSpawnPoint) <= radius * radius) {
        outsideSince = neverFrame;
    } else if (outsideSince == neverFrame) {
        outsideSince = f.NumberGame();
    } else if (f.NumberGame() >= wrappingAdd(outsideSince, settings.ballItemMaxFloorTime.frames)) {
        // With a limit of 300, a ball first seen outside in step 1000 is destroyed in step 1300 if
        // it has stayed out.
        f.destroyItem(ball, nullptr);
    }
}

void respawnBall(Frame& f, const BombingRunSettings& settings) {
    // It starts at 0, so the first ball comes at once.
    int32_t& spawnAt = stateOf(f).ballSpawnFrame;
    // `neverFrame` means that no countdown runs. With a respawn time of 120, a ball found missing
    // in step 1000 comes back in step 1120, and the mark is then set again for the next loss.
    if (spawnAt == neverFrame) {
        spawnAt = f.NumberGame() + settings.ballRespawnTime;
    } else if (f.NumberGame() >= spawnAt) {
        spawnBall(f, settings.ballSpawnPoint, settings, settings.ballSpawnsLocked);
        spawnAt = neverFrame;
    }
}

void ensureBall(Frame& f, const BombingRunSettings& settings) {
    const GameModeBombingRunSystem::Ball ball = GameModeBombingRunSystem::ballState(f, settings);
    if (ball.character) {
        // A carried ball uses up no time outside, so it gets the full limit again once it is
        // dropped.
        stateOf(f).ballItemOutsideSafeZoneAtFrame = neverFrame;
    } else if (ball.item) {
        removeBallIfStray(f, settings, *f.GetItem(ball.item->entityRef()));
    } else {
        respawnBall(f, settings);
    }
}

} // namespace

GameModeBombingRunSystem::Ball GameModeBombingRunSystem::ballState(const Frame& f, const BombingRunSettings& settings) {
    const ItemTypeData* ballItem = settings.ballItem.instance();
    if (!ballItem) return {};
    // Carriers are searched before items, so a held ball counts as picked up even if an item of
    // its type is found as well.
    for (const Character& character : f.GetAllCharacters()) {
        if (character.holdsBombingRunBomb(settings)) return {.state = BallState::PickedUp, .character = &character};
    }
    const Item* item = f.searchForItem(ballItem);
    return {.state = item ? BallState::AsItem : BallState::NoBall, .item = item};
}

void GameModeBombingRunSystem::UpdateGameMode(Frame& f, const BombingRunSettings& settings) {
    simpleUpdate(f, settings.playerRespawnTime);
    ensureBall(f, settings);
}

void GameModeBombingRunSystem::OnTriggerStaticCharacter(Frame& f, Character& character, StaticCollisionInfo info) {
    const auto* gate = colliderAsset<TeamGateData>(*info.StaticData);
    if (!gate || !gate->bombingRun || !character.canInteract()) return;
    if (character.team.isNone() || character.team == gate->team || !characterHasBall(f, character)) return;

    const Team team = character.team.value();
    // Once the ball is out of the character's hands, `characterHasBall` fails, so staying in the
    // gate does not score again.
    character.switchToDefaultWeapon(f, Reason::BombGateReached);
    FrameExts::increaseTeamScore(f, team, 1);
    f.checkStandardQuest(character, StandardQuestType::DeliverBombs);
    f.Events().TeamEvent(TeamEventType::TeamScored, team, character.entityRef());
    f.gameConfig().bombingRun.points.delivery.apply(character, f);
}

void GameModeBombingRunSystem::CharacterDied(Frame& f, Character& character) {
    // Whether a ball is left lying there is up to the rule for weapons dropped on death.
    if (characterHasBall(f, character)) character.switchToDefaultWeapon(f, Reason::BombDropped);
}

void GameModeBombingRunSystem::ItemDestroyed(Frame& f, Item& item) {
    if (item.type.asset() != modeData(f).ballItem.instance()) return;
    // `ItemSystem::collect` hands over the weapon before it destroys the item, so after a pickup
    // the new carrier is found here. A ball destroyed for straying has no carrier and raises no
    // event.
    for (const Character& character : f.GetAllCharacters()) {
        if (character.team.isNone() || !characterHasBall(f, character)) continue;
        return f.Events().TeamEvent(TeamEventType::BombTaken, character.team.value(), character.entityRef());
    }
}

void GameModeBombingRunSystem::StartedDashing(Frame& f, Character& character, const CharacterAbilityDash&) {
    if (!characterHasBall(f, character)) return;
    character.switchToDefaultWeapon(f, Reason::AbilityStarted);
    spawnBall(f, character.transform2D.position, modeData(f), false);
}

void GameModeBombingRunSystem::GhostModeEntered(Frame& f, Character& character, const CharacterAbilityGhost& ability) {
    if (ability.teamItemsBehaviour.dropBomb) dropBallIfOwned(f, character);
}

void GameModeBombingRunSystem::AssassinTeleported(Frame& f, Character& character,
                                                  const CharacterAbilityTeleport& ability) {
    // The drop has to come first: after the switch `dropBallIfOwned` would no longer find the ball
    // on the character.
    if (ability.teamItemsBehaviour.dropBomb && dropBallIfOwned(f, character)) {
        character.switchToDefaultWeapon(f, Reason::BombDropped);
    }
}

bool GameModeBombingRunSystem::characterHasBall(const Frame& f, const Character& character) const {
    const BombingRunSettings& settings = modeData(f);
    return !settings.ballItem.isEmpty() && character.holdsBombingRunBomb(settings);
}

bool GameModeBombingRunSystem::dropBallIfOwned(Frame& f, const Character& character) const {
    if (!characterHasBall(f, character)) return false;
    spawnBall(f, character.transform2D.position, modeData(f), false);
    return true;
}

} // namespace detrix
