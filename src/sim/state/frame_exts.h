#pragma once

#include "sim/state/entities/components.h"
#include "sim/state/frame.h"

namespace detrix {

namespace TeamExts {

Team enemyTeam(Team team);
/// Whoever has no team is everyone's enemy.
inline bool isEnemyWith(NullableTeam team, NullableTeam other) { return team.isNone() || team != other; }
std::string asString(NullableTeam team);

} // namespace TeamExts

struct SpawnPointWithIndex {
    const SpawnPoint& spawnPoint;
    /// Among the map's spawn points.
    uint8_t index;
};

namespace FrameExts {

/// The map's settings for a mode if that is the one being played; else null. A map that lacks them is logged.
const DeathmatchSettings* isDeathMatch(const Frame& f);
const TeamDeathMatchSettings* isTeamDeathMatch(const Frame& f);
const BombingRunSettings* isBombingRun(const Frame& f);
const CaptureTheFlagSettings* isCaptureTheFlag(const Frame& f);
const PayloadSettings* isPayload(const Frame& f);
const DefenderSettings* isDefender(const Frame& f);
const TutorialSettings* isTutorial(const Frame& f);
const ConquestSettings* isConquest(const Frame& f);
const HarvestSettings* isHarvest(const Frame& f);

inline bool matchEnded(const Frame& f) { return f.Global().frameMatchEnded.isSome(); }
Duration respawnDuration(const Frame& f);

int16_t teamScore(const Frame& f, Team team);
/// Team B scores only on maps that let it.
void increaseTeamScore(Frame& f, Team team, int32_t increase);

/// Who carries the flag of `team`.
const EntityRefCharacter& flagOwner(const Frame& f, Team team);
EntityRefCharacter& flagOwner(Frame& f, Team team);
auto* flagOwnerCharacter(auto& f, Team team) { return f.GetCharacter(flagOwner(f, team)); }
inline bool isFlagOwner(const Frame& f, Team team, const Character& character) {
    return flagOwner(f, team) == character.entityRef();
}

/// Null where the entity is gone or has no transform.
auto* getTransform2D(auto& f, EntityRef entity) { return GetTransform2D(f.GetEntity(entity)); }

/// The live entity in slot `index`; with `checkForStaticIndex`, only if the map put it there.
auto* getMapEntity(auto& slots, int32_t index, bool checkForStaticIndex) {
    auto* entity = index < slots.size() ? &slots[index] : nullptr;
    return entity && entity->isLive() && (!checkForStaticIndex || entity->idx == index) ? entity : nullptr;
}
auto* getAnchorableBody(auto& f, int32_t index, bool checkForStaticIndex) {
    return getMapEntity(f.Entities().anchorableBodies, index, checkForStaticIndex);
}
auto* getMovingPlatform(auto& f, int32_t index, bool checkForStaticIndex) {
    return getMapEntity(f.Entities().movingPlatforms, index, checkForStaticIndex);
}

/// Whether `player` won the match of a mode without teams that ended in `f`: a tutorial always, Defender never, and
/// any other when the player heads the rows that its end shows (`standsAbove`). Heading them is no win for a player
/// without a character.
bool wonWithoutTeams(const Frame& f, QGuid player);

/// An enabled spawn point of `team`, away from enemies if there is one: the next after the last one used, or a random
/// one for a first spawn. Throws where the map has none.
SpawnPointWithIndex findSpawnPoint(Frame& f, NullableTeam team, Option<uint8_t> lastSpawnPointIdx);

} // namespace FrameExts
} // namespace detrix
