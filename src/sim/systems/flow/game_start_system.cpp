/*
 * Takes a match from its first frame to the running game. OnInit creates the characters, the first
 * GameUpdate enables the systems, and later ones wait until the players report stable performance
 * or time runs out; only then does the game clock move. Meanwhile OnPlayerDataSet checks a
 * player's nonce and ties the player to a character. The stabilization report depends on that tie,
 * since CommandSignalerSystem raises commands only for characters with a player.
 */
#include "sim/systems/flow/game_start_system.h"

#include "platform/lockstep/session/log.h"
#include "sim/data/assets/character_data.h"
#include "sim/data/assets/game_config.h"
#include "sim/data/map/map_extra_data.h"
#include "sim/data/match/runtime_player.h"
#include "sim/data/match/server_game_data.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/commands.h"
#include "sim/systems/flow/game_control.h"

namespace detrix {
namespace {

/// A nonce is its user's credential for the match, so the log gets this in its place.
constexpr std::string_view hiddenNonce = "Nonce(<hidden>)";

// Looks for the spawn point before a slot is taken, and throws if no slot is free. The dead flag
// is cleared by slot index, as the frame keeps it apart from the character.
void createCharacter(Frame& f, const CharacterType& type, const ServerCharacterData& entry, NullableTeam team) {
    const CharacterData& data = *entry.skinnedCharacter.character;
    const SpawnPointWithIndex spawn = FrameExts::findSpawnPoint(f, team, None);
    Character* character = f.CreateCharacter();
    if (!character) fail<InvalidOperationException>("A match holds at most {0} characters.", Character::MAX_COUNT);

    f.clearCharacterDead(character->EntityIndex());
    character->createdInFrame = f.Number();
    character->type = type;
    character->team = team;
    character->rngValue = f.RNG();
    GameControl::initCharacterData(f, *character, data, spawn);
}

// Users come before bots. The order decides who is created first, so it has to be the same on all
// peers.
void spawnSide(Frame& f, const ServerTeamComposition& side, NullableTeam team) {
    for (const auto& [id, user] : side.users) createCharacter(f, CharacterType::user(id), user, team);
    for (const auto& [id, bot] : side.bots) createCharacter(f, CharacterType::bot(id), bot, team);
}

void startPreGame(Frame& f) {
    gameLog().info(format("Starting pre-game at frame {0}.", f.Number()));
    f.Global().preGameStarted = true;
    for (const auto& system : f.Systems()) {
        const auto* gameSystem = dynamic_cast<const GameSystemBase*>(system.get());
        // Systems that are not a GameSystemBase are enabled too; a game system whose
        // startInPreGame is false stays as it was.
        if (!gameSystem || gameSystem->startInPreGame()) f.SystemEnable(system->RuntimeIndex());
    }
}

// Bots are not waited for, so a match with bots alone is ready at once. A user's character without
// a player yet holds the start back.
bool allPlayersStabilized(const Frame& f) {
    for (const Character& character : f.GetAllCharacters()) {
        if (character.isBot()) continue;
        const Option<int32_t> player = character.type.isAssignedPlayer();
        if (!player || !f.performanceStabilized(player.get())) return false;
    }
    return true;
}

void startGameWhenReady(Frame& f) {
    // The game clock still stands, so this duration counts steps.
    const int32_t longestWait = f.gameConfig().preMatchStart.maxTimeForPerformanceStabilization().frames;
    // With first frame 60 and a wait of 600 the limit is 660: step 659 can still wait, step 660
    // starts the game regardless.
    const int32_t timeoutAt = wrappingAdd(f.Global().firstFrameNumber, longestWait);
    if (f.Number() < timeoutAt && !allPlayersStabilized(f)) return;

    gameLog().info(format("Performance stabilized for all or timeout hit at frame {0} (timeout at {1}), starting game.",
                          f.Number(), timeoutAt));
    f.Global().gameStarted = true;
}

bool isNonceUsed(const Frame& f, const Nonce& nonce) {
    for (int32_t player = 0; player < f.PlayerCount(); ++player) {
        const RuntimePlayer* validated = f.GetPlayerData(player);
        if (validated && validated->nonce == nonce) return true;
    }
    return false;
}

std::string hex(const Bytes& bytes) {
    std::string text;
    for (const uint8_t byte : bytes) text += QGuid::digits(byte, 2);
    return text;
}

// The server data holds the hash, not the nonce, so the player's nonce is hashed and compared with
// it. An empty nonce is refused before hashing, whatever the stored hash is.
Option<std::string> whyNonceIsInvalid(const Frame& f, const RuntimePlayer& data) {
    const ServerPlayerData* user = f.serverGameData().tryUser(data.userId);
    if (!user) return some(format("Can't find user by {0}!", data.userId));
    if (data.nonce.bytes.empty()) return some(std::string("The nonce is absent!"));

    const Bytes calculated = data.nonce.hash();
    if (calculated == user->nonceHash) return None;
    return some(
        format("Calculated nonce hash from nonce {0} does not match server provided hash!\n"
               "calculated={1}\nprovided  ={2}",
               hiddenNonce, hex(calculated), hex(user->nonceHash)));
}

/// What the player did wrong, as the end of a sentence.
Option<std::string> whyJoinIsRefused(const Frame& f, int32_t player, const RuntimePlayer& data) {
    // Comes first, so a second sending is refused even if its nonce is valid.
    if (f.playerDataValidated(player)) {
        return some(std::string("already sent player data, should not send it again, invalidating!"));
    }
    if (isNonceUsed(f, data.nonce)) return some(format("sent already used nonce {0}, invalidating!", hiddenNonce));
    return whyNonceIsInvalid(f, data).map(
        [](const std::string& reason) { return "sent invalid nonce, invalidating! " + reason; });
}

void associate(Frame& f, int32_t player, QGuid userId) {
    for (Character& character : f.GetAllCharacters()) {
        // Only a user's id is compared; a bot with the same id is passed over. If no character
        // matches, nothing is assigned or logged.
        if (character.isBot() || character.type.id != userId) continue;
        character.type.assignPlayer(player);
        return gameLog().info(format("[OnPlayerDataSet] Associated {0} with {1}", userId, player));
    }
}

} // namespace

void GameStartSystem::OnInit(Frame& f) {
    GameSystemBase::OnInit(f);
    spawnCharacters(f, f.serverGameData());
    gameLog().info(format("{0} initialized at frame {1}.", "GameStartSystem", f.Number()));
    f.Global().firstFrameNumber = f.Number();
    f.Global().rngSpawnPoints = f.RNG();
}

void GameStartSystem::spawnCharacters(Frame& f, const IServerGameData& match) {
    const std::vector<SpawnPoint>& points = f.mapExtras().spawnPoints;
    // The flags are 32 bits wide, so of 40 points only the first 32 get one. They are set before
    // the characters are created, because createCharacter looks for a spawn point.
    const auto usable = static_cast<int32_t>(std::min<size_t>(points.size(), BitSet32::BitsSize));
    for (int32_t index = 0; index < usable; ++index) {
        f.Global().spawnPointEnabled.Set(index, points[index].initiallyEnabled);
    }

    if (const auto* teams = match.asTeamBased()) {
        spawnSide(f, teams->teamA(), Team::A);
        spawnSide(f, teams->teamB(), Team::B);
    } else {
        spawnSide(f, match.asNonTeamBased()->composition(), None);
    }
}

// The phases return early, so the step that sets gameStarted does not move the clock; the next one
// does.
void GameStartSystem::GameUpdate(Frame& f) {
    if (!f.preGameStarted()) return startPreGame(f);
    if (!f.gameStarted()) return startGameWhenReady(f);
    f.Global().runningGameFrameNumber += Duration::frameRateFactor;
}

void GameStartSystem::OnPlayerDataSet(Frame& f, int32_t player) {
    const RuntimePlayer& data = *f.GetUnvalidatedPlayerData(player);
    gameLog().info(format("[OnPlayerDataSet] {0} data set in frame {1} to RuntimePlayer[{2}, nonce={3}]", player,
                          f.Number(), data.userId, hiddenNonce));

    const Option<std::string> refusal = whyJoinIsRefused(f, player, data);
    // Written on refusal too, which clears a flag that an earlier join had set.
    f.Global().runtimePlayerDataValidated.Set(player, refusal.isNone());
    if (refusal) return gameLog().warn(format("[OnPlayerDataSet] Player {0} {1}", player, refusal.get()));
    associate(f, player, data.userId);
}

void GameStartSystem::CommandArrived(Frame& f, int32_t player, const Command& command) {
    if (!commandCast<PerformanceStabilized>(command)) return;
    gameLog().info(format("Performance stabilized for {0} at frame {1}.", player, f.Number()));
    f.setPerformanceStabilized(player);
}

} // namespace detrix
