/*
 * Turns item types into live items in the frame and settles what a touch does to them.
 * `createItem` takes a slot, fills it in and announces it; `spawnItem` and `spawnItems` feed into
 * it. A contact goes through `collidedWithItem`, `collect` and `collectItem` to the handling for
 * the item's type, and the bool that comes back decides whether the item is destroyed. Random
 * throws and table rolls draw from the one `rngItems` session in the frame, so the order of the
 * draws is part of the simulation's result.
 */
#include "sim/systems/items/item_system.h"

#include "platform/lockstep/session/log.h"
#include "sim/data/assets/character_data.h"
#include "sim/data/assets/game_config.h"
#include "sim/data/assets/item_data.h"
#include "sim/data/assets/randomness_tables.h"
#include "sim/data/assets/weapon_data.h"
#include "sim/data/match/runtime_config.h"
#include "sim/state/events/events.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/damage/healing.h"

namespace detrix {
namespace {

// Of coins with the same `spawnedAt` the first one met wins, because the comparison is strict.
Item* oldestCoin(Frame& f) {
    Item* oldest = nullptr;
    for (Item& item : f.GetAllItems()) {
        if (!assetCast<ItemTypeDataCoin>(item.type.asset())) continue;
        if (!oldest || item.spawnedAt < oldest->spawnedAt) oldest = &item;
    }
    return oldest;
}

Item* takeItemSlot(Frame& f) {
    if (Item* item = f.CreateItem()) return item;
    Item* coin = oldestCoin(f);
    if (!coin) return nullptr;

    f.destroyItem(*coin, nullptr);
    // Otherwise the slot would be free only at the end of the step.
    f.DestroyEntityInternal(coin->entityRef());
    return f.CreateItem();
}

void throwItem(Frame& f, DynamicBody& body, Option<FPVector2> velocity) {
    const GameConfig::LootBox::ItemSpawn& ranges = f.gameConfig().lootBox.itemSpawn;
    RNGSession& rng = f.Global().rngItems;
    // The spin is drawn even when the velocity is given, so a given velocity saves the two draws
    // below but not this one.
    body.angularVelocity = FPRange(-ranges.angularVelocityRange, ranges.angularVelocityRange).random(rng);
    if (velocity.isSome()) {
        body.velocity = velocity.get();
        return;
    }
    const FP speed = FPRange(ranges.forceRangeMin, ranges.forceRangeMax).random(rng);
    const FP angle = RotationRange(-ranges.angleRange, ranges.angleRange).random(rng);
    // A vector straight up is turned by up to `angleRange` either way: speed 5 at angle 0 gives
    // (0, 5).
    body.velocity = rotate(FPVector2{0, speed}, angle);
}

bool collectArmor(Frame& f, Character& character, const ItemTypeDataArmor& type) {
    if (character.health.armor >= character.data->armor.max(character.techs(f))) return false;
    f.checkStandardQuest(character, StandardQuestType::CollectArmor, type.armor);
    Functions::gainArmor(f, character, type.armor, false);
    return true;
}

bool collectHealth(Frame& f, Character& character, const Item& item, const ItemTypeDataHealth& type) {
    if (character.health.hp >= character.maxHp(type.healsOverHealth, character.techs(f))) return false;
    const uint16_t healed = Functions::heal(f, character, type.restoredHP, type.healsOverHealth, HealType::HealthPack);

    // Each shot listed in the item's source is credited with the whole amount, not a share: 20
    // healed with two shots listed passes on 20 for each. Shooters that are no longer found are
    // passed over.
    for (const ShotByCharacter& shot : item.sourceRef.shooterOut()) {
        if (const Character* healer = f.GetCharacter(shot.character))
            healer->stats(f).addWeaponXP(*shot.weapon, healed, healer->techs(f));
    }
    return true;
}

bool collectAmmo(Frame& f, Character& character, const Item& item, const RangedWeaponData& weapon) {
    const uint16_t added = Functions::addAmmo(character.inventory, character.techs(f), item.ammo);
    if (added == 0) return false;
    f.Events().AmmoPickup(character.entityRef(), added);
    f.Events().CharacterWeaponEvent(character.entityRef(), &weapon, WeaponEventType::AmmoCollected);
    return true;
}

/// A player asks with the button, a bot by lingering.
bool wantsToSwapWeapon(const Frame& f, const Character& character) {
    if (!character.inventory.ranged.weapon->canBeReplaced) return false;
    if (f.input(character).pickUpWeapon.isDown()) return true;
    return (character.isAiControlled(f) || f.runtimeConfig().Switches.BotsDriveEveryone) &&
           character.inventory.pickingUpWeapon.shouldPickUp(f);
}

void takeWeapon(Frame& f, Character& character, const Item& item, const RangedWeaponData& weapon) {
    // The new weapon never starts with less than the clip the character's techs allow: a clip of 6
    // and 4 rounds in the item give 6, while 9 rounds give 9.
    const uint16_t ammo = std::max(weapon.startingClipSize(character.techs(f, &weapon)), item.ammo);
    character.inventory.pickingUpWeapon.setToNotPickingUp();
    character.inventory.ranged = {.weapon = &weapon, .ammoInClip = ammo};
    character.afterPrimaryRangedWeaponSwitched(f, weapon);
    f.Events().CharacterWeaponEvent(character.entityRef(), &weapon, WeaponEventType::PickedUp);
}

bool collectWeapon(Frame& f, Character& character, const Item& item, const ItemTypeDataRangedWeapon& type) {
    const RangedWeaponData& weapon = *type.rangedWeapon;
    // Comes before the automatic pickup and the swap, so a second copy of the held weapon only
    // ever serves as ammo, and stays where it is when none can be added.
    if (weapon.id == character.inventory.ranged.weapon.id) return collectAmmo(f, character, item, weapon);
    if (type.autoPickUp || wantsToSwapWeapon(f, character)) {
        takeWeapon(f, character, item, weapon);
        return true;
    }
    // Has to be repeated in each step of contact, since `EndOfFrame` drops an offer that was not
    // touched in that step. The false keeps the item in the world meanwhile.
    character.inventory.pickingUpWeapon.registerTouchingItem(f, character, item.entityRef());
    return false;
}

} // namespace

Item* ItemSystem::createItem(Frame& f, FPVector2 position, const ItemTypeData* type, const ItemOptions& options) {
    // Checked before a slot is taken, so that a missing type never costs a coin its place.
    if (!type) {
        gameLog().error("createItem received null type, can't create item!");
        return nullptr;
    }
    Item* item = takeItemSlot(f);
    if (!item) {
        if (options.outOfItemsIsError)
            gameLog().error(format("Out of items! Increase max items to more than {0}", Item::MAX_COUNT));
        return nullptr;
    }

    item->sourceRef = options.sourceRef;
    item->ammo = options.ammo;
    item->type = type;
    // Age counts from here for the collection delay, the choice of the oldest coin and the floor
    // time of a flag.
    item->spawnedAt = f.NumberGame();
    // With a timer of 300, an item made in step 1000 goes in step 1300, five seconds later.
    if (options.itemTimer.isSome()) item->destroyInFrame = f.NumberGame() + options.itemTimer.get();

    item->transform2D.position = position;
    item->dynamicBody.layer = Layers::ITEMS;
    // A locked item is not thrown: `velocity` is ignored and nothing is drawn from `rngItems`.
    if (options.lockPosition) {
        type->body.applyKinematic(item->dynamicBody);
    } else {
        type->body.applyDynamic(item->dynamicBody);
        throwItem(f, item->dynamicBody, options.velocity);
    }

    // Announced last, so that listeners get an item whose type, place and body are complete.
    f.Events().ItemSpawned(item->entityRef());
    f.Signals().ItemSpawned(*item);
    return item;
}

void ItemSystem::spawnItem(Frame& f, const ItemTypeData* type, FPVector2 position, const ItemSourceReference& sourceRef,
                           Option<FPVector2> velocity, bool lockPosition) {
    const auto* weaponItem = assetCast<ItemTypeDataRangedWeapon>(type);
    // This is the clip before any techs, as nobody holds the weapon yet; `takeWeapon` raises it to
    // the collector's own clip if that is larger.
    const uint16_t ammo = weaponItem ? weaponItem->rangedWeapon->_startingClipSize : uint16_t{0};
    createItem(f, position, type,
               {.sourceRef = sourceRef, .ammo = ammo, .velocity = velocity, .lockPosition = lockPosition});
}

void ItemSystem::spawnItems(Frame& f, RngCache& rngCache, FPVector2 position, const RandomnessTable& table,
                            const ItemSourceReference& sourceRef, Option<FPVector2> velocity, bool lockPosition) {
    rngCache.cache.clear();
    table.roll(f.Global().rngItems, rngCache.cache);
    for (const ItemTypeDataLink* link : rngCache.cache) {
        if (const ItemTypeData* type = link->instance()) {
            spawnItem(f, type, position, sourceRef, velocity, lockPosition);
        } else {
            gameLog().error(format("null item found in randomness table guid={0}, id={1}", table.guid, table.id));
        }
    }
}

void ItemSystem::collidedWithItem(Frame& f, Character& character, Item& item) {
    // A destroyed item may keep its slot until the step ends, and without this check a second
    // character touching it could collect it again.
    if (item.wasDestroyed) return;
    // With a delay of 30, an item from step 1000 can be taken from step 1030 on.
    if (f.NumberGame() >= item.spawnedAt + f.gameConfig().items.collectionDelayAfterItemSpawn)
        collect(f, character, item);
}

void ItemSystem::collect(Frame& f, Character& character, Item& item) {
    if (collectItem(f, character, item)) f.destroyItem(item, &character);
}

bool ItemSystem::collectItem(Frame& f, Character& character, Item& item) {
    if (!character.canInteract() || character.activatedDashAbility()) return false;

    // Cast to the final classes alone: a cast to their base first would search the class hierarchy.
    const AssetObject* type = assetLookup::byId(item.type.id);
    if (const auto* coin = assetCast<ItemTypeDataCoin>(type)) {
        character.stats(f).score += coin->value;
        return true;
    }
    if (const auto* armor = assetCast<ItemTypeDataArmor>(type)) return collectArmor(f, character, *armor);
    if (const auto* health = assetCast<ItemTypeDataHealth>(type)) return collectHealth(f, character, item, *health);
    if (const auto* weapon = assetCast<ItemTypeDataRangedWeapon>(type))
        return collectWeapon(f, character, item, *weapon);

    // Flags end up here. `GameModeCTFSystem` destroys the item itself, and the false keeps
    // `collect` from doing so a second time.
    f.Signals().CustomItemTouched(character, item);
    return false;
}

void ItemSystem::GameUpdate(Frame& f) {
    for (Item& item : f.GetAllItems()) {
        if (item.destroyInFrame.isSome() && f.NumberGame() >= item.destroyInFrame.value()) f.destroyItem(item, nullptr);
    }
}

void ItemSystem::GameControllerInitialized(Frame& f) {
    // Raises the event but not the signal, so systems that react to `ItemSpawned` do not take
    // these existing items for new ones.
    for (const Item& item : f.GetAllItems()) f.Events().ItemSpawned(item.entityRef());
}

void ItemSystem::OnCollisionDynamicCharacterItem(Frame& f, Character& character, Item& item,
                                                 DynamicCollisionInfo info) {
    info.setIgnoreCollision(true);
    collidedWithItem(f, character, item);
}

void ItemSystem::OnCollisionDynamicAnchorableBodyItem(Frame&, AnchorableBody& body, Item& item,
                                                      DynamicCollisionInfo info) {
    // A loose item collides with the body unless that is a one-way platform; a locked one, being
    // kinematic, ignores them all.
    info.setIgnoreCollision(Layers::isLayerOneWayPlatform(body.dynamicBody.layer) || item.dynamicBody.isKinematic());
}

void ItemSystem::EndOfFrame(Frame& f) {
    for (Character& character : f.GetAllCharacters()) {
        PickingUpWeapon& pickingUp = character.inventory.pickingUpWeapon;
        if (!pickingUp.lastTouchThisFrame(f)) pickingUp.setToNotPickingUp();
    }
}

} // namespace detrix
