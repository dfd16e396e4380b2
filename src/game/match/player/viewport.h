#pragma once

#include "core/math/vector.h"
#include "core/values/either.h"
#include "game/base.h"
#include "platform/lockstep/session/player_ref.h"
#include "sim/state/entities/character.h"

namespace game {

class CharacterView;

/// A character view with the simulated character that it shows. Compared by identity.
struct DetrixCharacterInstance {
    std::shared_ptr<CharacterView> binding;
    EntityRefCharacter entityRef;
    /// Of its player.
    QGuid id;
    /// As seen at the view update before the last, and at the last.
    std::uint16_t lastIncarnationNo = 1, incarnationNo = 1;
    SpawnState lastSpawnState = SpawnState::Dead;

    bool respawned() const { return lastIncarnationNo != incarnationNo; }
};

struct ViewportPlayer {
    std::shared_ptr<DetrixCharacterInstance> kestrumCharacter;
    /// The camera jumps to the character instead of easing towards it.
    bool resetState = false;
    QEL_RECORD(ViewportPlayer, kestrumCharacter, resetState)
};

struct ViewportDeployment {
    Vector2 position;
    Option<PlayerRef> player;
    QEL_RECORD(ViewportDeployment, position, player)
};

/// What the local camera shows.
struct Viewport {
    Either<ViewportPlayer, ViewportDeployment> data;
    QEL_RECORD(Viewport, data)

    Option<ViewportPlayer> player() const { return data.leftValue(); }
    Option<ViewportDeployment> deployment() const { return data.rightValue(); }
    /// Null for a deployment.
    DetrixCharacterInstance* kestrumCharacter() const { return data.unsafeGetLeft().kestrumCharacter.get(); }
    Vector2 position() const;
    bool isFor(QGuid playerId) const { return kestrumCharacter() && kestrumCharacter()->id == playerId; }
};

bool isCurrentPlayer(const Option<Viewport>& viewport, const CharacterView& character);

} // namespace game
