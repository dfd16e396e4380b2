#pragma once

#include "core/values/either.h"
#include "game/base.h"
#include "platform/engine/render/components/inert_settings.h"
#include "platform/engine/scene/scene.h"

/// Reorders the 2D renderers of a loaded map: opaque fill-only shapes go early, and every sprite gets a small depth
/// offset ("_ZOffset") that follows its sorting order.
namespace game::RenderingOptimization {

/// A place in the sorting: the sorting layer's value, then the order within it.
struct SortableOrder {
    std::int32_t layer = 0, subLayer = 0;
    QEL_RECORD(SortableOrder, layer, subLayer)

    auto operator<=>(const SortableOrder& other) const {
        return layer != other.layer ? layer <=> other.layer : subLayer <=> other.subLayer;
    }
};

/// A sorting group with what it holds, sorted, or one renderer.
class Sortable {
public:
    SortableOrder order;
    Either<std::vector<Sortable>, Handle<Renderer>> item;

    /// A missing other sorts first.
    std::int32_t CompareTo(const Sortable* other) const;
};

/// Whether a shape draws only its fill: no edge sprite that any point of its spline picks.
bool isFillOnly(const SpriteShapeRenderer& renderer);
/// The sorted renderers below the roots of `scene`.
std::vector<Sortable> collect(const Scene& scene);

/// Gives fill-only shapes `fillMaterial` and the others, and plain sprites, `spriteMaterial`, with depth offsets from
/// 0.1 for the first runs down to 0 for the last.
void optimizeScene(const Scene& scene, Handle<Material> fillMaterial, Handle<Material> spriteMaterial);

} // namespace game::RenderingOptimization
