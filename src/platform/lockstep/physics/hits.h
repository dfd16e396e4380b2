#pragma once

#include <vector>

#include "platform/lockstep/physics/map.h"

namespace lockstep {

/// One shape that a query met.
struct DynamicHit {
    /// The `BodySlot::entity` of the body, or null for a map collider.
    void* entity = nullptr;
    /// Null for a body.
    const StaticColliderData* staticData = nullptr;
    /// For a cast, where it enters the shape. For a circle overlap, the shape's point nearest to the circle's centre;
    /// for any other overlap, the deepest point of contact.
    FPVector2 point;
    /// Of unit length, out of the shape.
    FPVector2 normal;

    template <class Entity>
    Entity* entityAs() const {
        return static_cast<Entity*>(entity);
    }
    /// Only for map colliders: ask a body itself.
    bool isTrigger() const { return staticData && staticData->isTrigger; }
    /// 0 for a body.
    int32_t colliderId() const { return staticData ? staticData->colliderId : 0; }
};

/// The result of one query. Its memory is borrowed from a pool of the thread, so lists nest and do not allocate.
class DynamicHits {
public:
    DynamicHits() = default;
    DynamicHits(DynamicHits&&) = default;
    DynamicHits& operator=(DynamicHits&& other) noexcept {
        hits_.swap(other.hits_);
        return *this;
    }
    ~DynamicHits() {
        if (hits_.capacity() != 0) giveBack();
    }

    void add(const DynamicHit& hit) {
        if (hits_.size() == hits_.capacity()) makeRoom();
        hits_.push_back(hit);
    }

    int size() const { return static_cast<int>(hits_.size()); }
    bool empty() const { return hits_.empty(); }
    /// Throws for an index outside the list.
    const DynamicHit& operator[](int index) const;
    const DynamicHit* begin() const { return hits_.data(); }
    const DynamicHit* end() const { return hits_.data() + hits_.size(); }

private:
    /// Borrows a list from the pool for the first hit.
    void makeRoom();
    void giveBack();

    std::vector<DynamicHit> hits_;
};

} // namespace lockstep
