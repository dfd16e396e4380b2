/*
 * Finds a player's view and its simulated character. `character` reads the virtual
 * `playerControllableEntity`, and `getCharacters` uses the instance it returns to look the
 * character up in a frame, so both work alike for local and remote players.
 */
#include "game/match/player/local_player_data.h"

#include "game/character/character_view.h"
#include "sim/state/frame.h"

namespace game {

void PlayerControllableEntity::Dispose() const {
    if (const DetrixCharacterInstance* instance = character()) instance->binding->destroy();
}

// The entity here is a copy, but the player holds the same shared instance, so the pointer stays
// good until the player's entity is replaced.
DetrixCharacterInstance* PlayerData::character() const {
    const auto entity = playerControllableEntity();
    return entity ? entity.unsafeGet().character() : nullptr;
}

bool PlayerData::getCharacters(const Frame* f, DetrixCharacterInstance*& instance, const Character*& simulated) const {
    instance = character();
    simulated = nullptr;
    if (!instance) return false;
    simulated = f ? f->GetCharacter(instance->entityRef) : nullptr;
    return simulated != nullptr;
}

std::string RemotePlayerData::ToString() const {
    return "RemotePlayerData(id: " + toText(id_) + ", playerControllableEntity: " + toText(entity_) + ")";
}

LocalPlayerData::LocalPlayerData(QGuid id, CharacterCamera::Init& camera, VisionSystem& vision, ILocalInput& localInput)
    : id_(id),
      camera_(&camera),
      vision_(&vision),
      localInput_(&localInput),
      characterOrPlayerToSpectate_(SpectateTarget::Left(Option<PlayerControllableEntity>())) {}

// While another player is followed, the target is on the right and the local player counts as
// having no entity.
Option<PlayerControllableEntity> LocalPlayerData::playerControllableEntity() const {
    const SpectateTarget& target = characterOrPlayerToSpectate_.value();
    return target.isLeft() ? target.unsafeGetLeft() : None;
}

std::string LocalPlayerData::ToString() const {
    return format(
        "LocalPlayerData(camera: {0}, vision: {1}, localInput: {2}, characterOrPlayerToSpectate: {3}, id: {4})",
        static_cast<const void*>(camera_), static_cast<const void*>(vision_), static_cast<const void*>(localInput_),
        toText(characterOrPlayerToSpectate_.value()), toText(id_));
}

} // namespace game
