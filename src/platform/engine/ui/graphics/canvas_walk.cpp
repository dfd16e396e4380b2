/*
 * Walks the rectangles of a canvas depth first, forwards to paint and backwards to find what the
 * pointer hits. Painting carries fade, clip and mask down in `painter.scope`, and a rectangle that
 * may change the scope puts it back on the way out. The hit test visits later siblings and deeper
 * nodes first, so the first graphic found is the one painted last. Both passes use the same test
 * to leave nodes out, and both begin with the groups above the canvas, which the walk itself
 * doesn't reach.
 */
#include "platform/engine/ui/graphics/canvas_walk.h"

#include "platform/engine/render/painter.h"
#include "platform/engine/system/debug.h"
#include "platform/engine/ui/graphics/canvas.h"
#include "platform/engine/ui/graphics/graphic.h"
#include "platform/engine/ui/layout/rect_utility.h"

namespace kestrum {
namespace {

/// Smaller meshes are as quick to hand to the painter, which drops what it can't see, as to test.
constexpr int verticesWorthCulling = 40;

// Asked of children only, so a canvas with `overrideSorting` can still be the start of its own
// walk.
bool belongsToWalk(const SceneNode& node, const RectTransform* rect) {
    const auto* canvas = rect ? rect->parts.canvas : nullptr;
    return node.activeSelf() && !(canvas && (canvas->overrideSorting || !canvas->enabled()));
}

// The clip is narrowed on trial and put back each time. The rectangle goes first; only when it is
// hidden do the mesh's bounds decide, as a mesh can reach beyond its rectangle, with a shadow for
// one.
bool isClippedAway(Graphic& graphic, Painter& painter) {
    if (graphic.mesh().vertexCount() < verticesWorthCulling) return false;
    const auto clip = painter.scope.clip;
    painter.clipTo(graphic.rectTransform().rect(), graphic.transform().localToWorld());
    const bool rectangleHidden = std::exchange(painter.scope.clip, clip).isEmpty();
    if (!rectangleHidden) return false;
    painter.clipTo(graphic.meshBounds(), graphic.transform().localToWorld());
    return std::exchange(painter.scope.clip, clip).isEmpty();
}

void paintGraphic(Graphic& graphic, Painter& painter) {
    Debug::guarded(
        [&] {
            graphic.rebuild();
            if (!isClippedAway(graphic, painter)) graphic.paint(painter);
        },
        graphic.id());
}

// Rebuilds the graphic itself, since with `showGraphic` off nothing has done so yet and the bounds
// would be old. Without a graphic the mask hides nothing; without a sprite it is the box around
// the mesh.
void applyMask(RectTransform& rect, Painter& painter) {
    auto* graphic = rect.parts.graphic;
    if (!graphic) return;
    graphic->rebuild();
    if (const auto sprite = graphic->mainSprite()) {
        painter.maskWith(*sprite, graphic->meshBounds(), rect.localToWorld());
    } else {
        painter.clipTo(graphic->meshBounds(), rect.localToWorld());
    }
}

void paintRect(RectTransform& rect, Painter& painter);

void paintChildren(const SceneNode& node, Painter& painter) {
    // By index, since rebuilding a mesh runs the game's code.
    for (size_t i = 0; i < node.childPointers().size(); ++i) {
        const auto& child = *node.childPointers()[i];
        auto* rect = RectTransform::of(child);
        if (belongsToWalk(child, rect)) rect ? paintRect(*rect, painter) : paintChildren(child, painter);
    }
}

// The order matters: the graphic is painted before its own node's mask and clip take hold, and the
// embedded renderers lie between it and the children. An empty clip ends the walk here, as nothing
// below could show.
void paintContents(RectTransform& rect, Painter& painter) {
    const auto& parts = rect.parts;
    if (parts.graphic && (!parts.mask || parts.mask->showGraphic)) paintGraphic(*parts.graphic, painter);
    if (parts.mask) applyMask(rect, painter);
    if (parts.clip) painter.clipTo(rect.rect(), rect.localToWorld());
    if (painter.scope.clip.isEmpty()) return;
    if (parts.renderers) parts.renderers->paint(painter);
    paintChildren(rect.node(), painter);
}

void paintRect(RectTransform& rect, Painter& painter) {
    const auto& parts = rect.parts;
    if (!parts.group && !parts.clip && !parts.mask) return paintContents(rect, painter);
    const auto outside = painter.scope;
    if (parts.group) painter.scope.tint.a *= parts.group->alpha();
    if (painter.scope.tint.a > 0) paintContents(rect, painter);
    painter.scope = outside;
}

struct Probe {
    Vector2 point;
    Handle<Camera> camera;

    bool isInside(const RectTransform& rect) const { return RectUtility::containsScreenPoint(rect, point, camera); }

    // Climbs past the canvas to the top of the scene. A filter that is itself a graphic speaks for
    // that graphic alone, so one on an ancestor is ignored.
    bool passesFilters(const Graphic& graphic) const {
        bool passes = true;
        for (const auto* node = &graphic.node(); node && passes; node = node->parent().get()) {
            forEachEnabled<HitFilter>(*node, [&](HitFilter& filter) {
                const auto* owner = dynamic_cast<Graphic*>(&filter);
                if (!owner || owner == &graphic) passes = passes && filter.acceptsHit(point, camera);
            });
        }
        return passes;
    }

    // Children come before the node's own graphic because they are painted over it. A node without
    // a rectangle has empty parts, so `rect` is read only where it exists.
    Graphic* search(const SceneNode& node, const RectTransform* rect) const {
        const auto parts = rect ? rect->parts : RectTransform::Parts();
        if (parts.group && !parts.group->blocksRaycasts()) return nullptr;
        if ((parts.clip || parts.mask) && !isInside(*rect)) return nullptr;
        const auto children = node.childPointers();
        for (size_t i = children.size(); i-- > 0;) {
            const auto* childRect = RectTransform::of(*children[i]);
            if (!belongsToWalk(*children[i], childRect)) continue;
            if (auto* hit = search(*children[i], childRect)) return hit;
        }
        auto* graphic = parts.graphic;
        return graphic && graphic->raycastTarget() && isInside(*rect) && passesFilters(*graphic) ? graphic : nullptr;
    }
};

} // namespace

void CanvasWalk::paint(RectTransform& canvas, Painter& painter) {
    const auto outside = painter.scope;
    painter.scope.fog = false;
    // Starts above the canvas, since `paintRect` applies the canvas's own group; starting at the
    // canvas would fade it twice.
    for (auto* above = canvas.parentRect(); above; above = above->parentRect()) {
        if (above->parts.group) painter.scope.tint.a *= above->parts.group->alpha();
    }
    paintRect(canvas, painter);
    painter.scope = outside;
}

Graphic* CanvasWalk::topmostAt(RectTransform& canvas, Vector2 screenPoint, Handle<Camera> camera) {
    for (auto* above = canvas.parentRect(); above; above = above->parentRect()) {
        if (above->parts.group && !above->parts.group->blocksRaycasts()) return nullptr;
    }
    return Probe{screenPoint, camera}.search(canvas.node(), &canvas);
}

} // namespace kestrum
