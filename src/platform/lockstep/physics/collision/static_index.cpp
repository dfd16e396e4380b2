/*
 * Builds the lookup of a map's colliders. Each is placed in world space once, those without a
 * shape are dropped, and then both axes mark in their strips where every remaining one begins and
 * ends. Bit i of a set stands for `colliders_[i]`, so the list must be complete before the axes
 * are built.
 */
#include "platform/lockstep/physics/collision/static_index.h"

namespace lockstep {
namespace {

bool place(const MapStaticCollider& collider, PlacedShape& shape) {
    const Transform2D pose{collider.position, collider.rotation};
    if (collider.shape.type != DynamicShapeType::Polygon) return shape.place(collider.shape.createShape(), pose);
    // The map may be loaded before its polygons are.
    PolygonCollider polygon = *collider.shape.polygon;
    // Called on the copy, since the map's collider is const here.
    polygon.loaded();
    shape.placePolygon(polygon, pose);
    return true;
}

} // namespace

StaticIndex::StaticIndex(std::span<const MapStaticCollider> colliders) {
    for (const MapStaticCollider& source : colliders) {
        Collider collider{layerBit(source.staticData.layer), &source.staticData, source.material.instance()};
        if (place(source, collider.shape)) colliders_.push_back(collider);
    }
    // `build` reads the first collider, so it needs at least one.
    if (colliders_.empty()) return;
    x_.build(colliders_, &FPVector2::x);
    y_.build(colliders_, &FPVector2::y);
}

void StaticIndex::Axis::build(std::span<const Collider> colliders, FP FPVector2::*coordinate) {
    Bounds all = colliders.front().shape.bounds;
    for (const Collider& collider : colliders) {
        all = all.including(collider.shape.bounds.min).including(collider.shape.bounds.max);
    }
    origin_ = all.min.*coordinate;
    // The least shift that brings the whole range below `stripCount`: a raw range of 1000 gives
    // 1000 / 256 = 3, so 2 bits, and 1000 >> 2 = 250.
    stripBits_ = std::bit_width(static_cast<uint64_t>((all.max.*coordinate - origin_).raw / stripCount));

    for (size_t i = 0; i < colliders.size(); ++i) {
        const Bounds& bounds = colliders[i].shape.bounds;
        const uint64_t bit = uint64_t{1} << (i % wordBits);
        // A collider over strips 3 to 5 is marked in `begun_` from 3 up and in `unended_` from 5
        // down, so both sets hold it just for 3 to 5.
        for (int64_t at = strip(bounds.min.*coordinate); at < stripCount; ++at) begun_[at][i / wordBits] |= bit;
        for (int64_t at = strip(bounds.max.*coordinate); at >= 0; --at) unended_[at][i / wordBits] |= bit;
    }
}

} // namespace lockstep
