/*
 * Exercises how a Frame keeps its entities in fixed slots, through the StateTest fixture, where
 * systems are added before start() hands out the frame. Destroying an entity hides it at once, but
 * its signals and the freeing of its slot wait for PostSimulateCleanup, and much of the code
 * checks what may happen in between. References pair a slot index with a version, so one to an
 * earlier occupant stops resolving once the slot is reused. The later tests cover component
 * lookup, culling, walks over live slots, copies and snapshots, and the absence of allocations in
 * a step.
 */
#include "sim/state/signals/signals.h"
#include "sim/state/state_test.h"
#include "support/allocations.h"

namespace detrix {
namespace {

using testing::ElementsAre;
using EntityStorage = StateTest;

// Records the order of lifecycle signals. Each item destruction also asks for the destruction of
// destroyAlong, so the cleanup meets a request made while it is already working through earlier
// ones.
struct LifecycleLog : SystemBase,
                      ISignalOnEntityCreated,
                      ISignalOnItemCreated,
                      ISignalOnItemDestroy,
                      ISignalOnEntityDestroy {
    std::vector<std::string> calls;
    EntityRefItem destroyAlong;

    void Update(Frame&) override {}
    void OnEntityCreated(Frame&, Entity&) override { calls.push_back("entity created"); }
    void OnItemCreated(Frame&, Item&) override { calls.push_back("item created"); }
    void OnItemDestroy(Frame& f, Item& item) override {
        // Reading ammo here proves that the record is still intact when the signal goes out; it is
        // wiped later.
        calls.push_back(format("item with {0} ammo", item.ammo));
        f.DestroyItem(destroyAlong);
    }
    void OnEntityDestroy(Frame&, Entity&) override { calls.push_back("entity destroyed"); }
};

TEST_F(EntityStorage, APendingSlotIsHiddenButTakenUntilTheStepEnds) {
    Frame& f = start();
    // Fills the storage completely, so that the failed creation below can only be due to the
    // pending slot. Indexes are handed out in ascending order.
    for (int i = 0; i < Item::MAX_COUNT; ++i) ASSERT_EQ(f.CreateItem()->EntityIndex(), i);
    Item& item = f.Entities().items[5];
    item.ammo = 9;
    const EntityRefItem old = item.entityRef();

    f.DestroyItem(old);
    EXPECT_EQ(f.GetItem(old), nullptr);
    EXPECT_EQ(f.GetAllItems().count(), 69);
    EXPECT_EQ(item.ammo, 9);
    // Slot 5 is hidden from lookups and counts but not yet free, so with the other 69 in use there
    // is no room.
    EXPECT_EQ(f.CreateItem(), nullptr);

    f.PostSimulateCleanup();
    EXPECT_EQ(f.CreateItem(), &item);
    // The version grows by 2 between one occupant of a slot and the next, which is why the old
    // reference no longer matches although the index is 5 again.
    EXPECT_EQ(item.entityRef(), EntityRefItem(5, old.version + 2));
    EXPECT_EQ(item.ammo, 0);
    EXPECT_FALSE(f.EntityExists(old));
}

TEST_F(EntityStorage, SignalsSeeWholeRecordsAndMayDestroyMore) {
    auto& system = addSystem<LifecycleLog>();
    Frame& f = start();
    Item& first = *f.CreateItem();
    EXPECT_THAT(system.calls, ElementsAre("entity created", "item created"));
    Item& second = *f.CreateItem();
    first.ammo = 1;
    second.ammo = 2;
    system.destroyAlong = second.entityRef();
    system.calls.clear();

    f.DestroyItem(&first);
    // A repeated request for the same item has no effect: the log below holds one pair of calls
    // for it.
    f.DestroyItem(&first);
    f.PostSimulateCleanup();
    // Cleanup goes on until requests made by its own signals are done too. Destroying first asks
    // for second, whose signal asks for second once more, and that last request adds no calls.
    EXPECT_THAT(system.calls,
                ElementsAre("item with 1 ammo", "entity destroyed", "item with 2 ammo", "entity destroyed"));
    EXPECT_FALSE(second.IsActive());
}

/// Brings a new item, with 3 ammo, into the world when the item with 2 ammo goes.
struct Replacer : SystemBase, ISignalOnItemDestroy {
    void Update(Frame&) override {}
    void OnItemDestroy(Frame& f, Item& item) override {
        if (item.ammo == 2) f.CreateItem()->ammo = 3;
    }
};

TEST_F(EntityStorage, AnEntityIsDestroyedOnceAndOnlyInTheStepThatAskedIt) {
    addSystem<Replacer>();
    Frame& f = start();
    Item& first = *f.CreateItem();
    Item& second = *f.CreateItem();
    second.ammo = 2;
    // The requests are first, second, first. First's slot is free by the time second's signal
    // creates the replacement, which lands in it, so the third request then points at a slot with
    // a new occupant and must not touch it.
    f.DestroyItem(&first);
    f.DestroyItem(&second);
    f.DestroyItem(&first);
    f.PostSimulateCleanup();
    ASSERT_EQ(first.ammo, 3) << "the replacement takes the first free slot";
    const EntityRefItem replacement = first.entityRef();
    EXPECT_NE(f.GetItem(replacement), nullptr) << "the second ask destroyed the replacement";

    // A rollback overwrites a step that had asked for a destruction.
    Frame saved(context);
    // Saved before the request, so copying it back restores a frame with nothing pending. A
    // request that outlived the copy would destroy the replacement in the cleanup below.
    saved.CopyFrom(f);
    f.DestroyItem(replacement);
    f.CopyFrom(saved);
    f.PreSimulatePrepare();
    f.PostSimulateCleanup();
    EXPECT_NE(f.GetItem(replacement), nullptr);
}

TEST_F(EntityStorage, ASlotFreedAtOnceKeepsItsNextEntity) {
    Frame& f = start();
    Item& coin = *f.CreateItem();
    f.destroyItem(coin, nullptr);
    // Frees the slot without waiting for cleanup, so CreateItem reuses it within the same step.
    // The later cleanup must then leave the new occupant alone.
    f.DestroyEntityInternal(coin.entityRef());
    const EntityRefItem next = f.CreateItem()->entityRef();
    f.PostSimulateCleanup();
    EXPECT_EQ(f.GetItem(next), &coin);
}

TEST_F(EntityStorage, BadReferences) {
    Frame& f = start();
    EXPECT_EQ(f.GetEntity(EntityRef::None), nullptr);
    EXPECT_EQ(f.GetCharacter(EntityRefCharacter::None), nullptr);
    // An index outside the storage throws, whereas the None references above give null.
    EXPECT_THROW(f.GetMob({1, 2}), IndexOutOfRangeException);
    EXPECT_THROW(f.GetEntity({-1, 2, EntityTypes::Turret}), IndexOutOfRangeException);
    // Index 0 is in range but nothing was created there, so the request ends in a logged error
    // instead of an exception.
    f.DestroyEntity(EntityRef{0, 2, EntityTypes::Item});
    EXPECT_THAT(log.errors(), ElementsAre("can't destroy null pointer"));
    log.clear();

    // A reference without a type converts to None, while one that carries a different type throws.
    EXPECT_EQ(EntityRefCharacter(EntityRef{5, 3}), EntityRefCharacter::None);
    EXPECT_THAT([] { EntityRefMob(EntityRef(EntityRefCharacter(2, 7))); },
                testing::ThrowsMessage<InvalidCastException>(
                    testing::StrEq("entity_ref can't be converted to EntityRefMob, it has type Character")));
}

TEST_F(EntityStorage, ComponentsFollowTheKindInBlockOrder) {
    Frame& f = start();
    Mob* mob = f.CreateMob();
    Entity* turret = f.CreateTurret();
    AnchorableBody* body = f.CreateAnchorableBody();
    f.CreateProjectile();

    EXPECT_EQ(GetHealth(f.GetEntity(mob->entityRef())), &mob->health);
    EXPECT_EQ(GetTransform2D(turret), nullptr);
    EXPECT_EQ(CastToCharacter(turret), nullptr);
    std::vector<Health*> healths;
    for (const auto [entity, health] : GetAllHealths(f)) healths.push_back(health);
    // The walk goes kind by kind, not by creation: the body comes before the mob although the mob
    // was created first. The turret and the projectile contribute no health.
    EXPECT_THAT(healths, ElementsAre(&body->health, &mob->health));
    EXPECT_EQ(GetAllEntities(f).size(), 4);

    extras.anchorableBodies = {{.invulnerable = true}};
    // The body's idx picks its entry in anchorableBodies, and an invulnerable entry means it has
    // no health to offer. With a single entry, idx 1 is already out of range.
    EXPECT_EQ(getHealth(body, f), nullptr);
    body->idx = 1;
    EXPECT_THROW(body->staticData(f), IndexOutOfRangeException);

    f.DestroyAnchorableBody(body);
    healths.clear();
    for (const auto [entity, health] : GetAllHealths(f)) healths.push_back(health);
    EXPECT_THAT(healths, ElementsAre(&mob->health)) << "a body pending destruction";
    EXPECT_EQ(GetAllEntities(f).size(), 3);
}

TEST_F(EntityStorage, OnlyPredictedFramesCull) {
    Frame& f = start();
    // Distances from the origin are 5 for this one, exactly on the edge of the area and kept, and
    // about 5.8 for the far one.
    spawn(1, None, {3, 4});
    Character& far = spawn(2, None, {3, 5});
    f.SetPredictionArea({}, 5);
    f.PreSimulatePrepare();
    EXPECT_EQ(f.GetAllCharacters(true).count(), 2);

    beginTick(1, false);
    f.PreSimulatePrepare();
    EXPECT_EQ(f.GetAllCharacters(true).count(), 1);
    EXPECT_EQ(f.GetAllCharacters().count(), 2);
    // The flag counts from the next PreSimulatePrepare, which decides anew who is culled.
    f.SetCullable(&far, false);
    f.PreSimulatePrepare();
    EXPECT_EQ(f.GetAllCharacters(true).count(), 2);
}

TEST_F(EntityStorage, WalksMeetEveryLiveSlotAfterChurnCopiesAndSnapshots) {
    Frame& f = start();
    const auto indexes = [](const Frame& frame) {
        std::vector<int32_t> walked;
        for (const Item& item : frame.GetAllItems()) walked.push_back(item.EntityIndex());
        return walked;
    };
    for (int i = 0; i < 4; ++i) f.CreateItem();
    f.DestroyItem(EntityRefItem(3, 2));
    f.DestroyItem(EntityRefItem(2, 2));
    f.PostSimulateCleanup();
    EXPECT_THAT(indexes(f), ElementsAre(0, 1));

    // One created ahead of a walk is met; the last ones freed in the middle of a walk end it.
    std::vector<int32_t> walked;
    for (Item& item : f.GetAllItems()) {
        walked.push_back(item.EntityIndex());
        if (item.EntityIndex() == 0) f.CreateItem();
        if (item.EntityIndex() == 2) {
            // Frees slots 2 and 1 while the walk stands on 2, leaving slot 0 as the last live one.
            f.DestroyEntityInternal(item.entityRef());
            f.DestroyEntityInternal(EntityRefItem(1, 2));
        }
    }
    EXPECT_THAT(walked, ElementsAre(0, 1, 2));
    EXPECT_THAT(indexes(f), ElementsAre(0));

    f.Entities().items[0].ammo = 1;
    Item* last = f.CreateItem();
    for (int i = 0; i < 3; ++i) last = f.CreateItem();
    // Four creations fill slots 1 to 4, so the range to walk has grown again after shrinking.
    EXPECT_EQ(last->EntityIndex(), 4);
    Frame copy(context), restored(context);
    copy.CopyFrom(f);
    restored.Deserialize(f.Serialize());
    EXPECT_THAT(indexes(copy), ElementsAre(0, 1, 2, 3, 4));
    EXPECT_THAT(indexes(restored), ElementsAre(0, 1, 2, 3, 4));
    // Copying an empty frame over a populated one must also shrink what a walk covers.
    f.CopyFrom(Frame(context));
    EXPECT_THAT(indexes(f), testing::IsEmpty());
}

// The projectile loop ends although each one is destroyed right away, because a destroyed
// projectile keeps its slot until cleanup. It thus runs with as many pending destructions as
// projectiles can cause.
TEST_F(EntityStorage, AStepAndACopyAllocateNothing) {
    Frame& f = start();
    Frame copy(context);
    // Starts counting after both frames exist, so the memory they take when built is left out.
    const support::AllocationCounter allocations;
    f.PreSimulatePrepare();
    f.UpdatePlayerData();
    while (Projectile* projectile = f.CreateProjectile()) f.DestroyProjectile(projectile);
    f.Events().LaunchPadUsed({1, 2});
    f.PostSimulateCleanup();
    copy.overwriteWith(f);
    f.Reset();
    copy.CalculateChecksum();
    EXPECT_EQ(allocations.count(), 0);
}

} // namespace
} // namespace detrix
