#pragma once

#include "core/values/either.h"
#include "game/match/camera/character_camera.h"
#include "game/match/player/viewport.h"
#include "reactive/values/rx_ref.h"
#include "sim/state/fwd.h"

namespace game {

class ILocalInput;
class VisionSystem;

/// What a player controls: nothing yet, or a character with its view. Disposing it destroys the view.
struct PlayerControllableEntity {
    Either<Unit, std::shared_ptr<DetrixCharacterInstance>> either;
    QEL_RECORD(PlayerControllableEntity, either)

    DetrixCharacterInstance* character() const { return either.isRight() ? either.unsafeGetRight().get() : nullptr; }
    void Dispose() const;
};

/// A player of the match, with what it controls.
class PlayerData {
public:
    virtual ~PlayerData() = default;
    virtual QGuid id() const = 0;
    virtual Option<PlayerControllableEntity> playerControllableEntity() const = 0;
    /// Null while it has none.
    DetrixCharacterInstance* character() const;
    /// The view, and its character in `f`: false, with both null, unless the player has a view; true only when its
    /// character lives in `f` as well.
    bool getCharacters(const Frame* f, DetrixCharacterInstance*& instance, const Character*& character) const;
};

/// Every other player and bot of the match, in the order they were first seen.
class RemotePlayerData final : public PlayerData {
public:
    explicit RemotePlayerData(QGuid id) : id_(id) {}

    QGuid id() const override { return id_; }
    Option<PlayerControllableEntity> playerControllableEntity() const override { return entity_; }
    void setPlayerControllableEntity(Option<PlayerControllableEntity> entity) { entity_ = std::move(entity); }

    bool operator==(const RemotePlayerData& other) const { return id_ == other.id_ && entity_ == other.entity_; }
    std::string ToString() const;

private:
    QGuid id_;
    Option<PlayerControllableEntity> entity_;
};

/// The local player, its rig and its input; one for the match.
class LocalPlayerData final : public PlayerData {
public:
    /// Its own entity on the left; on the right the id of a player to follow.
    using SpectateTarget = Either<Option<PlayerControllableEntity>, QGuid>;

    LocalPlayerData(QGuid id, CharacterCamera::Init& camera, VisionSystem& vision, ILocalInput& localInput);

    QGuid id() const override { return id_; }
    Option<PlayerControllableEntity> playerControllableEntity() const override;

    CharacterCamera::Init& camera() const { return *camera_; }
    VisionSystem& vision() const { return *vision_; }
    ILocalInput& localInput() const { return *localInput_; }
    const RxRef<SpectateTarget>& characterOrPlayerToSpectate() const { return characterOrPlayerToSpectate_; }

    std::string ToString() const;

private:
    QGuid id_;
    CharacterCamera::Init* camera_;
    VisionSystem* vision_;
    ILocalInput* localInput_;
    RxRef<SpectateTarget> characterOrPlayerToSpectate_;
};

} // namespace game
