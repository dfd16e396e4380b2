/*
 * Tokens appear on the map at intervals, characters pick them up, and carrying them earns points
 * over time. Each update respawns characters, throws a new token if one is due and then scores the
 * carried ones; the signal handlers move tokens between the ground and the characters. A token
 * count is kept per character and per team, and pickup and drop have to change both together.
 * Timers and team counts live in the frame's HarvestState.
 */
#include "sim/systems/modes/harvest_system.h"

#include "core/values/clamp.h"
#include "sim/data/assets/ability_data.h"
#include "sim/data/assets/item_data.h"
#include "sim/state/events/events.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/items/item_system.h"

namespace detrix {
namespace {

HarvestState& stateOf(Frame& f) { return f.Global().gameModeState.harvest(); }

/// The count of the tokens that the character's team carries; null without a team.
uint16_t* teamTokens(Frame& f, const Character& character) {
    if (character.team.isNone()) return nullptr;
    return character.team == Team::A ? &stateOf(f).tokensTeamA : &stateOf(f).tokensTeamB;
}

void throwToken(Frame& f, FPVector2 position, const ThrowRange& range) {
    ItemSystem::createItem(f, position, f.gameConfig().harvest.token.instance(),
                           {.velocity = some(range.randomVector(GameSystemBase::rng(f)))});
}

void spawnToken(Frame& f, const HarvestSettings& settings) {
    // Counts tokens new to the map; those thrown again by a character go straight to throwToken
    // and are not counted twice.
    ++stateOf(f).tokensSpawned;
    throwToken(f, settings.spawnPosition, settings.spawnThrowRange);
}

void updateSpawnAt(Frame& f) { stateOf(f).spawnAt = f.NumberGame() + f.gameConfig().harvest.spawnTokenEvery; }

void updateTeamScoreAt(Frame& f) { stateOf(f).teamScoreAt = f.NumberGame() + f.gameConfig().harvest.teamScoreEvery; }

void scoreCarriedTokens(Frame& f) {
    // Decided once before the loop, so moving the timer on does not keep anyone from scoring.
    // Characters earn their holding points on every update, teams only when the interval is over:
    // members with 2 and 3 tokens then add 5.
    const bool teamsScore = f.NumberGame() >= stateOf(f).teamScoreAt;
    if (teamsScore) updateTeamScoreAt(f);

    for (const Character& character : f.GetAllCharacters()) {
        const int32_t tokens = character.stats(f).harvestTokens();
        (f.gameConfig().harvest.points.holdingHarvestToken * tokens).apply(character, f);
        if (teamsScore && character.team.isSome()) FrameExts::increaseTeamScore(f, character.team.value(), tokens);
    }
}

void dropAllTokensIfOwn(Frame& f, const Character& character) {
    // Read before it is cleared, as the count is still needed for the team and for the throws. A
    // second call finds 0 and throws nothing, so dying after a drop creates no extra tokens.
    const int32_t tokens = character.stats(f).harvestTokens();
    character.stats(f).setHarvestTokens(0);
    // The clamp keeps the unsigned count from wrapping round below zero.
    if (uint16_t* ofTeam = teamTokens(f, character)) *ofTeam = exts::Int32Exts::toUShortClamped(*ofTeam - tokens);
    for (int32_t thrown = 0; thrown < tokens; ++thrown) {
        throwToken(f, character.transform2D.position, f.gameConfig().harvest.characterDeathThrowRange);
    }
}

} // namespace

void GameModeHarvestSystem::FirstOnEnableGameMode(Frame& f, const HarvestSettings& settings) {
    updateSpawnAt(f);
    updateTeamScoreAt(f);
    // The opening tokens come on top of the timed ones, the first of which is due a full interval
    // later.
    for (int32_t count = 0; count < f.gameConfig().harvest.spawnOnMapStart; ++count) spawnToken(f, settings);
}

void GameModeHarvestSystem::UpdateGameMode(Frame& f, const HarvestSettings& settings) {
    simpleUpdate(f, settings.playerRespawnTime);
    if (f.NumberGame() >= stateOf(f).spawnAt) {
        updateSpawnAt(f);
        spawnToken(f, settings);
    }
    scoreCarriedTokens(f);
}

void GameModeHarvestSystem::CustomItemTouched(Frame& f, Character& character, Item& item) {
    if (!f.gameConfig().harvest.isToken(item)) return;

    PlayerStats& stats = character.stats(f);
    stats.setHarvestTokens(static_cast<uint16_t>(stats.harvestTokens() + 1));
    if (character.isPlayer()) f.Events().HarvestTokensHeld(character.type.id, stats.harvestTokens());
    // The counterpart of the subtraction in dropAllTokensIfOwn; a character without a team still
    // carries tokens but adds to no team count.
    if (uint16_t* ofTeam = teamTokens(f, character)) ++*ofTeam;
    f.destroyItem(item, &character);
}

void GameModeHarvestSystem::CharacterDied(Frame& f, Character& character) { dropAllTokensIfOwn(f, character); }

void GameModeHarvestSystem::GhostModeEntered(Frame& f, Character& character, const CharacterAbilityGhost& ability) {
    // In this mode the dropCoins setting decides about tokens, and all of them go at once.
    if (ability.teamItemsBehaviour.dropCoins) dropAllTokensIfOwn(f, character);
}

void GameModeHarvestSystem::AssassinTeleported(Frame& f, Character& character,
                                               const CharacterAbilityTeleport& ability) {
    if (ability.teamItemsBehaviour.dropCoins) dropAllTokensIfOwn(f, character);
}

} // namespace detrix
