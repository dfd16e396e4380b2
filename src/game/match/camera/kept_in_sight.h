#pragma once

#include <span>
#include <vector>

#include "core/math/rect.h"
#include "game/match/world/enabled_set.h"
#include "platform/engine/scene/component.h"

namespace kestrum {
class SpriteRenderer;
} // namespace kestrum

namespace game {

class CharacterBinding;

/// A thing of the match's world that the player must see, such as a team's base, a pick-up or a lesson's goal: the
/// camera keeps it out from under the on-screen controls where it can. Its rectangle is that of the sprites drawn on
/// its node and under it.
class KeptInSight final : public SceneComponent {
public:
    QEL_FIELDS()

    static EnabledSet<KeptInSight>& instances();

    /// The box of the sprites that it draws, in world units (y up); none while it draws nothing.
    Option<Rect> drawnRect();

    /// What the player must see besides the followed character, in world units (y up): each shown one, and every
    /// other character's plate and its body. A character that stands farther than its plate reaches past `near` (world
    /// units) is left out, so that the frame measures only those that can show.
    static std::vector<Rect> shownBesides(const CharacterBinding* followed, Option<Rect> near = None);

private:
    void onEnable() override { instances().add(this); }
    void onDisable() override { instances().remove(this); }
    void onTransformChildrenChanged() override { sprites_ = None; }

    /// The sprites on its node and under it, on or off, as last looked for: the camera asks every frame.
    Option<std::vector<Handle<kestrum::SpriteRenderer>>> sprites_;
};

/// The box of the sprites drawn on `component`'s node and under it, in world units (y up); none while none draws.
Option<Rect> spritesDrawnUnder(const SceneComponent& component);
/// The box of those of `sprites` that draw, in world units (y up); none while none does.
Option<Rect> spritesDrawn(std::span<const Handle<kestrum::SpriteRenderer>> sprites);

} // namespace game
