#pragma once

#include <bit>
#include <span>

#include "platform/lockstep/physics/collision/placed_shape.h"
#include "platform/lockstep/physics/map.h"
#include "platform/lockstep/physics/settings.h"

namespace lockstep {

/// A map's colliders in world space, found by area in constant time and always in the order of their ids.
///
/// Each axis is cut into strips, and each strip knows, as bit sets, which colliders begin by its end and which end
/// after its beginning. Those near an area are the intersection of four such sets.
class StaticIndex {
public:
    struct Collider {
        LayerMask layer = 0;
        const StaticColliderData* data = nullptr;
        const PhysicsMaterial* material = nullptr;
        PlacedShape shape;
    };

    /// Keeps pointers into `colliders`, of which there are at most `Map::maxStaticColliders`.
    explicit StaticIndex(std::span<const MapStaticCollider> colliders);

    /// Calls `visit(collider)` for each one on `layers` whose bounds overlap `area`.
    template <class Visit>
    void forEachIn(const Bounds& area, LayerMask layers, Visit&& visit) const {
        const Set& left = x_.beginningBy(area.max.x);
        const Set& right = x_.endingFrom(area.min.x);
        const Set& below = y_.beginningBy(area.max.y);
        const Set& above = y_.endingFrom(area.min.y);
        for (size_t word = 0; word * wordBits < colliders_.size(); ++word) {
            for (uint64_t near = left[word] & right[word] & below[word] & above[word]; near != 0; near &= near - 1) {
                const Collider& collider = colliders_[word * wordBits + std::countr_zero(near)];
                if ((collider.layer & layers) && collider.shape.bounds.overlaps(area)) visit(collider);
            }
        }
    }

private:
    static constexpr size_t wordBits = 64;
    using Set = std::array<uint64_t, Map::maxStaticColliders / wordBits>;

    class Axis {
    public:
        void build(std::span<const Collider> colliders, FP FPVector2::*coordinate);
        const Set& beginningBy(FP position) const { return begun_[strip(position)]; }
        const Set& endingFrom(FP position) const { return unended_[strip(position)]; }

    private:
        static constexpr int64_t stripCount = 256;

        int64_t strip(FP position) const {
            const int64_t index = (position - origin_).raw >> stripBits_;
            return index < 0 ? 0 : index < stripCount ? index : stripCount - 1;
        }

        FP origin_;
        int stripBits_ = 0;
        std::array<Set, stripCount> begun_{};
        std::array<Set, stripCount> unended_{};
    };

    std::vector<Collider> colliders_;
    Axis x_;
    Axis y_;
};

} // namespace lockstep
