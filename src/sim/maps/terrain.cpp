/*
 * Works out from a baked map where a character can stand, what blocks it, and what kills or
 * launches it. `Terrain::of` collects walls, hazards and pads first, then samples the upper edges
 * of solids and one-way platforms and keeps the stretches where a body is clear of these and
 * inside the map's area. The tests for walls, death and pads share one model of the body, a box
 * that starts above the feet. Walls keep pointers to the map's objects, so the map must outlive
 * the terrain.
 */
#include "sim/maps/terrain.h"

#include <algorithm>

#include "platform/lockstep/math/fp_math.h"
#include "sim/data/loading/asset_catalog.h"
#include "sim/data/map/collider_data.h"

namespace detrix {
namespace {

using Kind = MapObjectKind;

constexpr FP halfWidth = 0.5_fp;
// About 40 degrees. Over half a body's width such a floor rises by 0.5 * tan(0.7), about 0.42,
// which is less than `legClearance`, so a slope does not block the body standing on it.
constexpr FP steepestFloor = 0.7_fp; // radians

/// The body floats this far above the feet.
constexpr FP legClearance = 0.5_fp;

// Feet at (3, 1) give a body from 2.5 to 3.5 across and from 1.5 to 3 in height.
Bounds bodyAt(FPVector2 feet) { return {feet.x - halfWidth, feet.y + legClearance, feet.x + halfWidth, feet.y + 2}; }

// Two neighbouring corners are enough, as the other two mirror them through the centre. Half sizes
// of 2 by 1 become 1 by 2 after a quarter turn.
Bounds boundsOf(const MapObject& object) {
    const FPVector2 a = rotate(object.extents, object.rotation);
    const FPVector2 b = rotate(FPVector2{object.extents.x, -object.extents.y}, object.rotation);
    const FP x = FPMath::max(FPMath::abs(a.x), FPMath::abs(b.x)) + object.radius;
    const FP y = FPMath::max(FPMath::abs(a.y), FPMath::abs(b.y)) + object.radius;
    return {object.position.x - x, object.position.y - y, object.position.x + x, object.position.y + y};
}

bool touchesSlanted(const MapObject& box, const Bounds& body) {
    const FPVector2 corners[] = {
        {body.left, body.bottom}, {body.right, body.bottom}, {body.left, body.top}, {body.right, body.top}};
    return std::ranges::any_of(corners, [&](FPVector2 corner) {
        // Turning the corner back into the box's own frame leaves a plain comparison with the half
        // sizes.
        const FPVector2 local = rotate(corner - box.position, -box.rotation);
        return FPMath::abs(local.x) < box.extents.x && FPMath::abs(local.y) < box.extents.y;
    });
}

bool isHarmful(const AssetObject* asset) {
    const auto* zone = assetCast<DamageOverTimeZoneData>(asset);
    return zone && (zone->damage.damagePerSecond > 0 || zone->instantDamage.isSome());
}

/// Adds the parts of the box's upper edge that are free to stand on.
void addFloors(Terrain& terrain, const MapObject& box, bool canDropThrough) {
    if (box.radius > 0 || FPMath::abs(box.rotation) > steepestFloor) return;
    // Keeps the whole body above the box. A box no wider than the body gets a single place, in its
    // middle.
    const FP reach = FPMath::max(box.extents.x - halfWidth, 0);
    const FPVector2 left = box.position + rotate(FPVector2{-reach, box.extents.y}, box.rotation);
    const FPVector2 right = box.position + rotate(FPVector2{reach, box.extents.y}, box.rotation);
    // Half a width of 3 gives a reach of 2.5 and 20 intervals of 0.25. At least one interval keeps
    // the division below from being by zero.
    const std::int32_t samples = std::max(FPMath::roundToInt(reach * 8), 1);

    bool open = false;
    for (std::int32_t i = 0; i <= samples; ++i) {
        const FPVector2 feet = left + (right - left) * i / samples;
        const bool wasOpen = open;
        open = !Terrain::isBlocked(terrain.walls, feet) && !terrain.isDeadly(feet) && !terrain.padAt(feet);
        // Each free stretch becomes a floor of its own: if only samples 8 to 10 of 0 to 20 are
        // blocked, the floors span 0 to 7 and 11 to 20.
        if (open && !wasOpen) terrain.floors.push_back({feet, feet, canDropThrough});
        if (open) terrain.floors.back().right = feet;
    }
}

} // namespace

FP Terrain::Floor::heightAt(FP x) const {
    // Also covers a floor of a single sample, whose ends coincide and would make the division
    // below one by zero.
    if (left.y == right.y) return left.y;
    return FPMath::lerp(left.y, right.y, (x - left.x) / (right.x - left.x));
}

Terrain Terrain::of(const BakedMap& map, const AssetCatalog& catalog) {
    const auto assetOf = [&](const MapObject& object) {
        return catalog.database().tryFind(map.map->staticColliders[object.colliderIndex.get()].staticData.asset.guid);
    };

    Terrain terrain;
    terrain.area = boundsOf({.position = map.area.offset, .extents = map.area.extents});
    for (const MapObject& solid : map.all(Kind::Solid)) terrain.walls.push_back({boundsOf(solid), &solid});
    for (const MapObject& zone : map.all(Kind::Zone)) {
        if (isHarmful(assetOf(zone))) terrain.hazards.push_back(boundsOf(zone));
    }
    for (const MapObject& pad : map.all(Kind::Launchpad)) {
        const LaunchpadData& data = map.extras->launchpads.data[pad.index];
        if (data.trigger && data.velocity) terrain.pads.push_back({boundsOf(pad), data.velocity.get()});
    }

    // Floors come last, because `addFloors` tests against the finished walls, hazards and pads.
    for (const MapObject& solid : map.all(Kind::Solid)) addFloors(terrain, solid, false);
    // One-way platforms are not among the walls, so a body can rise through them. One without data
    // of that type can be dropped through.
    for (const MapObject& platform : map.all(Kind::OneWay)) {
        const auto* data = assetCast<OneWayPlatformData>(assetOf(platform));
        addFloors(terrain, platform, !data || data->allowsJumpingDown);
    }
    return terrain;
}

std::vector<Terrain::Wall> Terrain::wallsIn(const Bounds& region) const {
    std::vector<Wall> near = walls;
    std::erase_if(near, [&](const Wall& wall) { return !wall.bounds.overlaps(region); });
    return near;
}

bool Terrain::isBlocked(std::span<const Wall> walls, FPVector2 feet) {
    const Bounds body = bodyAt(feet);
    for (const Wall& wall : walls) {
        // The bounds of an unturned box are exact; those of a turned one are too large, so its
        // corners need the closer test.
        if (wall.bounds.overlaps(body) && (wall.object->rotation == 0 || touchesSlanted(*wall.object, body)))
            return true;
    }
    return false;
}

bool Terrain::isDeadly(FPVector2 feet) const {
    const Bounds body = bodyAt(feet);
    // Sides and top are tested with the body, but the bottom with the feet, which are lower.
    if (body.left < area.left || body.right > area.right || feet.y < area.bottom || body.top > area.top) return true;
    return std::ranges::any_of(hazards, [&](const Bounds& hazard) { return hazard.overlaps(body); });
}

// With overlapping pads the first in the list wins. The result points into `pads`, so callers can
// compare addresses as long as the list is unchanged.
const Terrain::Pad* Terrain::padAt(FPVector2 feet) const {
    const Bounds body = bodyAt(feet);
    const auto found = std::ranges::find_if(pads, [&](const Pad& pad) { return pad.bounds.overlaps(body); });
    return found == pads.end() ? nullptr : &*found;
}

} // namespace detrix
