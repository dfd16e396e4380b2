#pragma once

#include <memory>

#include "game/character/character_binding.h"
#include "game/character/character_view.h"
#include "game/components/projectiles/pooled_particles_controller.h"
#include "game/match/player/camera_shake_controller.h"
#include "reactive/trackers/disposable_tracker.h"
#include "sim/headless/bot_match.h"

namespace game {

/// Characters of a bot match shown as the match shows them, each by a view of its own under one camera, with the
/// camera shake and particles that a view needs.
class ShownCharacters {
public:
    /// One character's view, and the character as the simulation last had it.
    struct Shown {
        Handle<CharacterBinding> binding;
        std::shared_ptr<CharacterView> view;
        Character at;
    };

    ShownCharacters(const BotMatch& match, Handle<Camera> camera, Handle<CameraShaker> shaker);
    ShownCharacters(const ShownCharacters&) = delete;
    ~ShownCharacters();

    /// A view of `c` from its character's template, with the marks that everyone sees.
    Shown show(const Character& c);
    /// Puts `who` with its feet at `where`, in world units, as the simulation does after a teleport: the view follows
    /// at once.
    void standAt(Shown& who, Vector2 where) const;

private:
    const BotMatch& match_;
    Handle<Camera> camera_;
    DisposableTracker tracker_;
    CameraShakeController shake_;
    PooledParticlesController particles_;
};

} // namespace game
