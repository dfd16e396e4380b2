/*
 * Answers the questions that game rules ask of a frame: time and points limits, tied scores,
 * characters by id or player, and enemies in reach. A few methods also change state, destroying
 * items, overriding a spawner or recording a dead character. The character and turret range
 * queries share two helpers, differ only in the enemy test they pass in, and take squared ranges,
 * whereas `anyMobsInRange` takes a plain one. Time is measured in the frames that `NumberGame`
 * counts.
 */
#include <algorithm>

#include "platform/lockstep/physics/scene.h"
#include "sim/data/assets/game_config.h"
#include "sim/data/assets/item_data.h"
#include "sim/data/map/map_extra_data.h"
#include "sim/data/match/server_game_data.h"
#include "sim/state/events/events.h"
#include "sim/state/frame_exts.h"
#include "sim/state/signals/signals.h"

namespace detrix {
namespace {

bool anyCharacterInRange(const Frame& f, FPVector2 position, FP maxSqrRange, Option<FP> minSqrRange, auto&& isEnemy) {
    return f.GetAllCharacters().find([&](const Character& other) {
        if (!other.canBeTargeted() || !isEnemy(other)) return false;
        const FP sqrDistance = distanceSquared(position, other.transform2D.position);
        // Both ends are inclusive, and without a minimum the lower test always passes. With
        // squares 25 and 4, distances 2, 3 and 5 match, while 1 does not.
        return sqrDistance <= maxSqrRange && sqrDistance >= minSqrRange.getOrElse(FP::minValue);
    });
}

bool anyTurretInRange(const Frame& f, FPVector2 position, FP sqrRange, auto&& isEnemy) {
    return f.GetAllTurrets().find([&](const Turret& turret) {
        const TurretData* data = turret.data(f);
        if (!data || !isEnemy(turret, *data)) return false;
        // Health and position belong to the body that carries the turret, so a turret whose body
        // is gone is not counted.
        const AnchorableBody* body = turret.anchorableBodyOut(f);
        return body && body->health.isAlive() && distanceSquared(position, body->transform2D.position) <= sqrRange;
    });
}

} // namespace

// An override wins over the map's limit. One of zero frames or less means no limit at all, which
// is not the same as having no override.
Option<int32_t> Frame::timeLimit() const {
    const IServerGameData& description = serverGameData();
    const Option<Duration> limit = description.timeLimitOverride();
    if (!limit) return mapExtras().gameModes().timeLimit(description.gameMode()).asInt();
    return limit.get().frames > 0 ? some(limit.get().frames) : None;
}

bool Frame::inOvertime() const {
    return timeLimit().exists([&](int32_t limit) { return NumberGame() >= limit; });
}

// Counts down to the limit and, from the limit on, to the end of overtime, so the value can jump
// up there. With limit 3600 and overtime 600, frame 3500 has 100 left, frame 3600 has 600, and
// frame 4200 has 0.
Option<int32_t> Frame::framesLeftInGame() const {
    return timeLimit().map([&](int32_t limit) {
        const int32_t overtime = NumberGame() >= limit ? gameConfig().matchOvertimeLimit.frames : 0;
        return limit + overtime - NumberGame();
    });
}

// True once overtime has run out as well; where overtime is 0 frames, that is at the limit itself.
// A match without a time limit never gets here.
bool Frame::timeLimitHit() const {
    return framesLeftInGame().exists([](int32_t left) { return left < 1; });
}

Option<uint16_t> Frame::pointsLimit() const {
    const IServerGameData& description = serverGameData();
    const Option<uint16_t> limit = description.pointsLimitOverride();
    if (!limit) return mapExtras().gameModes().pointsLimit(description.gameMode());
    // An override of 0 switches the limit off instead of falling back to the map's.
    return limit.filter(limit.get() != 0);
}

bool Frame::hasEqualScores(int32_t& topScore) const {
    // Set before the early return, so the caller gets 0 in Defender, where scores never count as
    // equal.
    topScore = 0;
    const GameMode mode = serverGameData().gameMode();
    if (mode == GameMode::Defender) return false;
    if (mode == GameMode::Tutorial || GameModeExts::isTeamBased(mode)) {
        topScore = std::max(Global().teamAScore, Global().teamBScore);
        return Global().teamAScore == Global().teamBScore;
    }

    // Stays in `topScore` if there are no characters, and the result is then false.
    topScore = INT32_MIN;
    for (const Character& character : GetAllCharacters()) {
        topScore = std::max<int32_t>(topScore, character.stats(*this).kills);
    }
    // Only a tie at the top counts: kills of 7, 7 and 4 give true, while 7, 4 and 4 give false.
    return GetAllCharacters().count([&](const Character& c) { return c.stats(*this).kills == topScore; }) > 1;
}

int32_t Frame::playerSpawnInvincibilityDuration() const {
    return mapExtras().kestrumConfigureable.spawnInvincibility().frames;
}

const Character* Frame::findCharacterById(QGuid id) const {
    return GetAllCharacters().find([&](const Character& character) { return character.type.id == id; });
}

const Character* Frame::findCharacterByPlayerRef(int32_t player) const {
    return GetAllCharacters().find([&](const Character& c) { return c.type.isAssignedPlayer().exists(player); });
}

const PlayerStats* Frame::stats(QGuid id) const {
    const Character* character = findCharacterById(id);
    return character ? &character->stats(*this) : nullptr;
}

int32_t Frame::playersInTeam(Team team) const {
    return GetAllCharacters().count([&](const Character& character) { return character.team == team; });
}

bool Frame::isFriendlyCharacter(const Entity* entity, const Character& you) const {
    const Character* character = CastToCharacter(entity);
    return character && character->isFriendWith(you);
}

// Judged by the character that owns the body, looked up through `maybeOwner`.
bool Frame::isFriendlyTurret(const Entity* entity, const Character& you) const {
    const AnchorableBody* body = CastToAnchorableBody(entity);
    return body && isFriendlyCharacter(GetCharacter(body->maybeOwner), you);
}

void Frame::checkStandardQuest(const Character& character, StandardQuestType type, FP amount) {
    if (character.isPlayer()) Events().StandardQuest(character.type.id, type, amount);
}

bool Frame::anyEnemyCharactersInRange(const Character& character, FP maxSqrRange, Option<FP> minSqrRange) const {
    return anyCharacterInRange(*this, character.transform2D.position, maxSqrRange, minSqrRange,
                               [&](const Character& other) { return character.isEnemyWith(other); });
}

bool Frame::anyEnemyCharactersInRange(const ShooterRef& shooter, FPVector2 position, FP maxSqrRange,
                                      Option<FP> minSqrRange) const {
    return anyCharacterInRange(*this, position, maxSqrRange, minSqrRange,
                               [&](const Character& other) { return shooter.isEnemyWithCharacter(*this, other); });
}

bool Frame::anyEnemyTurretsInRange(const Character& character, FP sqrRange) const {
    return anyTurretInRange(
        *this, character.transform2D.position, sqrRange,
        [&](const Turret& turret, const TurretData& data) { return turret.isEnemyWith(*this, data, character); });
}

bool Frame::anyEnemyTurretsInRange(const ShooterRef& shooter, FPVector2 position, FP sqrRange) const {
    return anyTurretInRange(*this, position, sqrRange, [&](const Turret& turret, const TurretData& data) {
        return shooter.isEnemyWithTurret(*this, turret, data);
    });
}

bool Frame::anyMobsInRange(FPVector2 position, FP range) const {
    // Outside Defender the answer is false without a scene query.
    if (!FrameExts::isDefender(*this)) return false;
    const DynamicHits hits = Scene().overlapCircle(position, range, Layers::MASK_MOBS, QueryOptions::SkipStatics);
    return std::any_of(hits.begin(), hits.end(), [](const DynamicHit& hit) {
        const Mob* mob = CastToMob(hit.entityAs<Entity>());
        // The query goes by layer and position alone, so hits on mobs that are no longer alive are
        // sorted out here.
        return mob && mob->health.isAlive();
    });
}

const BotData& Frame::getBotData(int32_t difficulty, Team team) const {
    return mapExtras().getBotData(difficulty, team);
}

const BotData& Frame::getBotData(QGuid botId, Team team) const {
    return getBotData(serverGameData().botDifficulty(botId), team);
}

const Item* Frame::searchForItem(const ItemTypeData* type) const {
    return GetAllItems().find([&](const Item& item) { return item.type == AssetRefItemTypeData(type); });
}

// The event and the signal go out before `DestroyItem`, while the item can still be read. Without
// a collector, the event carries `EntityRefCharacter::None`.
void Frame::destroyItem(Item& item, const Character* maybeCollector) {
    Events().ItemCollected(maybeCollector ? maybeCollector->entityRef() : EntityRefCharacter::None, item.entityRef(),
                           item.type.asset());
    Signals().ItemDestroyed(item);
    DestroyItem(&item);
    item.wasDestroyed = true;
}

// Swaps what a spawner yields: the override is stored first, then the items that came from this
// spawner are destroyed with no collector. Items from other sources stay.
void Frame::setItemSpawnerItemOverrideAndDestroyPreviousItems(ItemSpawnerState& spawner, const ItemTypeDataLink& type,
                                                              int32_t spawnerId) {
    spawner.spawnItemOverride = type;
    for (Item& item : GetAllItems()) {
        if (item.sourceRef.itemSpawnerId().exists(spawnerId)) destroyItem(item, nullptr);
    }
    // Makes the spawner due in this frame, so the new item does not wait for the old schedule. It
    // comes last and so replaces any time that was set while the items were being destroyed.
    spawner.nextSpawnFrame = NumberGame();
}

// Each player has a bit of their own, but the frame number is shared, so a later destruction
// overwrites an earlier one.
void Frame::setCharacterDestroyed(int32_t player) {
    Global().characterDead.Set(player);
    Global().characterDestroyedFrame = NumberGame();
}

bool Frame::needToCheckForCharacterDestroyed() const {
    const int32_t destroyedAt = Global().characterDestroyedFrame;
    // The strict comparison puts the check off until the frame after the destruction: with 500
    // recorded, it is false in frame 500 and true from 501 on, for as long as the value stands.
    return destroyedAt != neverFrame && destroyedAt < NumberGame();
}

} // namespace detrix
