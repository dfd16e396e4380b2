/*
 * Drives the life of a match for all modes: it picks the one mode system that runs, updates it,
 * detects the end and then slows time. FirstOnEnable disables the system unless both the match and
 * the map use its mode; GameUpdate then calls the mode's own update before checking for the end.
 * The static helpers handle spawning, team counts and majority speeds, and keep their results in
 * the frame or in a buffer of the caller.
 */
#include "sim/systems/modes/game_mode_system.h"

#include "platform/lockstep/physics/scene.h"
#include "platform/lockstep/session/log.h"
#include "sim/data/assets/character_data.h"
#include "sim/data/map/map_extra_data.h"
#include "sim/data/match/server_game_data.h"
#include "sim/state/events/events.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/flow/game_control.h"
#include "sim/values/fp_exts.h"

namespace detrix {
namespace {

FP timescaleAfterEnd(const Frame& f) {
    const GameConfig& config = f.gameConfig();
    // Needs a match that has ended, as value() is read without a check. The result is clamped, so
    // after the configured length the curve stays at its end point.
    const FP sinceEnd = f.NumberGame() - f.Global().frameMatchEnded.value();
    return config.matchEndedTimescaleCurve.evaluate(
        FPMath::clamp01(sinceEnd / config.matchEndedTimescaleLength.frames));
}

void endMatch(Frame& f) {
    f.Global().frameMatchEnded = f.NumberGame();
    const auto [results, clientResults] = f.createMatchResults();
    f.Events().MatchEnded(f.Number(), results, clientResults);
}

} // namespace

TeamsNearby::TeamsNearby() {
    // Room for every character up front, so filling the lists in calculateTeamCounts need not
    // allocate.
    teamA.reserve(Character::MAX_COUNT);
    teamB.reserve(Character::MAX_COUNT);
}

void GameModeSystemBase::FirstOnEnable(Frame& f) {
    if (f.serverGameData().gameMode() != gameMode_) return f.SystemDisable(RuntimeIndex());
    // startMode reads the map's settings for this mode, so it must not run where the map has none.
    if (f.mapExtras().gameModes().find(gameMode_)) return startMode(f);

    gameLog().error(format("Map '{0}', scene '{1}' does not support {2}, but we want to play it!", f.map().guid,
                           f.map().scene, gameMode_));
    f.SystemDisable(RuntimeIndex());
}

void GameModeSystemBase::GameUpdate(Frame& f) {
    // Comes before the end check, so points scored in this step can end the match in the same
    // step. Once the match has ended the check is skipped, and MatchEnded is not sent again.
    updateMode(f);
    if (FrameExts::matchEnded(f)) {
        f.Global().timescale = timescaleAfterEnd(f);
        return;
    }
    if (checkIfMatchEnds(f)) endMatch(f);
    f.Global().timescale = 1;
}

void GameModeSystemBase::GameControllerInitialized(Frame& f) {
    // Without this check, each mode system that gets the signal would announce the same characters
    // again.
    if (f.serverGameData().gameMode() != gameMode_) return;
    for (const Character& character : f.GetAllCharacters()) {
        f.Events().SpawnCharacter(character.data, character.entityRef());
    }
}

void GameModeSystemBase::simpleUpdate(Frame& f, Duration respawnTime) {
    updateSpawnState(f);
    respawns(f, respawnTime);
}

void GameModeSystemBase::updateSpawnState(Frame& f) {
    for (Character& character : f.GetAllCharacters()) {
        // A negative diedInFrame means not dead. A respawn frame still ahead gives Spawning until
        // game time reaches it.
        if (character.diedInFrame >= 0) {
            character.spawnState = SpawnState::Dead;
        } else {
            const bool hasSpawned = f.NumberGame() >= character.respawnedInFrame(f);
            character.spawnState = hasSpawned ? SpawnState::Alive : SpawnState::Spawning;
        }
    }
}

void GameModeSystemBase::respawns(Frame& f, Duration respawnTime) {
    for (Character& character : f.GetAllCharacters()) {
        // Reads the state that updateSpawnState set, which is why simpleUpdate calls that first. A
        // death in frame 100 with a respawn time of 180 frames respawns from frame 280 on.
        if (character.spawnState != SpawnState::Dead) continue;
        if (f.NumberGame() >= wrappingAdd(character.diedInFrame, respawnTime.frames)) respawnPlayer(f, character);
    }
}

void GameModeSystemBase::respawnPlayer(Frame& f, Character& character) {
    const SpawnPointWithIndex spawn = FrameExts::findSpawnPoint(f, character.team, some(character.spawnerIdx));
    GameControl::initCharacterData(f, character, *character.data, spawn);
}

bool GameModeSystemBase::pointLimitReached(const Frame& f, int32_t score) {
    const Option<uint16_t> limit = f.pointsLimit();
    // Without a limit no score is enough.
    return limit && score >= limit.get();
}

void GameModeSystemBase::calculateTeamCounts(Frame& f, FPVector2 position, FP radius, TeamsNearby& nearby) {
    nearby.teamA.clear();
    nearby.teamB.clear();
    for (const DynamicHit& hit : f.Scene().overlapCircle(position, radius, Layers::MASK_PLAYER)) {
        Character* character = CastToCharacter(hit.entityAs<Entity>());
        if (!character || character->team.isNone()) continue;
        if (character->team == Team::A) {
            nearby.teamA.push_back(character);
        } else if (character->team == Team::B) {
            nearby.teamB.push_back(character);
        } else {
            gameLog().error(format("Unknown team: {0}", character->team.value()));
        }
    }
}

Option<Team> GameModeSystemBase::payloadOwningTeam(const Frame& f) {
    const PayloadState& state = f.Global().gameModeState.payload();
    return payloadOwningTeam(state.teamACount, state.teamBCount);
}

Option<Team> GameModeSystemBase::payloadOwningTeam(int32_t teamACount, int32_t teamBCount) {
    // Equal numbers, including nobody on either side, leave the payload without an owner.
    if (teamACount == teamBCount) return None;
    return some(teamACount > teamBCount ? Team::A : Team::B);
}

FP GameModeSystemBase::calculatePayloadSpeed(int32_t teamACount, int32_t teamBCount,
                                             const GameConfig::PointDetection& settings) {
    // With 1 for one character, 0.5 for each further and a maximum of 1.8, 3 against 1 gives 1.5,
    // while 1 against 4 gives -2, limited to -1.8.
    const FP speed =
        majorityRate(teamACount - teamBCount, settings.speedForOneCharacter, settings.aditionalSpeedPerCharacter);
    return FPExts::clampAround0(speed, settings.maxSpeed);
}

FP GameModeSystemBase::majorityRate(int32_t difference, FP forOne, FP forEachFurther) {
    // A tie needs its own case: the formula below would give forOne - forEachFurther instead of
    // standing still.
    if (difference == 0) return 0;
    return FPExts::invert(forOne + forEachFurther * (std::abs(difference) - 1), difference < 0);
}

bool GameModeSystemBase::checkIfMatchEnds(Frame& f) {
    if (f.timeLimitHit()) return true;
    int32_t topScore = 0;
    // Also fills topScore, so it has to run before the points limit is tested. A level score goes
    // on in overtime, but two teams level at the limit still end the match.
    const bool isLevel = f.hasEqualScores(topScore);
    return (!isLevel && f.inOvertime()) || pointLimitReached(f, topScore);
}

// modeData casts this result without a check, so the mode given to the constructor must be the one
// whose map settings have the type `Settings`.
const GameModeSettings& GameModeSystemBase::commonModeData(const Frame& f) const {
    return f.mapExtras().gameModes().gameModeSettings(gameMode_);
}

} // namespace detrix
