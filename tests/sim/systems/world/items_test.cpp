/*
 * Plays short matches in a simulated world to check how items are collected, refused, thrown,
 * spawned, replaced and teleported. The fixture loads small assets, and the tests adjust settings
 * and map objects before the match starts, since the match is built from them. After that they put
 * items down, advance by whole steps and read back items, characters and events. The game clock
 * moves by 2 in a step, so a duration of 40 lasts 20 steps, and many of the expected step counts
 * rest on this.
 */
#include "sim/data/assets/item_data.h"
#include "sim/data/assets/randomness_tables.h"
#include "sim/state/events/event_handlers.h"
#include "sim/support/scenario.h"
#include "sim/systems/detrix_game.h"
#include "sim/systems/items/item_system.h"

namespace detrix {
namespace {

// The first character stands at x = 0 and can reach this point. It can't reach `faraway`, so what
// lies there stays until something else removes it.
constexpr FPVector2 here{0, 1};
constexpr FPVector2 faraway{20, 1};

class Items : public Scenario {
protected:
    Items() {
        // The rifle starts with 10 rounds in a clip of 25, so 15 more fit. Both entries of
        // `two_coins` have chance 1, and a single draw yields both coins.
        addAssets(R"(
            coin: {type: ItemTypeDataCoin, Settings: {value: 5}}
            vest: {type: ItemTypeDataArmor, Settings: {armor: 100}}
            medkit: {type: ItemTypeDataHealth, Settings: {restoredHP: 30}}
            elixir: {type: ItemTypeDataHealth, Settings: {restoredHP: 30, healsOverHealth: true}}
            rifle: {type: RangedWeaponData, Settings: {_startingClipSize: 10, _clipSize: 25, projectile: pistol_ray}}
            rifle_item: {type: ItemTypeDataRangedWeapon, Settings: {rangedWeapon: rifle}}
            trinket: {type: ItemTypeDataSpecial}
            two_coins: {type: ChanceTable, Settings: [[1, coin], [1, coin]]}
            one_rifle: {type: ChanceTable, Settings: [[1, rifle_item]]}
            drop_zone: {type: DropWeaponData}
        )");
        // The text above gives the item types no body, so they get one here, after loading,
        // because `type` looks them up among the loaded assets. With radius 0.25 an item at rest
        // on the floor has its centre at y = 0.25.
        for (const char* name : {"coin", "vest", "medkit", "elixir", "rifle_item", "trinket"})
            type(name).body = {.shape = {.type = DynamicShapeType::Circle, .radius = 0.25_fp}, .mass = 1};
        addFloor();
        addPlayer();
    }

    ItemTypeData& type(std::string_view name) { return asset<ItemTypeData>(name); }
    // Locks the item in place unless the caller passes options of its own, which replace the
    // default as a whole: `{.itemTimer = some(40)}` alone gives an item that moves freely. The
    // result of the creation is dereferenced, so use this only where an item must come into being.
    EntityRefItem put(std::string_view name, FPVector2 position, ItemOptions options = {.lockPosition = true}) {
        return ItemSystem::createItem(f(), position, &type(name), options)->entityRef();
    }
    /// Whether the item is taken from the character's own place.
    bool takes(std::string_view name, ItemOptions options = {.lockPosition = true}) {
        const EntityRefItem item = put(name, here, options);
        // Collection takes five steps, as the first test shows, so six are enough for an item that
        // is accepted.
        step(6);
        const bool taken = !f().ItemExists(item);
        // A refused item would otherwise lie on and could be taken during a later call.
        f().DestroyItem(item);
        return taken;
    }
    bool holdsRifle(int who = 0) { return character(who).inventory.ranged.weapon->name == "rifle"; }
    int itemCount() { return f().GetAllItems().count(); }
    Item& firstItem() { return *f().GetAllItems().begin(); }
    // Waits 20 on the clock before the first spawn and 40 before later ones. Callers adjust the
    // returned spawner before the match starts.
    ItemSpawner& addSpawner(std::string_view table) {
        return extras.itemSpawners.emplace_back(ItemSpawner{.position = faraway,
                                                            .lockItemPosition = true,
                                                            .firstDelay = Duration{20},
                                                            .otherDelay = IntRange(40),
                                                            .table = &asset<RandomnessTable>(table)});
    }
    // Takes a time on the game clock, not a number of steps: from 20 to 100 is 40 steps. The
    // distance should be even, as a remainder is dropped.
    void stepTo(int32_t clock) { step((clock - f().NumberGame()) / 2); }
};

TEST_F(Items, AreCollectedOnceAndOnlyAfterTheDelay) {
    start();
    put("coin", here);
    // Lies to the side of the character, so a push from it would show up in the x checked at the
    // end.
    put("coin", {0.44_fp, 0.3_fp});
    step(4);
    EXPECT_EQ(itemCount(), 2);
    // The fifth step takes both coins at once, which gives 2 * 5 = 10 points and one event for
    // each.
    step();
    EXPECT_EQ(itemCount(), 0);
    EXPECT_EQ(character().stats(f()).score, 10);
    EXPECT_EQ(events<EventItemCollected>().size(), 2u);
    EXPECT_EQ(position().x, 0);
}

TEST_F(Items, HealthAndArmourAreRefusedWhenFullAndModeObjectsAlways) {
    start();
    EXPECT_FALSE(takes("medkit"));
    character().health.hp = 90;
    EXPECT_TRUE(takes("medkit"));
    // 90 + 30 is cut to the full 100, while the elixir below may go past it, to 130.
    EXPECT_EQ(character().health.hp, 100);
    EXPECT_TRUE(takes("elixir"));
    EXPECT_EQ(character().health.hp, 130);

    EXPECT_TRUE(takes("vest"));
    // The second vest still counts though only half of it fits: 100 + 100 is cut to 150. At that
    // limit the third is refused.
    EXPECT_TRUE(takes("vest"));
    EXPECT_FALSE(takes("vest"));
    EXPECT_EQ(character().health.armor, 150);
    EXPECT_EQ(events<EventStandardQuest>().size(), 2u);
    EXPECT_FALSE(takes("trinket"));
}

TEST_F(Items, AThrownMedkitEarnsItsThrowerExperience) {
    addPlayer({10, 0});
    start();
    // From 50 the whole 30 is restored without reaching the limit, and the thrower, who stands out
    // of reach at x = 10, gets 15 points for it.
    character().health.hp = 50;
    const auto thrower = ItemSourceReference::shooter({character(1).entityRef(), &pistol});
    EXPECT_TRUE(takes("medkit", {.sourceRef = thrower, .lockPosition = true}));
    EXPECT_EQ(character(1).stats(f()).weaponXPs[0].xp, 15);
}

TEST_F(Items, APlayerTakesAWeaponWithTheButtonAndThenOnlyItsAmmunition) {
    start();
    put("rifle_item", here);
    // Far longer than a coin needs, which shows that waiting alone does not take a weapon.
    step(40);
    EXPECT_FALSE(holdsRifle());
    tap(0, &Controls::pickUpWeapon);
    ASSERT_TRUE(holdsRifle());
    ASSERT_EQ(events<EventCharacterWeaponEvent>().size(), 1u);
    EXPECT_EQ(events<EventCharacterWeaponEvent>()[0].type, WeaponEventType::PickedUp);
    EXPECT_EQ(character().inventory.ranged.ammoInClip, 10);

    // Holds more than fits: with 10 of 25 rounds in the clip, 15 of these 20 are used and the item
    // is gone. The clip is then full, so the next one is refused. No button is pressed for either.
    const ItemOptions loaded{.ammo = 20, .lockPosition = true};
    EXPECT_TRUE(takes("rifle_item", loaded));
    EXPECT_EQ(events<EventAmmoPickup>().at(0).amount, 15);
    EXPECT_FALSE(takes("rifle_item", loaded));
}

TEST_F(Items, OnlyAnAutomaticPickUpReplacesAnIrreplaceableWeapon) {
    pistol.canBeReplaced = false;
    start();
    // Held through all six steps of `takes`, so the refusal comes from the pistol and not from a
    // missed press.
    controls().pickUpWeapon = true;
    EXPECT_FALSE(takes("rifle_item"));
    controls().pickUpWeapon = false;
    asset<ItemTypeDataRangedWeapon>("rifle_item").autoPickUp = true;
    EXPECT_TRUE(takes("rifle_item"));
}

TEST_F(Items, ABotTakesAWeaponAfterAnUnbrokenDwell) {
    addBot({10, 0});
    start();
    put("rifle_item", {10, 1});
    // Puts the bot back before each step, so its own movement can't carry it away from the rifle
    // or towards it.
    const auto stay = [&](FP x, int steps) {
        while (steps-- > 0) {
            place(1, {x, 0});
            step();
        }
    };
    stay(10, 15);
    // One step away starts the count anew. The 30 steps spent near the rifle would be enough if
    // they were added up, since 17 in a row are.
    stay(15, 1);
    stay(10, 15);
    EXPECT_FALSE(holdsRifle(1));
    stay(10, 2);
    EXPECT_TRUE(holdsRifle(1));
}

TEST_F(Items, AreThrownUpwardAndTimeOut) {
    config.lootBox.itemSpawn = {.angleRange = Rotation::degrees(30), .forceRangeMin = 5, .forceRangeMax = 6};
    start();
    const EntityRefItem coin = put("coin", faraway, {.itemTimer = some(40)});
    // With mass 1 the force is the speed. Even the weakest throw, tilted by the full 30 degrees,
    // rises at 5 * cos 30 = 4.33.
    EXPECT_GT(f().GetItem(coin)->dynamicBody.velocity.y, 4);
    // The timer of 40 ends with step 20. One step earlier the coin is still there and has come to
    // rest on the floor.
    step(19);
    ASSERT_TRUE(f().ItemExists(coin));
    EXPECT_NEAR(f().GetItem(coin)->transform2D.position.y.asFloat(), 0.25, 0.05);
    step();
    EXPECT_FALSE(f().ItemExists(coin));
}

TEST_F(Items, AViewBuiltLaterHearsOfTheItemsThatLie) {
    start();
    const EntityRefItem coin = put("coin", faraway);
    step();
    std::vector<EntityRefItem> heard;
    // Registered after the coin was created, so what it hears can only come from the call below,
    // which raises the event again for items that exist.
    const EventHandler handler =
        OnRaised<EventItemSpawned>([&](const EventItemSpawned& event) { heard.push_back(event.spawned); });
    game().GameControllerInited(*game().Frames().Verified);
    EXPECT_THAT(heard, testing::ElementsAre(coin));
}

TEST_F(Items, TheOldestCoinGivesItsSlotToANewItemForGood) {
    start();
    // Takes a slot ahead of the oldest coin and frees it again, so the younger coin can get a
    // lower slot. Choosing by slot instead of by age could then remove the wrong one.
    const EntityRefItem filler = put("vest", faraway);
    const EntityRefItem oldest = put("coin", faraway);
    f().DestroyItem(filler);
    step();
    const EntityRefItem younger = put("coin", faraway);
    while (itemCount() < Item::MAX_COUNT) put("vest", faraway);

    // Every slot is in use, so this item needs one that is given up. The step between the two
    // coins makes their ages differ.
    const EntityRefItem medkit = put("medkit", faraway);
    // The new item must outlive these steps: the removal of the old coin may not reach the item
    // that now has its slot.
    step(2);
    EXPECT_EQ(medkit.index, oldest.index);
    EXPECT_TRUE(f().ItemExists(medkit));
    EXPECT_TRUE(f().ItemExists(younger));
    EXPECT_EQ(events<EventItemCollected>().at(0).collected, oldest);

    // Uses up the younger coin. Only vests and medkits are left, which don't give way, so the
    // creations below return null, and the option decides whether that is logged.
    put("medkit", faraway);
    EXPECT_EQ(ItemSystem::createItem(f(), faraway, &type("medkit"), {.outOfItemsIsError = false}), nullptr);
    EXPECT_TRUE(log.errors().empty());
    expectError("Out of items! Increase max items to more than 70");
    EXPECT_EQ(ItemSystem::createItem(f(), faraway, &type("medkit")), nullptr);
    expectError("createItem received null type");
    EXPECT_EQ(ItemSystem::createItem(f(), faraway, nullptr), nullptr);
}

TEST_F(Items, ASpawnerRefillsOnlyAfterItsLastItemHasGone) {
    addSpawner("two_coins");
    // Excluded from this mode, so the counts below come from the first spawner alone.
    addSpawner("one_rifle").gameModeBlacklist._2.deathmatch = true;
    start();
    stepTo(18);
    EXPECT_EQ(itemCount(), 0);
    step();
    ASSERT_EQ(itemCount(), 2);

    f().destroyItem(firstItem(), nullptr);
    // Well past the 40 of the later delay, yet one remaining coin holds the refill back. The wait
    // starts when that one goes at 100, so the next two coins come at 140.
    stepTo(100);
    ASSERT_EQ(itemCount(), 1);
    f().destroyItem(firstItem(), nullptr);
    stepTo(138);
    EXPECT_EQ(itemCount(), 0);
    step();
    EXPECT_EQ(itemCount(), 2);
    EXPECT_EQ(allocationsOfLastStep(), 0);

    // Removes the two coins and skips the delay: the next step brings a single rifle, loaded with
    // its starting 10 rounds.
    f().setItemSpawnerItemOverrideAndDestroyPreviousItems(f().Global().itemSpawnerState[0], &type("rifle_item"), 0);
    step();
    ASSERT_EQ(itemCount(), 1);
    EXPECT_EQ(firstItem().ammo, 10);
    EXPECT_TRUE(f().Global().itemSpawnerState[0].isWeapon);
}

TEST_F(Items, ASpawnerTurnsWithItsCarrierAndPausesWithoutIt) {
    extras.anchorableBodies.push_back({.position = {10, 5}, .rotation = Rotation(FP::piOver2), .maxHP = 1});
    ItemSpawner& spawner = addSpawner("one_rifle");
    // Relative to the carrier once one is set. The carrier's quarter turn makes {2, 0} into {0,
    // 2}, and 10, 5 plus that is 10, 7.
    spawner.position = {2, 0};
    spawner.maybeAnchorableBodyIndex = some(0);
    start();
    stepTo(20);
    ASSERT_EQ(itemCount(), 1);
    EXPECT_LT(distance(firstItem().transform2D.position, {10, 7}), 0.01_fp);

    f().DestroyAnchorableBody(&f().Entities().anchorableBodies[0]);
    f().destroyItem(firstItem(), nullptr);
    // 120 on the clock, three times the later delay, and still nothing comes without the carrier.
    step(60);
    EXPECT_EQ(itemCount(), 0);
}

TEST_F(Items, InDefenderASpawnerWaitsForItsWave) {
    modes.defender = modes.defender.map([](DefenderSettings settings) {
        settings.coreHP = 100;
        // Long beside the 40 waited for below, so the wave doesn't move on by itself before it is
        // set by hand.
        settings.pauseBetweenWavesTime = Duration{6000};
        return settings;
    });
    addSpawner("one_rifle").startSpawningFromWave = 3;
    config.preMatchStart._maxTimeForPerformanceStabilization = Duration{0};
    create(GameMode::Defender);
    ASSERT_TRUE(stepUntil([&] { return f().NumberGame() >= 40; }));
    EXPECT_EQ(itemCount(), 0);
    // The first delay of 20 has run out long ago, so the wave is all that is missing and the very
    // next step spawns.
    f().Global().gameModeState.defender().waveIndex = 3;
    step();
    EXPECT_EQ(itemCount(), 1);
}

TEST_F(Items, ADropZoneTakesAPickedUpWeaponAndLeavesNothing) {
    addTrigger({10, 1}, {1, 1}, "drop_zone");
    start();
    controls().pickUpWeapon = true;
    ASSERT_TRUE(takes("rifle_item"));
    // Drops the event of the pick-up, so that only what the zone causes is counted.
    clearEvents();
    place(0, {10, 0});
    step(5);
    EXPECT_FALSE(holdsRifle());
    EXPECT_EQ(itemCount(), 0);
    EXPECT_EQ(std::ranges::count(events<EventCharacterWeaponEvent>(), WeaponEventType::Discarded,
                                 &EventCharacterWeaponEvent::type),
              1);
}

TEST_F(Items, TeleportsMoveThemAndScaleTheirSpeed) {
    // Settings belong to colliders by position, counted from this index, so the three triggers
    // must be added one after the other and in the order of `data`.
    extras.itemTeleports.firstColliderIdx = addTrigger({10, 10}, {2, 2});
    addTrigger({20, 10}, {2, 2});
    addTrigger({30, 10}, {2, 2});
    extras.itemTeleports.data = {{.teleportTo = {0, 20}},
                                 {.teleportTo = {0, 20}, .velocityRatio = 0.5_fp, .teleportWithOfset = true},
                                 {.teleportTo = {0, 20}, .gameModeBlacklist = {._2 = {.deathmatch = true}}}};
    start();
    std::vector<EntityRefItem> coins;
    for (const int x : {9, 19, 29}) coins.push_back(put("coin", {x, 10}, {.velocity = some(FPVector2{4, 0})}));
    step();

    const auto jumps = events<EventItemTeleported>();
    ASSERT_EQ(jumps.size(), 2u);
    // Without the offset option the jump starts from the trigger's centre, 10 + 0, 10 + 20. With
    // it the coin keeps its place 1 left of the centre and arrives at x = 19.
    EXPECT_EQ(jumps[0].target, FPVector2(10, 30));
    EXPECT_EQ(jumps[1].target, FPVector2(19, 30));
    EXPECT_GT(f().GetItem(coins[0])->transform2D.position.y, 29);
    // The first teleport has no ratio and stops the coin, the second halves 4 to 2, and the third
    // is excluded from this mode and leaves 4.
    for (const int index : {0, 1, 2}) EXPECT_EQ(f().GetItem(coins[index])->dynamicBody.velocity.x, 2 * index);
}

} // namespace
} // namespace detrix
