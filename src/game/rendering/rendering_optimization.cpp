/*
 * Turns a scene's hierarchy into a sorted tree, numbers that tree in sorting order, then writes
 * materials and depth offsets back to the renderers. `collect` builds the tree, in which a sorting
 * group is a single entry holding its own sorted list. `Numbering` walks it in runs, stretches of
 * equal order, and raises the offset when it closes a run with a fill-only shape. `optimizeScene`
 * needs the finished numbering, because the largest offset scales the depths.
 */
#include "game/rendering/rendering_optimization.h"

#include <algorithm>

#include "platform/engine/render/components/sprite_renderer.h"
#include "platform/engine/scene/node.h"

namespace game::RenderingOptimization {
namespace {

constexpr std::string_view zOffset = "_ZOffset";
/// The engine reads no render queue; kept on the material for tools, as the opaque queue less the offset.
constexpr std::string_view renderQueue = "_RenderQueue";
constexpr std::int32_t opaqueQueue = 2000;

SortableOrder orderOf(const kestrum::Sortable& sortable) {
    return {sortable.sortingLayer.value, sortable.sortingOrder};
}

// Stable, so entries of equal order stay as the hierarchy walk met them.
void sortList(std::vector<Sortable>& list) {
    std::ranges::stable_sort(list, [](const Sortable& a, const Sortable& b) { return a.order < b.order; });
}

// A group's node is visited twice: once to open the group, then with `collecting` set to it, so
// the first test fails and the node's own renderer lands in the inner list. Without that the
// recursion would not end. Children get null, so a nested group opens its own list.
void collectBelow(const SceneNode& node, const SortingGroup* collecting, std::vector<Sortable>& into) {
    if (const auto group = node.getComponent<SortingGroup>(); group && group.get() != collecting) {
        std::vector<Sortable> inner;
        collectBelow(node, group.get(), inner);
        sortList(inner);
        into.push_back({orderOf(*group), Either<std::vector<Sortable>, Handle<Renderer>>::Left(std::move(inner))});
        return;
    }
    if (const auto renderer = node.getComponent<Renderer>()) {
        into.push_back({orderOf(*renderer), Either<std::vector<Sortable>, Handle<Renderer>>::Right(renderer)});
    }
    for (const auto* child : node.childPointers()) collectBelow(*child, nullptr, into);
}

struct Numbering {
    std::int32_t idxMax = 0, offsetMax = 0;
    std::vector<std::int32_t> idxToOffset;
    std::vector<std::pair<std::int32_t, Handle<Renderer>>> recorded;

    // Three entries of orders 0, 1 and 2, the first and last being fill-only shapes, get indices
    // 1, 2 and 3; index 0 is the empty run that the first entry closes. Their offsets become 1, 1
    // and 2, so the depths are 0.05, 0.05 and 0. A group's list continues the same counters.
    void walk(const std::vector<Sortable>& list) {
        SortableOrder current{-1, 0};
        bool hasFillOnly = false;
        // Pushes one offset per index, so by the end of the walk `idxToOffset` covers the indices
        // in `recorded`.
        const auto finishRun = [&] {
            if (hasFillOnly) ++offsetMax;
            idxToOffset.push_back(offsetMax);
            ++idxMax;
        };
        for (const auto& entry : list) {
            if (entry.order != current) {
                finishRun();
                current = entry.order;
                hasFillOnly = false;
            }
            if (entry.item.isLeft()) {
                walk(entry.item.leftOrThrow());
                continue;
            }
            const auto& renderer = entry.item.rightOrThrow();
            recorded.emplace_back(idxMax, renderer);
            if (const auto shape = renderer.as<SpriteShapeRenderer>(); shape && isFillOnly(*shape)) hasFillOnly = true;
        }
        finishRun();
    }
};

} // namespace

std::int32_t Sortable::CompareTo(const Sortable* other) const {
    if (!other) return 1;
    const auto order3 = order <=> other->order;
    return order3 < 0 ? -1 : order3 > 0 ? 1 : 0;
}

bool isFillOnly(const SpriteShapeRenderer& renderer) {
    if (renderer.edgeSprites.empty()) return true;
    for (const auto& point : renderer.spline) {
        // An index outside the list falls back to sprite 0, which exists because an empty list has
        // already returned.
        const auto index =
            point.spriteIndex >= 0 && static_cast<std::size_t>(point.spriteIndex) < renderer.edgeSprites.size()
                ? static_cast<std::size_t>(point.spriteIndex)
                : 0;
        if (renderer.edgeSprites[index]) return false;
    }
    return true;
}

std::vector<Sortable> collect(const Scene& scene) {
    std::vector<Sortable> roots;
    for (const auto* root : scene.rootPointers()) collectBelow(*root, nullptr, roots);
    sortList(roots);
    return roots;
}

void optimizeScene(const Scene& scene, Handle<Material> fillMaterial, Handle<Material> spriteMaterial) {
    Numbering numbering;
    numbering.walk(collect(scene));
    for (const auto& [idx, renderer] : numbering.recorded) {
        if (!renderer) continue;
        const auto offset = numbering.idxToOffset[static_cast<std::size_t>(idx)];
        // Without fill-only shapes every offset is 0: all get the depth offset of the first run.
        const float z = numbering.offsetMax == 0
                            ? 0.1f
                            : 0.1f - static_cast<float>(offset) / static_cast<float>(numbering.offsetMax) * 0.1f;
        if (const auto shape = renderer.as<SpriteShapeRenderer>()) {
            const bool fillOnly = isFillOnly(*shape);
            shape->sharedMaterial = fillOnly ? fillMaterial : spriteMaterial;
            // Drops the shape's earlier overrides, whereas a sprite keeps its own and gains the
            // offset.
            shape->propertyBlock = {};
            shape->propertyBlock.setFloat(zOffset, z);
            if (fillOnly && shape->sharedMaterial) {
                shape->material()->setFloat(renderQueue, static_cast<float>(opaqueQueue - offset));
            }
        } else if (const auto sprite = renderer.as<SpriteRenderer>()) {
            sprite->sharedMaterial = spriteMaterial;
            sprite->propertyBlock.setFloat(zOffset, z);
        }
    }
}

} // namespace game::RenderingOptimization
