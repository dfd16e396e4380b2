#include "game/character/plates.h"

#include <algorithm>
#include <vector>

#include "game/character/character_binding.h"
#include "platform/engine/skeleton/skeleton_animation.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/graphics/canvas.h"
#include "platform/engine/ui/layout/rect_transform.h"
#include "toolkit/runtime.h"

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

/// Plates this share of their name's height apart read as two: above each other, and side by side, about a space.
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

RectTransform* plateOf(CharacterBinding& binding) {
    if (!binding.nameText) return nullptr;
    const Handle<Transform> parent = binding.nameText->transform().parent();
    return parent ? RectTransform::of(parent->node()) : nullptr;
}

Option<Rect> shownPlate(CharacterBinding& binding) {
    const Option<Rect> name = shownName(binding);
    RectTransform* plate = plateOf(binding);
    if (!name || !plate) return None;
    Rect shown = name.get();
    for (int i = 0; i < plate->childCount(); ++i) {
        const auto* part = RectTransform::of(plate->child(i).node());
        if (!part || &part->node() == &binding.nameText->node() || !part->node().activeInHierarchy()) continue;
        const Rect box = worldRect(*part);
        // A bar folded away (the armour's, without armour) takes no room.
        if (box.width > 0 && box.height > 0) shown = enclosing(shown, box);
    }
    return some(shown);
}

namespace {

std::function<Option<Rect>()>& plateRoom() { return vrk::untilReset<std::function<Option<Rect>()>>(); }

/// The room around `box` that another plate must keep clear of, less a hundredth of the room on each side: a plate
/// stacked or set beside another stands exactly that far from it, and rounding of where the characters stand must not
/// make it cover that one in one frame and not in the next.
Rect roomAround(Rect box, float gap, float space) {
    const float slackX = space / 100, slackY = gap / 100;
    return {box.x - space + slackX, box.y - gap + slackY, box.width + 2 * (space - slackX),
            box.height + 2 * (gap - slackY)};
}

/// Whether `box` keeps the room that two plates need to read as two from each of `placed`.
bool clearOf(Rect box, const std::vector<Rect>& placed, float gap, float space) {
    const Rect around = roomAround(box, gap, space);
    return std::ranges::none_of(placed, [&](Rect other) { return around.overlaps(other); });
}

/// The free place inside `room` nearest to `home`, beside one of `placed` or on top of it, and never lower than `home`
/// unless `home` itself reaches out of the room's top: then as high as the room lets it.
Option<Rect> nearestFreePlace(Rect home, const std::vector<Rect>& placed, Rect room, float gap, float space) {
    const float lowest = std::min(home.y, room.yMax() - gap - home.height);
    std::vector<float> xs{home.x}, ys{lowest};
    for (const Rect& other : placed) {
        xs.insert(xs.end(), {other.xMax() + space, other.x - space - home.width});
        ys.insert(ys.end(), {other.y, other.yMax() + gap});
    }
    Option<Rect> best;
    float nearest = math::infinity;
    for (const float y : ys) {
        if (y < lowest || y + home.height > room.yMax()) continue;
        for (const float x : xs) {
            // A plate wider than the picture keeps its own place across.
            if ((x < room.x || x + home.width > room.xMax()) && x != home.x) continue;
            const Rect box(x, y, home.width, home.height);
            const float distance = (box.position() - home.position()).magnitude();
            if (distance >= nearest || !clearOf(box, placed, gap, space)) continue;
            best = some(box);
            nearest = distance;
        }
    }
    return best;
}

} // namespace

void setPlateRoom(std::function<Option<Rect>()> room) { plateRoom() = std::move(room); }

void liftCoveredPlates(std::span<const Handle<CharacterBinding>> bindings, Option<Rect> room) {
    struct Plate {
        RectTransform* node;
        Vector2 home;
        /// World units for one of the plate's, on each axis.
        Vector2 perUnit;
        /// Where it shows at its own place.
        Rect shown;
        float nameHeight;
    };
    std::vector<Plate> plates;
    for (const auto& binding : bindings) {
        const auto name = shownName(*binding);
        const auto shown = shownPlate(*binding);
        if (!name || !shown) continue;
        RectTransform& plate = *plateOf(*binding);
        const Vector2 perUnit = plate.transform().lossyScale().xy();
        // Less the move that it has kept from the frame before.
        const Vector2 moved = (plate.anchoredPosition() - binding->plateHome()) * perUnit;
        plates.push_back({&plate,
                          binding->plateHome(),
                          perUnit,
                          {shown.get().position() - moved, shown.get().size()},
                          name.get().height});
    }
    std::vector<Rect> placed;
    for (const Plate& plate : plates) {
        Rect box = plate.shown;
        const float gap = plate.nameHeight * lineSpacing, space = plate.nameHeight * wordSpacing;
        // Each lift clears one plate placed before, so that it ends after as many lifts as there are.
        for (std::size_t i = 0; i < placed.size(); ++i) {
            const auto covered = std::find_if(placed.begin(), placed.end(),
                                              [&](Rect other) { return roomAround(box, gap, space).overlaps(other); });
            if (covered == placed.end()) break;
            box.y = covered->yMax() + gap;
        }
        // Behind the top display, risen there or over a character that stands under it, it stands beside the others
        // or just under the display instead.
        if (room && box.yMax() > room.get().yMax()) {
            if (const auto beside = nearestFreePlace(plate.shown, placed, room.get(), gap, space)) box = beside.get();
        }
        placed.push_back(box);
        const Vector2 by = box.position() - plate.shown.position();
        const Vector2 at = plate.home + Vector2(by.x / plate.perUnit.x, by.y / plate.perUnit.y);
        if (plate.node->anchoredPosition() != at) plate.node->setAnchoredPosition(at);
    }
}

void liftCoveredPlates(std::span<const Handle<CharacterBinding>> bindings) {
    const auto& room = plateRoom();
    liftCoveredPlates(bindings, room ? room() : None);
}

Option<Rect> CharacterBinding::shownBody() {
    // Found once, off ones too: a body hidden now may show later, and only the view puts one under it.
    if (bodies_ && std::ranges::any_of(bodies_.get(), [](const auto& body) { return !body; })) bodies_ = None;
    if (!bodies_) bodies_ = some(getComponentsInChildren<SkeletonAnimation>(true));
    Option<Rect> shown;
    for (const auto& body : bodies_.get()) {
        if (!body->isActiveAndEnabled()) continue;
        const Bounds drawn = body->bounds();
        const Rect box = Rect::minMax(drawn.min().xy(), drawn.max().xy());
        shown = some(shown ? enclosing(shown.get(), box) : box);
    }
    return shown;
}

Option<Rect> CharacterBinding::shownRect() {
    Option<Rect> shown = shownName(*this);
    const auto add = [&shown](Rect more) { shown = some(shown ? enclosing(shown.get(), more) : more); };
    if (healthBarGrades.container && healthBarGrades.container->node().activeInHierarchy() && canvas &&
        canvas->isActiveAndEnabled())
        add(worldRect(*healthBarGrades.container));
    if (const auto body = shownBody()) add(body.get());
    return shown;
}

} // namespace game
