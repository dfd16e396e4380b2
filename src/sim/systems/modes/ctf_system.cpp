/*
 * Runs two flags, each of them carried, at its spawn point or lying elsewhere. A carrier is
 * recorded in the frame as the flag's owner; otherwise the flag is an item, found by its type.
 * `UpdateGameMode` creates a flag that has neither at its spawn point, so a delivery only has to
 * clear the owner, and a return only to destroy the item. Touches arrive through
 * `CustomItemTouched` from `ItemSystem`, which leaves the item's removal to this code.
 */
#include "sim/systems/modes/ctf_system.h"

#include "sim/data/assets/ability_data.h"
#include "sim/data/assets/item_data.h"
#include "sim/data/map/collider_data.h"
#include "sim/state/events/events.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/items/item_system.h"
#include "sim/systems/physics_queries.h"

namespace detrix {
namespace {

using FlagOwner = CTFState::FlagOwner;

constexpr Team bothTeams[] = {Team::A, Team::B};

CTFState::CTFFlagState flagState(const Frame& f, const CaptureTheFlagSettings& settings, Team team) {
    if (const Character* carrier = FrameExts::flagOwnerCharacter(f, team)) {
        return {FlagOwner::Character, carrier->transform2D.position, nullptr, carrier};
    }
    const CTFFlagData& data = settings.flagDataForTeam(team);
    const Item* item = f.searchForItem(data.flagItem.instance());
    const FPVector2 position = item ? item->transform2D.position : data.flagSpawnPoint;
    // Position alone decides. The exact comparison suits a flag created locked at its spawn point,
    // and a flag without an item is reported there too, with a null item.
    return {position == data.flagSpawnPoint ? FlagOwner::SpawnPoint : FlagOwner::DroppedItem, position, item};
}

void handleFlagRespawn(Frame& f, const CaptureTheFlagSettings& settings, Team team) {
    // Without this a carried flag, which has no item, would be created a second time.
    if (FrameExts::flagOwnerCharacter(f, team)) return;

    const CTFFlagData& data = settings.flagDataForTeam(team);
    Item* item = f.searchForItem(data.flagItem.instance());
    if (!item) {
        ItemSystem::createItem(f, data.flagSpawnPoint, data.flagItem.instance(),
                               {.velocity = some(FPVector2()), .lockPosition = true});
    } else if (f.NumberGame() >= wrappingAdd(item->spawnedAt, settings.flagItemMaxFloorTime.frames)) {
        // The flag gets home in two moves: the item goes now, and a later update finds none and
        // creates it.
        f.destroyItem(*item, nullptr);
    }
}

} // namespace

CTFState GameModeCTFSystem::ctfState(const Frame& f, const CaptureTheFlagSettings& settings) {
    return {flagState(f, settings, Team::A), flagState(f, settings, Team::B)};
}

void GameModeCTFSystem::UpdateGameMode(Frame& f, const CaptureTheFlagSettings& settings) {
    simpleUpdate(f, settings.playerRespawnTime);
    for (const Team team : bothTeams) handleFlagRespawn(f, settings, team);
}

void GameModeCTFSystem::CustomItemTouched(Frame& f, Character& character, Item& item) {
    const auto* flag = assetCast<ItemTypeDataFlag>(item.type.asset());
    if (!flag || !character.canInteract() || character.team.isNone()) return;

    const Team team = character.team.value();
    const GameConfig::CaptureTheFlag::Points& points = f.gameConfig().captureTheFlag.points;
    if (flag->team != team) {
        points.enemyFlagPickup.apply(character, f);
        // Without a recorded owner, the next update would take the flag for lost and create it at
        // its spawn point.
        FrameExts::flagOwner(f, flag->team) = character.entityRef();
        f.Events().TeamEvent(TeamEventType::FlagTaken, team, character.entityRef());
    } else {
        // A flag at home is left alone, or its own team could earn recovery points by walking over
        // it.
        if (flagState(f, modeData(f), team).flagOwner == FlagOwner::SpawnPoint) return;
        f.checkStandardQuest(character, StandardQuestType::ReturnFlags);
        points.yourFlagRecovery.apply(character, f);
        f.Events().TeamEvent(TeamEventType::FlagReturned, team, character.entityRef());
    }
    f.destroyItem(item, nullptr);
}

void GameModeCTFSystem::OnTriggerStaticCharacter(Frame& f, Character& character, StaticCollisionInfo info) {
    const auto* gate = colliderAsset<TeamGateData>(*info.StaticData);
    if (!gate || !gate->captureTheFlag || character.team != gate->team) return;

    const Team team = gate->team;
    const Team enemy = TeamExts::enemyTeam(team);
    if (!FrameExts::isFlagOwner(f, enemy, character)) return;
    const CTFState::CTFFlagState ownFlag = flagState(f, modeData(f), team);
    // A delivery needs the team's own flag at home, and the item is tested as well because the
    // spawn point is also reported when none exists.
    if (ownFlag.flagOwner != FlagOwner::SpawnPoint || !ownFlag.maybeFlagItem) return;

    FrameExts::increaseTeamScore(f, team, 1);
    f.checkStandardQuest(character, StandardQuestType::DeliverFlags);
    // Lets the next update bring the enemy flag back, and keeps further contact with the gate from
    // scoring again.
    FrameExts::flagOwner(f, enemy) = {};
    f.gameConfig().captureTheFlag.points.enemyFlagDelivery.apply(character, f);
    f.Events().TeamEvent(TeamEventType::TeamScored, team, character.entityRef());
}

void GameModeCTFSystem::CharacterDied(Frame& f, Character& character) { dropFlagIfOwn(f, character); }

void GameModeCTFSystem::GhostModeEntered(Frame& f, Character& character, const CharacterAbilityGhost& ability) {
    if (ability.teamItemsBehaviour.dropFlag) dropFlagIfOwn(f, character);
}

void GameModeCTFSystem::AssassinTeleported(Frame& f, Character& character, const CharacterAbilityTeleport& ability) {
    if (ability.teamItemsBehaviour.dropFlag) dropFlagIfOwn(f, character);
}

void GameModeCTFSystem::dropFlagIfOwn(Frame& f, const Character& character) const {
    for (const Team team : bothTeams) {
        if (!FrameExts::isFlagOwner(f, team, character)) continue;
        FrameExts::flagOwner(f, team) = {};
        // With the default options the flag is thrown upward at random, and its floor time starts
        // anew. If no slot can be had, the next update tries to create it at its spawn point.
        ItemSystem::createItem(f, character.transform2D.position,
                               modeData(f).flagDataForTeam(team).flagItem.instance());
    }
}

} // namespace detrix
