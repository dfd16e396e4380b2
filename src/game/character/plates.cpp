#include "game/character/plates.h"

#include <algorithm>
#include <vector>

#include "game/character/character_binding.h"
#include "platform/engine/skeleton/skeleton_animation.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/graphics/canvas.h"

namespace game {
namespace {

/// What a UI rectangle covers in the world, y up.
Rect worldRect(const RectTransform& rect) {
    Vector2 low(math::infinity, math::infinity), high(-math::infinity, -math::infinity);
    for (const auto& corner : rect.worldCorners()) {
        low = Vector2::min(low, corner.xy());
        high = Vector2::max(high, corner.xy());
    }
    return Rect::minMax(low, high);
}

Rect enclosing(Rect a, Rect b) { return Rect::minMax(Vector2::min(a.min(), b.min()), Vector2::max(a.max(), b.max())); }

/// Names this share of their height apart read as two: above each other, and side by side, about a space.
constexpr float lineSpacing = 0.1f, wordSpacing = 0.3f;

} // namespace

Option<Rect> shownName(CharacterBinding& binding) {
    if (!binding.nameText || !binding.canvas || !binding.canvas->isActiveAndEnabled() ||
        !binding.nameText->isActiveAndEnabled() || binding.nameText->text().empty())
        return None;
    const Rect box = worldRect(binding.nameText->rectTransform());
    // The label is wider than most names, which stand at its middle.
    const float width =
        std::min(box.width, binding.nameText->preferredWidth() * binding.nameText->transform().lossyScale().x);
    Rect shown(box.center().x - width / 2, box.y, width, box.height);
    // With the marks that stand over it.
    const Transform& label = binding.nameText->transform();
    for (int i = 0; i < label.childCount(); ++i) {
        const auto* mark = RectTransform::of(label.child(i).node());
        if (!mark || !mark->node().activeInHierarchy()) continue;
        shown = enclosing(shown, worldRect(*mark));
    }
    return some(shown);
}

void liftCoveredNames(std::span<const Handle<CharacterBinding>> bindings) {
    struct Name {
        RectTransform* label;
        Vector2 home;
        /// World units for one of the label's.
        float perUnit;
        /// Where it shows at its own place.
        Rect shown;
    };
    std::vector<Name> names;
    for (const auto& binding : bindings) {
        const auto shown = binding->nameText ? shownName(*binding) : None;
        if (!shown) continue;
        auto& label = binding->nameText->rectTransform();
        const float perUnit = binding->nameText->transform().lossyScale().y;
        // Less the lift that it has kept from the frame before.
        const float lifted = (label.anchoredPosition().y - binding->nameHome().y) * perUnit;
        names.push_back(
            {&label, binding->nameHome(), perUnit, {shown.get().position() - Vector2(0, lifted), shown.get().size()}});
    }
    std::vector<Rect> placed;
    for (const Name& name : names) {
        Rect box = name.shown;
        const float gap = box.height * lineSpacing, space = box.height * wordSpacing;
        // Each lift clears one name placed before, so that it ends after as many lifts as there are.
        for (std::size_t i = 0; i < placed.size(); ++i) {
            const auto covered = std::find_if(placed.begin(), placed.end(), [&](Rect other) {
                return Rect(box.x - space, box.y - gap, box.width + 2 * space, box.height + 2 * gap).overlaps(other);
            });
            if (covered == placed.end()) break;
            box.y = covered->yMax() + gap;
        }
        placed.push_back(box);
        const Vector2 at = name.home + Vector2(0, (box.y - name.shown.y) / name.perUnit);
        if (name.label->anchoredPosition() != at) name.label->setAnchoredPosition(at);
    }
}

Option<Rect> CharacterBinding::shownRect() {
    Option<Rect> shown = shownName(*this);
    const auto add = [&shown](Rect more) { shown = some(shown ? enclosing(shown.get(), more) : more); };
    if (healthBarGrades.container && healthBarGrades.container->node().activeInHierarchy() && canvas &&
        canvas->isActiveAndEnabled())
        add(worldRect(*healthBarGrades.container));
    for (const auto& body : getComponentsInChildren<SkeletonAnimation>(false)) {
        if (!body->isActiveAndEnabled()) continue;
        const Bounds drawn = body->bounds();
        add(Rect::minMax(drawn.min().xy(), drawn.max().xy()));
    }
    return shown;
}

} // namespace game
