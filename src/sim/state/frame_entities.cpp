/*
 * Manages the life of entities in fixed arrays of slots, where a slot is free when all its flags
 * are zero. `create` claims the lowest free slot, and destruction raises the signals, wipes the
 * slot and raises its version so that old references go stale. `DestroyEntity` only queues, and
 * `PostSimulateCleanup` drains that queue, while `DestroyEntityInternal` destroys at once. A bound
 * for each kind marks the end of its used slots and has to follow both creation and destruction.
 */
#include <algorithm>
#include <cstring>

#include "platform/lockstep/physics/scene.h"
#include "platform/lockstep/session/log.h"
#include "sim/state/entities/components.h"
#include "sim/state/frame.h"
#include "sim/state/frame_context.h"
#include "sim/state/signals/signals.h"

namespace detrix {
namespace {

// Defines a pair of overloads for one kind, so that generic code holding a typed record reaches
// the signals of that kind by overload resolution.
#define DETRIX_LIFECYCLE_OF(Kind)                                                                 \
    void raiseCreated(FrameSignals& signals, Kind& entity) { signals.On##Kind##Created(entity); } \
    void raiseDestroy(FrameSignals& signals, Kind& entity) { signals.On##Kind##Destroy(entity); }

DETRIX_LIFECYCLE_OF(Item)
DETRIX_LIFECYCLE_OF(Projectile)
DETRIX_LIFECYCLE_OF(AnchorableBody)
DETRIX_LIFECYCLE_OF(FireParticle)
DETRIX_LIFECYCLE_OF(BulletTrigger)
DETRIX_LIFECYCLE_OF(MovingPlatform)
DETRIX_LIFECYCLE_OF(Character)
DETRIX_LIFECYCLE_OF(Turret)
DETRIX_LIFECYCLE_OF(Mob)

/// Calls `visit` with the slots of `kind`, if that is a kind.
void visitSlotsOf(auto& entities, EntityTypes kind, auto&& visit) {
    entities.visitFields([&](auto&... slots) { ((slots.begin()->kind == kind ? visit(slots) : void()), ...); });
}

/// The slot that `ref` names, whatever its state and version.
auto* slotOf(auto& entities, EntityRef ref) {
    ConstLike<Entity, std::remove_reference_t<decltype(entities)>>* slot = nullptr;
    visitSlotsOf(entities, ref.type, [&](auto& slots) { slot = &slots[ref.index]; });
    return slot;
}

bool isFree(const Entity& slot) { return slot.flags == EntityFlags{}; }

} // namespace

void Frame::giveSlotsTheirIdentity() {
    const auto number = [](auto& slots) {
        for (int32_t index = 0; index < slots.size(); ++index) slots[index].ref = {index, 1, slots[index].kind};
    };
    Entities().visitFields([&](auto&... slots) { (number(slots), ...); });
}

// Works out the bounds from the flags alone: one past the last used slot, or 0 if all are free.
// With slots 0 and 3 in use the bound is 4.
void Frame::findSlotBounds() {
    const auto find = [&](auto& slots) {
        int32_t bound = slots.size();
        while (bound > 0 && isFree(slots[bound - 1])) --bound;
        slotBound(slots.begin()->kind) = bound;
    };
    Entities().visitFields([&](auto&... slots) { (find(slots), ...); });
}

// Null if no array holds `kind` or its array is full. The version and the flags are set before the
// scene and the receivers hear of the entity, so they meet it active and with its new reference.
Entity* Frame::create(EntityTypes kind) {
    Entity* created = nullptr;
    visitSlotsOf(Entities(), kind, [&](auto& slots) {
        // The lowest free slot, so that every peer hands out the same entity.
        const auto slot = std::find_if(slots.begin(), slots.end(), isFree);
        if (slot == slots.end()) return;
        int32_t& bound = slotBound(kind);
        // Filling a gap leaves the bound alone; taking slot 5 while the bound is 5 raises it to 6.
        bound = std::max(bound, static_cast<int32_t>(slot - slots.begin()) + 1);
        slot->increaseVersion();
        slot->flags = EntityFlags::Active;
        Scene().cameAlive(&slot->entity());
        Signals().OnEntityCreated(*slot);
        raiseCreated(Signals(), *slot);
        created = slot;
    });
    return created;
}

const Entity* Frame::GetEntity(EntityRef ref) const {
    const Entity* slot = slotOf(Entities(), ref);
    return slot ? ifCurrent(*slot, ref.version) : nullptr;
}

void Frame::DestroyEntity(Entity* entity) {
    if (!entity) return gameLog().error("can't destroy null pointer");
    queueDestruction(entity);
}

// The pending flag makes a second request return early, so an entity is queued once. Its record
// stays intact until the queue is drained.
void Frame::queueDestruction(Entity* entity) {
    if (!entity || !entity->isLive()) return;
    entity->flags = SetFlag(entity->flags, EntityFlags::DestroyPending);
    destroyQueue_.push_back(entity);
}

// Finds the slot by kind and index; the version in `ref` is not compared.
void Frame::DestroyEntityInternal(EntityRef ref) {
    Entity* slot = slotOf(Entities(), ref);
    if (!slot) return;
    // The slot may be taken again before the queue is drained.
    std::replace(destroyQueue_.begin(), destroyQueue_.end(), slot, static_cast<Entity*>(nullptr));
    carryOutDestruction(*slot);
}

void Frame::carryOutDestruction(Entity& entity) {
    if (isFree(entity)) return;
    // So that a receiver cannot queue it once more.
    entity.flags = SetFlag(entity.flags, EntityFlags::DestroyPending);
    // Receivers run while the record still has its data, those of the kind first, then the general
    // ones.
    visitEntity(entity, [&](auto& record) {
        raiseDestroy(Signals(), record);
        Signals().OnEntityDestroy(entity);
        // The wipe covers the reference too, so it is saved and put back before its version goes
        // up. Without that the slot would lose its index and kind.
        const EntityRef identity = entity.ref;
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        entity.ref = identity;
        entity.increaseVersion();
        shrinkSlotBound(record);
    });
}

template <class Kind>
void Frame::shrinkSlotBound(const Kind& freed) {
    int32_t& bound = slotBound(Kind::kind);
    // Only freeing the topmost used slot can lower the bound. With bound 6, slot 2 in use and
    // slots 3 and 4 free, freeing slot 5 brings it down to 3.
    if (freed.EntityIndex() + 1 != bound) return;
    const Kind* slots = &freed - freed.EntityIndex();
    while (bound > 0 && isFree(slots[bound - 1])) --bound;
}

void Frame::PreSimulatePrepare() {
    // What the scene knows of the live slots outlives a step: every entity that comes alive is announced.
    Scene().forgetDead();
    destroyQueue_.clear();
    playerlessInputs_ = {};
    CullAllTransform2Ds();
}

void Frame::PostSimulateCleanup() {
    // By index, as receivers of the signals add to the queue.
    for (size_t next = 0; next < destroyQueue_.size(); ++next) {
        // The entry is emptied before its entity is destroyed; entries that
        // `DestroyEntityInternal` has nulled are passed over.
        if (Entity* entity = std::exchange(destroyQueue_[next], nullptr)) carryOutDestruction(*entity);
    }
    destroyQueue_.clear();
}

// Exempting an entity also lifts its `Culled` mark, because `CullAllTransform2Ds` skips exempt
// entities and would not clear it.
void Frame::SetCullable(Entity* entity, bool cullable) {
    if (!entity) return;
    entity->flags = cullable ? ClearFlag(entity->flags, EntityFlags::NotCullable)
                             : ClearFlag(SetFlag(entity->flags, EntityFlags::NotCullable), EntityFlags::Culled);
}

// Writes to the context that all frames share, so the area holds beyond this frame.
void Frame::SetPredictionArea(FPVector2 position, FP radius) {
    context_->predictionArea = some(PredictionArea{position, radius});
}

bool Frame::InPredictionArea(FPVector2 position) const {
    if (IsVerified() || !context_->predictionArea) return true;
    const PredictionArea& area = context_->predictionArea.get();
    // Squares are compared and the edge counts as inside: with radius 5, a point offset by (3, 4)
    // gives 25 <= 25.
    return distanceSquared(area.center, position) <= area.radius * area.radius;
}

void Frame::CullAllTransform2Ds() {
    if (IsVerified() || !context_->predictionArea) return;
    Entities().forEachSlot([&](auto& slot) {
        if constexpr (requires { slot.transform2D; }) {
            if (!slot.IsActive() || HasFlag(slot.flags, EntityFlags::NotCullable)) return;
            slot.flags = InPredictionArea(slot.transform2D.position) ? ClearFlag(slot.flags, EntityFlags::Culled)
                                                                     : SetFlag(slot.flags, EntityFlags::Culled);
        }
    });
}

} // namespace detrix
