#include "game/match/look/map_look.h"

#include "game/character/appearance.h"
#include "platform/engine/content/registration.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/system/debug.h"
#include "sim/maps/baked_map.h"

namespace game {
namespace {

/// The match camera's distance from the plane of play, and its furthest in a deployment drop.
constexpr float cameraDistance = 15, widestCameraDistance = 30;
/// Half the view's width over its distance, at 60 degrees of height and the widest screens (2340x1080).
constexpr float halfWidthPerDistance = 0.578f * 2.17f, halfHeightPerDistance = 0.578f;

/// A solid as the ground sees it: an upright or turned box.
struct Box {
    Vector2 centre, half;
    float angle = 0;
    bool plain = true;
    /// Drawn on beyond the area.
    bool extended = false;

    Vector2 axisX() const { return {std::cos(angle), std::sin(angle)}; }
    Vector2 axisY() const { return {-std::sin(angle), std::cos(angle)}; }
    /// Counter-clockwise from the lower left.
    std::array<Vector2, 4> corners() const {
        const Vector2 x = axisX() * half.x, y = axisY() * half.y;
        return {centre - x - y, centre + x - y, centre + x + y, centre - x + y};
    }
};

/// How far ground that rests on an edge of the area is drawn on beyond it, out of every view.
constexpr float footing = 30;

/// The solids, those on an edge of the area drawn on beyond it as far as `footing`.
std::vector<Box> solidsOf(const BakedMap& map) {
    const Vector2 low = toVector2(map.area.offset - map.area.extents),
                  high = toVector2(map.area.offset + map.area.extents);
    std::vector<Box> boxes;
    for (const MapObject& object : map.all(MapObjectKind::Solid)) {
        if (object.radius.raw > 0) continue;
        Box box{toVector2(object.position), toVector2(object.extents), object.rotation.asFloat(), object.look.empty()};
        if (box.plain && box.angle == 0) {
            Vector2 from = box.centre - box.half, to = box.centre + box.half;
            constexpr float near = 0.01f;
            if (from.x <= low.x + near) from.x -= footing;
            if (from.y <= low.y + near) from.y -= footing;
            if (to.x >= high.x - near) to.x += footing;
            if (to.y >= high.y - near) to.y += footing;
            box.extended = from != box.centre - box.half || to != box.centre + box.half;
            box.centre = (from + to) * 0.5f;
            box.half = (to - from) * 0.5f;
        }
        boxes.push_back(box);
    }
    return boxes;
}

/// The part of the segment from `a` to `b`, as a range of 0..1, that lies inside `box`; empty when low >= high.
std::pair<float, float> clipInside(Vector2 a, Vector2 b, const Box& box) {
    float low = 0, high = 1;
    const Vector2 axes[] = {box.axisX(), box.axisY()};
    const float halves[] = {box.half.x, box.half.y};
    for (int i = 0; i < 2; ++i) {
        const float start = Vector2::dot(a - box.centre, axes[i]), along = Vector2::dot(b - a, axes[i]);
        // -half <= start + t * along <= half
        if (std::abs(along) < 1e-6f) {
            if (std::abs(start) > halves[i]) return {1, 0};
            continue;
        }
        float t0 = (-halves[i] - start) / along, t1 = (halves[i] - start) / along;
        if (t0 > t1) std::swap(t0, t1);
        low = std::max(low, t0);
        high = std::min(high, t1);
    }
    return {low, high};
}

/// The stretches of 0..1 along the side from `a` to `b` that no other solid covers just outside it.
std::vector<std::pair<float, float>> openStretches(Vector2 a, Vector2 b, Vector2 outward, const std::vector<Box>& boxes,
                                                   size_t self) {
    // Just outside, so that a solid that only touches the side still covers it.
    constexpr float probe = 0.05f;
    std::vector<std::pair<float, float>> open{{0.f, 1.f}};
    for (size_t i = 0; i < boxes.size() && !open.empty(); ++i) {
        if (i == self) continue;
        const auto [low, high] = clipInside(a + outward * probe, b + outward * probe, boxes[i]);
        if (low >= high) continue;
        std::vector<std::pair<float, float>> rest;
        for (const auto& [from, to] : open) {
            if (from < low) rest.emplace_back(from, std::min(to, low));
            if (to > high) rest.emplace_back(std::max(from, high), to);
        }
        open = std::move(rest);
    }
    std::erase_if(open,
                  [&](const auto& stretch) { return (stretch.second - stretch.first) * (b - a).magnitude() < 0.2f; });
    return open;
}

/// A copy of `prototype` along the stretch, its sprites of width 1 made as long as the stretch.
void layAlong(const Handle<SceneNode>& prototype, Vector2 from, Vector2 to, Vector2 outward, SceneNode& parent) {
    const auto edge = instantiate(prototype, &parent);
    const Vector2 middle = (from + to) * 0.5f;
    edge->transform().setLocalPosition({middle.x, middle.y, 0});
    edge->transform().setLocalEulerAngles({0, 0, std::atan2(outward.y, outward.x) * math::rad2Deg - 90});
    const float length = (to - from).magnitude();
    for (const auto& sprite : edge->getComponentsInChildren<SpriteRenderer>(true))
        if (sprite->size.x == 1) sprite->size.x = length;
}

/// A fraction in 0..1 that depends only on its arguments, so that the ground looks the same in every match.
float scatter(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    std::uint32_t h = a * 0x9e3779b1u ^ (b + 0x7f4a7c15u) * 0x85ebca6bu ^ (c + 0x165667b1u) * 0xc2b2ae35u;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    return static_cast<float>(h & 0xffffff) / 0x1000000;
}

/// The ground's texture over one box, in its own frame; the edges keep a margin so that bands and outlines stay clear.
void scatterDetails(const GroundLook& look, const Box& box, Rect seen, std::uint32_t seed, SceneNode& parent) {
    if (look.details.empty() || look.detailSpacing <= 0) return;
    constexpr float margin = 0.7f;
    const Vector2 inner = box.half - Vector2::one * margin;
    if (inner.x <= 0 || inner.y <= 0) return;
    const int columns = std::max(1, static_cast<int>(inner.x * 2 / look.detailSpacing));
    const int rows = std::max(1, static_cast<int>(inner.y * 2 / look.detailSpacing));
    const Vector2 cell{inner.x * 2 / columns, inner.y * 2 / rows};
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const auto key = static_cast<std::uint32_t>(row * 4096 + column);
            // About a third of the cells stay bare, so that no grid shows.
            if (scatter(seed, key, 0) < 0.35f) continue;
            const Vector2 local =
                -inner + Vector2{(column + scatter(seed, key, 1)) * cell.x, (row + scatter(seed, key, 2)) * cell.y};
            const Vector2 at = box.centre + box.axisX() * local.x + box.axisY() * local.y;
            if (!seen.contains(at)) continue;
            const auto piece = SceneNode::create("Detail", &parent);
            piece->transform().setLocalPosition({at.x, at.y, 0});
            piece->transform().setLocalEulerAngles({0, 0, box.angle * math::rad2Deg});
            const auto sprite = piece->addComponent<SpriteRenderer>();
            const auto which = static_cast<size_t>(scatter(seed, key, 3) * look.details.size());
            sprite->sprite = look.details[std::min(which, look.details.size() - 1)];
            sprite->flipX = scatter(seed, key, 4) < 0.5f;
            piece->transform().setLocalScale(Vector3::one * (1 + scatter(seed, key, 5) * 0.6f));
            sprite->sortingOrder = look.outlineOrder + 11;
        }
    }
}

float number(const AssetNode& node) { return std::stof(node.scalar()); }

/// A decoration's point: `at`, `base`, or the bare list.
Option<Vector2> pointOf(const AssetNode& entry) {
    const AssetNode* point = entry.isList() ? &entry : nullptr;
    if (entry.isMap()) {
        point = entry.find("at");
        if (!point) point = entry.find("base");
    }
    if (!point || !point->isList() || point->items().size() < 2) return None;
    return some(Vector2{number(point->items()[0]), number(point->items()[1])});
}

Handle<SceneNode> decorTemplate(std::string_view theme, std::string_view look) {
    for (const std::string& path :
         {format("templates/map/{0}/decor/{1}", theme, look), format("templates/map/decor/{0}", look)})
        if (Resources::exists(path)) return Resources::load<SceneNode>(path);
    return nullptr;
}

void placeDecor(const BakedMap& map, const AssetNode* list, bool twins, SceneNode& parent) {
    if (!list || !list->isList()) return;
    for (const AssetNode& entry : list->items()) {
        const AssetNode* look = entry.isMap() ? entry.find("look") : nullptr;
        const auto at = pointOf(entry);
        if (!look || !look->isScalar() || at.isNone()) continue;
        const auto prototype = decorTemplate(map.theme, look->scalar());
        if (!prototype) {
            Debug::logWarning(format("The map {0} has no picture for the decoration '{1}' ({2}).", map.name,
                                     look->scalar(), entry.location()));
            continue;
        }
        for (const bool twin : {false, true}) {
            if (twin && !twins) break;
            const auto view = instantiate(prototype, &parent);
            const Vector3 own = view->transform().localPosition();
            const Vector2 point = twin ? Vector2{-at.get().x, at.get().y} : at.get();
            view->transform().setLocalPosition({point.x + (twin ? -own.x : own.x), point.y + own.y, own.z});
            // A twin faces the other way, as the rest of its half does.
            if (twin) {
                const Vector3 scale = view->transform().localScale();
                view->transform().setLocalScale({-scale.x, scale.y, scale.z});
            }
            view->setName(format("{0}{1}", look->scalar(), twin ? " twin" : ""));
        }
    }
}

Handle<SceneNode> themed(std::string_view theme, std::string_view kind) {
    for (const std::string& path : {format("templates/map/{0}/{1}", theme, kind), format("templates/map/{0}", kind)})
        if (Resources::exists(path)) return Resources::load<SceneNode>(path);
    return nullptr;
}

} // namespace

void GroundLook::dress(const BakedMap& map) {
    const auto boxes = solidsOf(map);
    const auto outlines = SceneNode::create("Outlines", &node());
    const auto edges = SceneNode::create("Edges", &node());
    const auto texture = SceneNode::create("Texture", &node());
    // What a camera in the area can see of the ground beyond it.
    constexpr float beyond = 12;
    const Vector2 low = toVector2(map.area.offset - map.area.extents) - Vector2::one * beyond;
    const Rect seen = Rect::minMax(low, toVector2(map.area.offset + map.area.extents) + Vector2::one * beyond);
    const auto white = Resources::load<Sprite>("art/white");
    for (size_t i = 0; i < boxes.size(); ++i) {
        const Box& box = boxes[i];
        if (!box.plain) continue;
        const auto ink = SceneNode::create(format("Outline {0}", i), outlines);
        ink->transform().setLocalPosition({box.centre.x, box.centre.y, 0});
        ink->transform().setLocalEulerAngles({0, 0, box.angle * math::rad2Deg});
        const auto sprite = ink->addComponent<SpriteRenderer>();
        sprite->sprite = white;
        sprite->color = outline;
        sprite->size = box.half * 2.f + Vector2::one * (outlineWidth * 2);
        sprite->sortingOrder = outlineOrder;
        // Beyond the area, the mass goes on in the solids' own picture.
        if (fill && box.extended) {
            const auto footing = instantiate(fill, outlines);
            footing->transform().setLocalPosition({box.centre.x, box.centre.y, 0});
            for (const auto& part : footing->getComponentsInChildren<SpriteRenderer>(true))
                if (part->size == Vector2::one) {
                    part->size = box.half * 2.f;
                    // Behind the solid's own view, which keeps its tiling.
                    part->sortingOrder -= 1;
                }
        }

        scatterDetails(*this, box, seen, static_cast<std::uint32_t>(i), *texture);

        const auto corners = box.corners();
        for (size_t side = 0; side < 4; ++side) {
            const Vector2 a = corners[side], b = corners[(side + 1) % 4];
            const Vector2 along = (b - a).normalized(), outward{along.y, -along.x};
            // Tops are what can be walked on; undersides what hangs over a gap.
            const Handle<SceneNode>& prototype = outward.y > 0.7f ? top : outward.y < -0.7f ? underside : nullptr;
            // A side that lies beyond every view, such as the foot of ground drawn on below the area, needs none.
            const float level = (a.y + b.y) / 2;
            if (!prototype || level < seen.y || level > seen.yMax()) continue;
            // Left to right for a top, so that its pictures stand upright.
            const Vector2 from = outward.y > 0 ? b : a, to = outward.y > 0 ? a : b;
            for (const auto& [low, high] : openStretches(from, to, outward, boxes, i))
                layAlong(prototype, Vector2::lerp(from, to, low), Vector2::lerp(from, to, high), outward, *edges);
        }
    }
}

void MapBackdrop::fit(const detrix::MapSize& area) {
    const Vector2 half = toVector2(area.extents), centre = toVector2(area.offset);
    transform().setLocalPosition({centre.x, centre.y - half.y, 0});
    transform().setLocalEulerAngles({});
    transform().setLocalScale(Vector3::one);
    int order = 0;
    for (const Layer& layer : layers) {
        if (!layer.sprite) continue;
        const auto strip = SceneNode::create("Layer", &node());
        strip->transform().setLocalPosition({0, 0, layer.depth});
        // How far the view reaches sideways and down at that depth, wherever the camera is in the area.
        const float reach = (layer.depth + widestCameraDistance);
        const float width = half.x * 2 + reach * halfWidthPerDistance * 2;
        const float drop = reach * halfHeightPerDistance * 2;
        const auto add = [&](Handle<Sprite> sprite, Color color, Vector2 at, Vector2 size) {
            const auto piece = SceneNode::create("Piece", strip);
            piece->transform().setLocalPosition({at.x, at.y, 0});
            const auto renderer = piece->addComponent<SpriteRenderer>();
            renderer->sprite = sprite;
            renderer->color = color;
            renderer->size = size;
            renderer->sortingLayer = SortingLayer::named(layer.fill ? "Sky" : "Background");
            renderer->sortingOrder = order++;
        };
        if (layer.fill) {
            add(layer.sprite, layer.color, {0, half.y}, {width, half.y * 2 + drop * 2});
            continue;
        }
        const Vector2 size = layer.sprite->localRect().size();
        const float step = layer.spacing > 0 ? layer.spacing : size.x;
        if (layer.below.a > 0) {
            const float depthBelow = drop + 2;
            add(Resources::load<Sprite>("art/white"), layer.below, {0, layer.height - depthBelow / 2 + 0.02f},
                {width, depthBelow});
        }
        const int copies = static_cast<int>(std::ceil(width / step / 2));
        for (int i = -copies; i <= copies; ++i) add(layer.sprite, layer.color, {i * step, layer.height}, {});
    }
}

void dressMap(const BakedMap& map, SceneNode& root) {
    if (const auto backdrop = root.getComponentInChildren<MapBackdrop>(true)) backdrop->fit(map.area);
    if (const auto prototype = themed(map.theme, "ground")) {
        const auto ground = instantiate(prototype, &root);
        if (const auto look = ground->getComponent<GroundLook>()) look->dress(map);
    }
    const auto decor = SceneNode::create("Decor", &root);
    placeDecor(map, map.source.find("decor"), false, *decor);
    if (const AssetNode* mirror = map.source.find("mirror")) placeDecor(map, mirror->find("decor"), true, *decor);
}

void registerLookTypes() { registerObjectTypes<GroundLook, MapBackdrop>(); }

} // namespace game
