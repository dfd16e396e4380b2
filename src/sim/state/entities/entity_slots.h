#pragma once

#include "sim/state/entities/character.h"
#include "sim/state/entities/item.h"
#include "sim/state/entities/map_bodies.h"
#include "sim/state/entities/mob.h"
#include "sim/state/entities/projectile.h"
#include "sim/state/entities/turret.h"

namespace detrix {

template <class Kind>
using SlotsOf = FixedArray<Kind, Kind::MAX_COUNT>;

/// Every slot of a frame, free or not, in block order: by kind, then by index.
struct EntitySlots {
    static constexpr int32_t totalCount = Item::MAX_COUNT + Projectile::MAX_COUNT + AnchorableBody::MAX_COUNT +
                                          FireParticle::MAX_COUNT + BulletTrigger::MAX_COUNT +
                                          MovingPlatform::MAX_COUNT + Character::MAX_COUNT + Turret::MAX_COUNT +
                                          Mob::MAX_COUNT;

    SlotsOf<Item> items;
    SlotsOf<Projectile> projectiles;
    SlotsOf<AnchorableBody> anchorableBodies;
    SlotsOf<FireParticle> fireParticles;
    SlotsOf<BulletTrigger> bulletTriggers;
    SlotsOf<MovingPlatform> movingPlatforms;
    SlotsOf<Character> characters;
    SlotsOf<Turret> turrets;
    SlotsOf<Mob> mobs;

    DETRIX_FIELDS(items, projectiles, anchorableBodies, fireParticles, bulletTriggers, movingPlatforms, characters,
                  turrets, mobs)

    /// Calls `visit` with the typed record of every slot.
    template <class Visit>
    void forEachSlot(Visit&& visit) {
        visitFields([&](auto&... kinds) { (visitEach(kinds, visit), ...); });
    }
    template <class Visit>
    void forEachSlot(Visit&& visit) const {
        visitFields([&](auto&... kinds) { (visitEach(kinds, visit), ...); });
    }

private:
    static void visitEach(auto& slots, auto& visit) {
        for (auto& slot : slots) visit(slot);
    }
};

/// Which slots a walk over entities yields.
class EntityFilter {
public:
    constexpr explicit EntityFilter(bool excludeCulled)
        : mask_(EntityFlags::Active | EntityFlags::DestroyPending |
                (excludeCulled ? EntityFlags::Culled : EntityFlags{})) {}

    constexpr bool passes(const Entity& entity) const { return (entity.flags & mask_) == EntityFlags::Active; }

private:
    EntityFlags mask_;
};

/// The live entities of one kind, by slot. A walk meets those created ahead of it and skips those destroyed meanwhile.
/// It ends at `*bound`, one past the last slot that may hold a live entity, which it reads as it goes.
template <class Kind>
class EntityRange {
public:
    struct End {};

    EntityRange(Kind* firstSlot, const int32_t* bound, bool excludeCulled)
        : current_(firstSlot), first_(firstSlot), bound_(bound), filter_(excludeCulled) {}

    EntityRange begin() const {
        EntityRange first = *this;
        first.skipOthers();
        return first;
    }
    End end() const { return {}; }

    Kind& operator*() const { return *current_; }
    bool operator==(End) const { return atEnd(); }
    EntityRange& operator++() {
        ++current_;
        skipOthers();
        return *this;
    }

    /// The first entity that passes `test`, or null.
    template <class Test>
    Kind* find(Test&& test) const {
        for (Kind& entity : *this) {
            if (test(entity)) return &entity;
        }
        return nullptr;
    }

    template <class Test>
    int32_t count(Test&& test) const {
        int32_t passed = 0;
        for (Kind& entity : *this) passed += test(entity) ? 1 : 0;
        return passed;
    }
    int32_t count() const {
        return count([](const Kind&) { return true; });
    }

private:
    // The bound may fall below the walk when the last entities are destroyed meanwhile.
    bool atEnd() const { return current_ >= first_ + *bound_; }
    void skipOthers() {
        while (!atEnd() && !filter_.passes(*current_)) ++current_;
    }

    Kind* current_;
    Kind* first_;
    const int32_t* bound_;
    EntityFilter filter_;
};

} // namespace detrix
