#pragma once

#include <cassert>
#include <memory>

#include "platform/lockstep/physics/body.h"
#include "platform/lockstep/physics/contact.h"
#include "platform/lockstep/physics/hits.h"
#include "platform/lockstep/physics/settings.h"
#include "platform/lockstep/physics/transform.h"

namespace lockstep {

class AssetDatabase;
class Stepper;

/// A place in a frame that can hold a body, whether or not it does now.
struct BodySlot {
    /// The game's own record; the physics only hands it back.
    void* entity;
    Transform2D* transform;
    DynamicBody* body;
};

/// What a query leaves out. With `SkipContacts` a hit has neither point nor normal, and an overlap of two boxes along
/// the axes is found from their bounds alone.
enum class QueryOptions : uint8_t { None = 0, SkipStatics = 1, SkipDynamics = 2, SkipNormals = 4, SkipContacts = 8 };

constexpr QueryOptions operator|(QueryOptions a, QueryOptions b) {
    return static_cast<QueryOptions>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}

/// The physics of one frame. It points into the frame, and of its own remembers only which slots may hold a live
/// entity (those that did when it last looked at all of them, and those that it has been told of since) until
/// `slotsChanged()`. Nothing sleeps, so nothing needs waking.
///
/// A query reads the poses as they are now and reports every enabled, live shape on `layers` that it meets, triggers
/// included, once each: bodies in slot order, then map colliders by id.
class DynamicScene {
public:
    /// Whether an entity exists and is not about to be destroyed. An entity that is not live never becomes live again
    /// unless the scene is told through `slotsChanged()`.
    using IsLive = bool (*)(const void* entity);

    /// `settings`, `map` and whatever the slots point at are parts of the frame, and must outlive the scene.
    /// An empty `map` has no colliders.
    DynamicScene(std::vector<BodySlot> slots, IsLive isLive, const PhysicsSettings& settings, const AssetRef<Map>& map);
    ~DynamicScene();

    /// Finds and reports contacts, applies forces and gravity, resolves the contacts and moves the bodies. It looks
    /// only at the live slots: a body whose entity is not live keeps its force. `deltaTime` is in seconds; at 0,
    /// contacts are reported and nothing moves.
    void step(FP deltaTime, ContactListener& listener);

    /// The shapes that the segment enters: not one that holds `from`, nor a surface that it leaves.
    DynamicHits linecast(FPVector2 from, FPVector2 to, LayerMask layers = allLayers, QueryOptions options = {}) const;
    /// `direction` is of unit length.
    DynamicHits raycast(FPVector2 origin, FPVector2 direction, FP length, LayerMask layers = allLayers,
                        QueryOptions options = {}) const;
    DynamicHits overlapCircle(FPVector2 centre, FP radius, LayerMask layers = allLayers,
                              QueryOptions options = {}) const;
    DynamicHits overlapShape(FPVector2 position, FP rotation, const DynamicShape& shape, LayerMask layers = allLayers,
                             QueryOptions options = {}) const;
    /// Whether `overlapShape` would meet anything. It stops at the first shape met and lists none.
    bool overlapsAny(FPVector2 position, FP rotation, const DynamicShape& shape, LayerMask layers = allLayers,
                     QueryOptions options = {}) const;

    /// To be called when entities may have come alive, as when the frame has been overwritten: a query looks only at
    /// the slots whose entities were live the last time that all were asked, which takes a look at every slot.
    void slotsChanged() { liveKnown_ = false; }
    /// To be called when `entity` has come alive, which takes no look at the other slots. Any entity will do: one
    /// without a slot changes nothing.
    void cameAlive(const void* entity);
    /// Lets the queries pass over the slots whose entities have died since the slots were last asked.
    void forgetDead();

    const PhysicsSettings& settings() const { return settings_; }
    std::span<const BodySlot> slots() const { return slots_; }
    /// The indexes of the slots whose entities are live, and perhaps of some that no longer are, in slot order.
    std::span<const int> liveSlots() const {
        if (!liveKnown_) findLive();
        assert(missesNoLiveSlot());
        return live_;
    }
    bool isActive(const BodySlot& slot) const { return slot.body->enabled && isLive_(slot.entity); }
    /// The map's colliders, as the physics holds them.
    const StaticIndex& statics() const;
    /// At least the broad radius of `shape`, without taking a root.
    FP roughReach(const DynamicShape& shape) const;

private:
    std::vector<BodySlot> slots_;
    IsLive isLive_;
    const PhysicsSettings& settings_;
    const AssetRef<Map>& map_;
    /// The index of each entity's slot, by the entity's address.
    std::vector<std::pair<const void*, int>> slotOfEntity_;
    /// Filled by the first query after `slotsChanged()`; an entity may die meanwhile, and one that comes alive is
    /// added.
    mutable std::vector<int> live_;
    mutable bool liveKnown_ = false;
    void findLive() const;
    /// A slot that came alive unannounced would be missed by every query.
    bool missesNoLiveSlot() const;
    /// Hands each shape met to `found` in the order of the results, until `found` returns false.
    template <class Probe, class Found>
    void query(const Probe& probe, LayerMask layers, QueryOptions options, Found&& found) const;
    template <class Probe>
    DynamicHits list(const Probe& probe, LayerMask layers, QueryOptions options) const;
    /// `roughReach`, once `rememberAssets()` has been called.
    FP knownReach(const DynamicShape& shape) const;
    /// `knownReach` of a polygon not read yet.
    FP readReach(const DynamicShape& shape) const;

    /// What the queries have read of the assets, which do not change while one database is installed: never anything
    /// of the frame.
    void rememberAssets() const;
    void forgetAssets() const;
    /// `statics()`, once `rememberAssets()` has been called.
    const StaticIndex& knownStatics() const;
    const StaticIndex& readStatics() const;
    mutable const AssetDatabase* assetsSeen_ = nullptr;
    mutable const StaticIndex* statics_ = nullptr;
    mutable int32_t staticsMapId_ = 0;
    /// By polygon id; negative where not yet read.
    mutable std::vector<FP> polygonReach_;
    /// Working memory, made by the first step.
    std::unique_ptr<Stepper> stepper_;
};

} // namespace lockstep
