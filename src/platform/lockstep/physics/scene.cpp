/*
 * Answers segment and overlap queries against a frame's bodies and the map's static colliders, and
 * passes steps on to a `Stepper`. A query wraps its input in a probe, and `query` runs that over
 * the live slots and then the static index, with the cheap bounds tests before the exact one. Two
 * caches serve this: the list of live slots, which the owner must reset or extend as entities come
 * alive, and values read from the assets, which are dropped once another database is installed.
 * Const queries fill both without a lock, so one scene must not be queried from several threads at
 * once.
 */
#include "platform/lockstep/physics/scene.h"

#include <algorithm>
#include <cassert>
#include <ranges>

#include "platform/lockstep/physics/collision/manifold.h"
#include "platform/lockstep/physics/collision/segment.h"
#include "platform/lockstep/physics/collision/static_index.h"
#include "platform/lockstep/physics/dynamics/stepper.h"

namespace lockstep {
namespace {

// True if any bit of `option` is set, so a combined `option` asks for either of its parts.
bool has(QueryOptions options, QueryOptions option) {
    return (static_cast<uint8_t>(options) & static_cast<uint8_t>(option)) != 0;
}

// One of the two probe types that `query` accepts. `bounds` narrows the search of the static
// index, `mayMeet` is the cheap test that may say yes too often, and `meets` decides and fills in
// the hit.
class CastProbe {
public:
    CastProbe(FPVector2 from, FPVector2 to) : segment_(from, to) {}

    const Bounds& bounds() const { return segment_.bounds(); }
    bool mayMeet(const Bounds& box) const { return segment_.mayCross(box); }

    bool meets(const PlacedShape& shape, DynamicHit& hit) const {
        Segment::Entry entry;
        if (!segment_.enters(shape, entry)) return false;
        hit.point = entry.point;
        hit.normal = entry.normal;
        return true;
    }

private:
    Segment segment_;
};

// Keeps a reference to the placed shape, which must therefore outlive the probe; the callers hold
// it in a local variable.
class OverlapProbe {
public:
    /// Without `contacts` the hits need no point, which spares the shape test between boxes along the axes.
    OverlapProbe(const PlacedShape& own, bool contacts) : own_(own), plainBox_(contacts ? No : Unknown) {}

    const Bounds& bounds() const { return own_.bounds; }
    bool mayMeet(const Bounds& box) const { return own_.bounds.overlaps(box); }

    bool meets(const PlacedShape& shape, DynamicHit& hit) const {
        // Most queries meet no shape, so the own shape is looked at only once one is met.
        if (plainBox_ == Unknown) plainBox_ = isUprightBox(own_) ? Yes : No;
        // An upright box fills its bounds exactly, so their overlap is the answer. The hit gets no
        // point or normal here, which is why a probe that wants contacts starts at `No` and never
        // comes this way.
        if (plainBox_ == Yes && isUprightBox(shape)) return own_.bounds.overlaps(shape.bounds);
        Manifold manifold;
        if (!collide(own_, shape, 0, manifold)) return false;
        hit.normal = manifold.normal;
        // For a circle the point lies against the normal from the centre, at the radius less the
        // penetration: radius 2 and penetration 0.5 give a distance of 1.5. Where the penetration
        // exceeds the radius, the point stays at the centre.
        hit.point = own_.isCircle()
                        ? own_.centre - manifold.normal * FPMath::max(0, own_.radius - manifold.penetration())
                        : manifold.points[0].position;
        return true;
    }

private:
    const PlacedShape& own_;
    mutable enum { Unknown, Yes, No } plainBox_;
};

} // namespace

DynamicScene::DynamicScene(std::vector<BodySlot> slots, IsLive isLive, const PhysicsSettings& settings,
                           const AssetRef<Map>& map)
    : slots_(std::move(slots)), isLive_(isLive), settings_(settings), map_(map) {
    // `live_` holds a slot at most once, so with this it never has to grow later.
    live_.reserve(slots_.size());
    slotOfEntity_.reserve(slots_.size());
    for (size_t i = 0; i < slots_.size(); ++i) slotOfEntity_.emplace_back(slots_[i].entity, static_cast<int>(i));
    // Sorted by address for the binary search in `cameAlive`. `std::less` orders pointers even to
    // unrelated objects, which a plain `<` does not promise.
    std::ranges::sort(slotOfEntity_, std::less{}, [](const auto& entry) { return entry.first; });
}

void DynamicScene::cameAlive(const void* entity) {
    // With the list unknown, the next query asks all slots anyway.
    if (!liveKnown_) return;
    const auto found =
        std::ranges::lower_bound(slotOfEntity_, entity, std::less{}, [](const auto& entry) { return entry.first; });
    if (found == slotOfEntity_.end() || found->first != entity) return;
    // The list must stay ascending and free of duplicates: slot 2 added to {0, 3} gives {0, 2, 3}.
    // A second entry for a slot would report its body twice.
    const auto at = std::ranges::lower_bound(live_, found->second);
    if (at == live_.end() || *at != found->second) live_.insert(at, found->second);
}

void DynamicScene::forgetDead() {
    // This only saves time, since `query` asks again whether an entity is live before it reports
    // its body.
    if (liveKnown_) std::erase_if(live_, [this](int index) { return !isLive_(slots_[index].entity); });
}

// Defined here because destroying the `unique_ptr` needs the complete `Stepper`, which the header
// only declares.
DynamicScene::~DynamicScene() = default;

void DynamicScene::findLive() const {
    live_.clear();
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (isLive_(slots_[i].entity)) live_.push_back(static_cast<int>(i));
    }
    liveKnown_ = true;
}

// Checks one direction only: a live slot must be in the list, while a dead one may linger there.
bool DynamicScene::missesNoLiveSlot() const {
    return std::ranges::all_of(std::views::iota(size_t{0}, slots_.size()), [&](size_t i) {
        return !isLive_(slots_[i].entity) || std::ranges::binary_search(live_, static_cast<int>(i));
    });
}

void DynamicScene::step(FP deltaTime, ContactListener& listener) {
    if (!stepper_) stepper_ = std::make_unique<Stepper>(*this);
    stepper_->step(deltaTime, listener);
}

// Called by every query.
inline void DynamicScene::rememberAssets() const {
    if (assetLookup::installed() != assetsSeen_) forgetAssets();
}

inline const StaticIndex& DynamicScene::knownStatics() const {
    // Set only for a map that is not empty.
    if (statics_ && staticsMapId_ == map_.id) return *statics_;
    return readStatics();
}

// Called for every live slot of every query, so the look-up is inlined and the first reading is not.
inline FP DynamicScene::knownReach(const DynamicShape& shape) const {
    // The sum is never below the true radius and needs no root: a box with extents 3 and 4 gives
    // 7, where the exact value is 5.
    if (shape.type != DynamicShapeType::Polygon)
        return FPMath::abs(shape.radius) + FPMath::abs(shape.extents.x) + FPMath::abs(shape.extents.y);
    const auto id = static_cast<size_t>(shape.polygon.id);
    if (id < polygonReach_.size() && polygonReach_[id] >= 0) return polygonReach_[id];
    return readReach(shape);
}

template <class Probe, class Found>
void DynamicScene::query(const Probe& probe, LayerMask layers, QueryOptions options, Found&& found) const {
    // Once a query, not once a body.
    rememberAssets();
    bool goOn = true;
    // The hit comes by value, already naming its entity or collider, and `meets` adds the
    // geometry.
    const auto test = [&](const PlacedShape& shape, DynamicHit hit) {
        if (!probe.meets(shape, hit)) return;
        if (has(options, QueryOptions::SkipContacts)) hit.point = FPVector2::zero;
        if (has(options, QueryOptions::SkipNormals | QueryOptions::SkipContacts)) hit.normal = FPVector2::zero;
        goOn = found(hit);
    };
    if (!has(options, QueryOptions::SkipDynamics)) {
        PlacedShape shape;
        for (const int index : liveSlots()) {
            const BodySlot& slot = slots_[index];
            const DynamicBody& body = *slot.body;
            if (!body.enabled || !(layerBit(body.layer) & layers)) continue;
            // A box of this reach around the position covers the shape at any rotation, so most
            // bodies can be passed over before their shape is placed.
            if (!probe.mayMeet(Bounds::around(slot.transform->position, knownReach(body.shape)))) continue;
            // The list may still hold entities that have died, so liveness is asked again here,
            // after the cheaper tests.
            if (!isActive(slot) || !shape.place(body.shape, *slot.transform)) continue;
            test(shape, {.entity = slot.entity});
            if (!goOn) return;
        }
    }
    if (!has(options, QueryOptions::SkipStatics)) {
        knownStatics().forEachIn(probe.bounds(), layers, [&](const StaticIndex::Collider& collider) {
            // The callback has no way to end the visit, so after `found` has returned false the
            // remaining colliders are merely skipped.
            if (goOn && probe.mayMeet(collider.shape.bounds)) test(collider.shape, {.staticData = collider.data});
        });
    }
}

template <class Probe>
DynamicHits DynamicScene::list(const Probe& probe, LayerMask layers, QueryOptions options) const {
    DynamicHits hits;
    query(probe, layers, options, [&](const DynamicHit& hit) {
        hits.add(hit);
        return true;
    });
    return hits;
}

DynamicHits DynamicScene::linecast(FPVector2 from, FPVector2 to, LayerMask layers, QueryOptions options) const {
    return list(CastProbe(from, to), layers, options);
}

DynamicHits DynamicScene::raycast(FPVector2 origin, FPVector2 direction, FP length, LayerMask layers,
                                  QueryOptions options) const {
    // The length is scaled by `direction`: (2, 0) with length 3 would end 6 units away.
    return linecast(origin, origin + direction * length, layers, options);
}

DynamicHits DynamicScene::overlapCircle(FPVector2 centre, FP radius, LayerMask layers, QueryOptions options) const {
    return overlapShape(centre, 0, DynamicShape::createCircle(radius), layers, options);
}

DynamicHits DynamicScene::overlapShape(FPVector2 position, FP rotation, const DynamicShape& shape, LayerMask layers,
                                       QueryOptions options) const {
    PlacedShape placed;
    if (!placed.place(shape, {position, rotation})) return {};
    return list(OverlapProbe(placed, !has(options, QueryOptions::SkipContacts)), layers, options);
}

bool DynamicScene::overlapsAny(FPVector2 position, FP rotation, const DynamicShape& shape, LayerMask layers,
                               QueryOptions options) const {
    PlacedShape placed;
    if (!placed.place(shape, {position, rotation})) return false;
    bool met = false;
    // Returning false ends the query at the first hit, and without contacts two upright boxes are
    // settled by their bounds.
    query(OverlapProbe(placed, false), layers, options | QueryOptions::SkipContacts, [&](const DynamicHit&) {
        met = true;
        return false;
    });
    return met;
}

const StaticIndex& DynamicScene::statics() const {
    rememberAssets();
    return knownStatics();
}

const StaticIndex& DynamicScene::readStatics() const {
    if (map_.isEmpty()) {
        // One empty index, shared by all scenes and never freed. It is not stored in `statics_`,
        // so a map set later is still noticed.
        static const auto* none = new StaticIndex({});
        return *none;
    }
    statics_ = &map_->staticIndex();
    staticsMapId_ = map_.id;
    return *statics_;
}

// For callers outside `query`, which has already checked the database by the time it uses
// `knownReach`.
FP DynamicScene::roughReach(const DynamicShape& shape) const {
    rememberAssets();
    return knownReach(shape);
}

FP DynamicScene::readReach(const DynamicShape& shape) const {
    const auto id = static_cast<size_t>(shape.polygon.id);
    const FP reach = shape.broadRadius();
    // Ids count the assets of the database.
    if (id >= polygonReach_.size()) polygonReach_.resize(id + 1, FP(-1));
    polygonReach_[id] = reach;
    return reach;
}

// Both caches go by asset ids, which mean something only within one database.
void DynamicScene::forgetAssets() const {
    assetsSeen_ = assetLookup::installed();
    statics_ = nullptr;
    polygonReach_.clear();
}

} // namespace lockstep
