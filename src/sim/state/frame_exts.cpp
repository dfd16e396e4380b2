/*
 * Answers questions about the match rules from a frame: the settings of the mode being played,
 * scores and flag owners by team, where to spawn, and who won without teams. The mode queries all
 * go through `settingsIfPlaying`, and values kept once per team go through `forTeam`. Most
 * functions only read; `increaseTeamScore` changes a score, and `findSpawnPoint` may advance the
 * random generator kept in the globals.
 */
#include "sim/state/frame_exts.h"

#include <algorithm>

#include "platform/lockstep/session/log.h"
#include "sim/data/assets/game_config.h"
#include "sim/data/map/map_extra_data.h"
#include "sim/data/match/server_game_data.h"
#include "sim/values/fp_exts.h"
#include "sim/values/standings.h"

namespace detrix {
namespace {

// Returns a reference, so a caller can write through the choice as well as read it. The check
// comes first because any value other than A would otherwise select `b`.
template <class A>
A& forTeam(Team team, A& a, A& b) {
    if (team != Team::A && team != Team::B) failUnknownValue("team", team);
    return team == Team::A ? a : b;
}

template <class Settings>
const Settings* settingsIfPlaying(const Frame& f, GameMode mode, Option<Settings> GameModes::*member,
                                  std::string_view wrongMapText) {
    // The mode is compared before the map is consulted, so asking about a mode that is not being
    // played gives null without a log entry.
    if (f.serverGameData().gameMode() != mode) return nullptr;
    const Option<Settings>& settings = f.mapExtras().gameModes().*member;
    if (settings) return &settings.get();
    gameLog().error(format("{0}{1}!", wrongMapText, f.map().guid));
    return nullptr;
}

/// Indices of spawn points, rising.
class SpawnPointList {
public:
    // Has no bounds check: `findSpawnPoint` offers at most `BitSet32::BitsSize` indices, which is
    // the capacity. They must come in rising order for the binary search in `after`.
    void add(uint8_t index) { indices_[size_++] = index; }
    bool isEmpty() const { return size_ == 0; }

    /// Goes round the map's spawn points.
    uint8_t after(uint8_t index) const {
        // With 1, 4 and 6 in the list, 4 and 5 both lead to 6, and 6 wraps round to 1. `index`
        // need not be in the list, but the list must not be empty.
        const uint8_t* end = indices_.begin() + size_;
        const uint8_t* next = std::upper_bound(indices_.begin(), end, index);
        return next == end ? indices_[0] : *next;
    }
    uint8_t random(RNGSession& rng) const { return indices_[rng.next(0, size_)]; }

private:
    FixedArray<uint8_t, BitSet32::BitsSize> indices_;
    int32_t size_ = 0;
};

// If either side has no team, `isEnemyWith` holds, so every character that is not dead counts as
// an enemy here.
bool hasEnemyNearby(const Frame& f, NullableTeam team, FPVector2 position) {
    const FP sqrCloseness = FPExts::square(f.gameConfig().character.spawnClosenessDistance);
    return f.GetAllCharacters().find([&](const Character& character) {
        return character.spawnState != SpawnState::Dead && TeamExts::isEnemyWith(character.team, team) &&
               distanceSquared(character.transform2D.position, position) <= sqrCloseness;
    });
}

} // namespace

Team TeamExts::enemyTeam(Team team) {
    // The pair is passed in reverse, so that `forTeam` answers A with B and B with A.
    const Team a = Team::A, b = Team::B;
    return forTeam(team, b, a);
}

std::string TeamExts::asString(NullableTeam team) { return team.isSome() ? toText(team.value()) : "no team"; }

namespace FrameExts {

const DeathmatchSettings* isDeathMatch(const Frame& f) {
    return settingsIfPlaying(f, GameMode::Deathmatch, &GameModes::deathmatch, "DM on non-dm map ");
}

const TeamDeathMatchSettings* isTeamDeathMatch(const Frame& f) {
    return settingsIfPlaying(f, GameMode::TeamDeathmatch, &GameModes::teamDeathMatch, "TDM on non-tdm map ");
}

const BombingRunSettings* isBombingRun(const Frame& f) {
    return settingsIfPlaying(f, GameMode::BombingRun, &GameModes::bombingRun, "Bombing run on non-br map ");
}

const CaptureTheFlagSettings* isCaptureTheFlag(const Frame& f) {
    return settingsIfPlaying(f, GameMode::CaptureTheFlag, &GameModes::captureTheFlag, "CTF run on non-ctf map ");
}

const PayloadSettings* isPayload(const Frame& f) {
    return settingsIfPlaying(f, GameMode::Payload, &GameModes::payload, "Payload run on non-payload map ");
}

const DefenderSettings* isDefender(const Frame& f) {
    return settingsIfPlaying(f, GameMode::Defender, &GameModes::defender, "Defender run on non-defender map ");
}

const TutorialSettings* isTutorial(const Frame& f) {
    return settingsIfPlaying(f, GameMode::Tutorial, &GameModes::tutorial, "Tutorial run on non-tutorial map ");
}

const ConquestSettings* isConquest(const Frame& f) {
    return settingsIfPlaying(f, GameMode::Conquest, &GameModes::conquest, "Conquest run on non-conquest map ");
}

const HarvestSettings* isHarvest(const Frame& f) {
    return settingsIfPlaying(f, GameMode::Harvest, &GameModes::harvest, "Harvest run on non-harvest map ");
}

Duration respawnDuration(const Frame& f) {
    return f.mapExtras().gameModes().gameModeSettings(f.serverGameData().gameMode()).playerRespawnTime;
}

int16_t teamScore(const Frame& f, Team team) { return forTeam(team, f.Global().teamAScore, f.Global().teamBScore); }

void increaseTeamScore(Frame& f, Team team, int32_t increase) {
    int16_t& score = forTeam(team, f.Global().teamAScore, f.Global().teamBScore);
    // This comes after `forTeam`, so an unknown team is rejected first. On such maps the score of
    // team B cannot be lowered either.
    if (team == Team::B && !f.mapExtras().kestrumConfigureable.teamBCanScore) return;
    // The sum is formed in 64 bits and then clamped, so a score sticks at the limit instead of
    // wrapping: 32760 + 20 gives 32767.
    score = static_cast<int16_t>(std::clamp<int64_t>(int64_t{score} + increase, INT16_MIN, INT16_MAX));
}

const EntityRefCharacter& flagOwner(const Frame& f, Team team) {
    return forTeam(team, f.Global().teamAFlagOwner, f.Global().teamBFlagOwner);
}

EntityRefCharacter& flagOwner(Frame& f, Team team) {
    return forTeam(team, f.Global().teamAFlagOwner, f.Global().teamBFlagOwner);
}

// Gathers two lists in one pass: `candidates` holds the points that are enabled, allowed in this
// mode and open to the team, and `safe` the part of them worth preferring. Without a team, the
// points of both teams qualify.
SpawnPointWithIndex findSpawnPoint(Frame& f, NullableTeam team, Option<uint8_t> lastSpawnPointIdx) {
    const std::vector<SpawnPoint>& spawnPoints = f.mapExtras().spawnPoints;
    SpawnPointList candidates, safe;
    // Points beyond the set have no bit that could enable them.
    const size_t count = std::min<size_t>(spawnPoints.size(), BitSet32::BitsSize);
    for (uint8_t index = 0; index < count; ++index) {
        const SpawnPoint& point = spawnPoints[index];
        if (!f.Global().spawnPointEnabled.IsSet(index)) continue;
        if (point.gameModeBlacklist.isBlacklisted(f.serverGameData())) continue;
        if (team.isSome() && team != NullableTeam(point.team)) continue;
        candidates.add(index);
        // The last point used is never safe, so it comes up again only when no point is safe and
        // it is the sole candidate.
        if (!lastSpawnPointIdx.exists(index) && !hasEnemyNearby(f, team, point.position)) safe.add(index);
    }
    if (candidates.isEmpty()) {
        fail("There should be at least one enabled spawn point in the map for team={0}!", TeamExts::asString(team));
    }

    // With candidates 0, 2 and 5 and last point 2, the choice is 0 if only 0 is safe, and 5 if
    // none is.
    const SpawnPointList& choices = safe.isEmpty() ? candidates : safe;
    // The generator is drawn from only when there is no last point, so later spawns leave its
    // state alone.
    const uint8_t chosen =
        lastSpawnPointIdx ? choices.after(lastSpawnPointIdx.get()) : choices.random(f.Global().rngSpawnPoints);
    // The result refers to the map's own spawn point and must not outlive the map data.
    return {spawnPoints[chosen], chosen};
}

bool wonWithoutTeams(const Frame& f, QGuid player) {
    // Decided before the character is looked up, so a tutorial is won even without one.
    if (isTutorial(f)) return true;
    if (isDefender(f)) return false;
    const Character* own = f.findCharacterById(player);
    if (!own) return false;
    const auto figuresOf = [&f](const Character& character) {
        const PlayerStats& stats = character.stats(f);
        return StandingFigures{0, stats.kills, stats.deaths, character.name(f)};
    };
    const StandingFigures mine = figuresOf(*own);
    // The first of the rows: none stands above it, and it stands above those that it came before.
    bool beforeOwn = true;
    for (const Character& character : f.GetAllCharacters()) {
        if (&character == own) {
            beforeOwn = false;
            continue;
        }
        const StandingFigures other = figuresOf(character);
        // If two characters tie, the one that `GetAllCharacters` yields first wins, and the call
        // for the other returns false.
        if (standsAbove(other, mine, false) || (beforeOwn && !standsAbove(mine, other, false))) return false;
    }
    return true;
}

} // namespace FrameExts
} // namespace detrix
