#include "game/match/camera/kept_in_sight.h"

#include <algorithm>

#include "game/character/character_binding.h"
#include "game/character/plates.h"
#include "platform/engine/render/components/sprite_renderer.h"

namespace game {

EnabledSet<KeptInSight>& KeptInSight::instances() {
    static auto* set = new EnabledSet<KeptInSight>;
    return *set;
}

Option<Rect> spritesDrawn(std::span<const Handle<kestrum::SpriteRenderer>> sprites) {
    bool any = false;
    Bounds drawn;
    for (const auto& sprite : sprites) {
        if (!sprite || !sprite->isActiveAndEnabled() || !sprite->sprite) continue;
        const Bounds bounds = sprite->bounds();
        if (any) {
            drawn.encapsulate(bounds);
        } else {
            drawn = bounds;
        }
        any = true;
    }
    if (!any) return None;
    return some(Rect::minMax(drawn.min().xy(), drawn.max().xy()));
}

Option<Rect> spritesDrawnUnder(const SceneComponent& component) {
    return spritesDrawn(component.getComponentsInChildren<kestrum::SpriteRenderer>(false));
}

Option<Rect> KeptInSight::drawnRect() {
    // Only a pick-up's look, a lesson's goal or an outpost's owner comes and goes under it, and they turn on and off in
    // place.
    if (sprites_ && std::ranges::any_of(sprites_.get(), [](const auto& sprite) { return !sprite; })) sprites_ = None;
    if (!sprites_) sprites_ = some(getComponentsInChildren<kestrum::SpriteRenderer>(true));
    return spritesDrawn(sprites_.get());
}

namespace {

/// World units past a character's feet that its body and its plate, lifted over three others, may reach.
constexpr float characterReach = 8;

} // namespace

std::vector<Rect> KeptInSight::shownBesides(const CharacterBinding* followed, Option<Rect> near) {
    std::vector<Rect> shown;
    for (const auto& thing : instances().snapshot()) {
        if (!thing->isActiveAndEnabled()) continue;
        if (const auto drawn = thing->drawnRect()) shown.push_back(drawn.get());
    }
    // A plate apart from its body, so that a name under a control counts as much as a body does.
    for (const auto& binding : CharacterBinding::instances().snapshot()) {
        if (binding.operator->() == followed) continue;
        if (near) {
            const Rect& view = near.get();
            const Vector2 at = binding->transform().position().xy();
            if (at.x < view.x - characterReach || at.x > view.xMax() + characterReach ||
                at.y < view.y - characterReach || at.y > view.yMax() + characterReach)
                continue;
        }
        if (const auto plate = shownPlate(*binding)) shown.push_back(plate.get());
        if (const auto body = binding->shownBody()) shown.push_back(body.get());
    }
    return shown;
}

} // namespace game
