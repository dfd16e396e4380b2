#include "game/match/camera/kept_in_sight.h"

#include "game/character/character_binding.h"
#include "game/character/plates.h"
#include "platform/engine/render/components/sprite_renderer.h"

namespace game {

EnabledSet<KeptInSight>& KeptInSight::instances() {
    static auto* set = new EnabledSet<KeptInSight>;
    return *set;
}

Option<Rect> spritesDrawnUnder(const SceneComponent& component) {
    bool any = false;
    Bounds drawn;
    for (const auto& sprite : component.getComponentsInChildren<kestrum::SpriteRenderer>(false)) {
        if (!sprite->isActiveAndEnabled() || !sprite->sprite) continue;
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

Option<Rect> KeptInSight::drawnRect() const { return spritesDrawnUnder(*this); }

std::vector<Rect> KeptInSight::shownBesides(const CharacterBinding* followed) {
    std::vector<Rect> shown;
    for (const auto& thing : instances().snapshot()) {
        if (!thing->isActiveAndEnabled()) continue;
        if (const auto drawn = thing->drawnRect()) shown.push_back(drawn.get());
    }
    // A plate apart from its body, so that a name under a control counts as much as a body does.
    for (const auto& binding : CharacterBinding::instances().snapshot()) {
        if (binding.operator->() == followed) continue;
        if (const auto plate = shownPlate(*binding)) shown.push_back(plate.get());
        if (const auto body = binding->shownBody()) shown.push_back(body.get());
    }
    return shown;
}

} // namespace game
