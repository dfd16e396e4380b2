#pragma once

#include "sim/state/entities/item.h"
#include "sim/state/signals/signals.h"
#include "sim/systems/game_system_base.h"

namespace detrix {

/// What may be set on a new item besides its type and place.
struct ItemOptions {
    /// How long it lasts, in 60ths of a second; none for ever.
    Option<int32_t> itemTimer{};
    ItemSourceReference sourceRef{};
    uint16_t ammo = 0;
    /// None throws it upward at random.
    Option<FPVector2> velocity{};
    /// It stays where it appears.
    bool lockPosition = false;
    bool outOfItemsIsError = true;
};

/// Creates items, times them out, and decides what happens when a character touches one.
class ItemSystem final : public GameSystemBase,
                         public ISignalOnCollisionDynamicCharacterItem,
                         public ISignalOnCollisionDynamicAnchorableBodyItem,
                         public ISignalEndOfFrame {
public:
    /// The one way into a match. With all slots taken, the oldest coin gives up its own; without one, null.
    static Item* createItem(Frame& f, FPVector2 position, const ItemTypeData* type, const ItemOptions& options = {});
    /// An item that lasts for ever; a weapon comes with its starting clip.
    static void spawnItem(Frame& f, const ItemTypeData* type, FPVector2 position, const ItemSourceReference& sourceRef,
                          Option<FPVector2> velocity, bool lockPosition);
    /// `spawnItem` for each result of one roll.
    static void spawnItems(Frame& f, RngCache& rngCache, FPVector2 position, const RandomnessTable& table,
                           const ItemSourceReference& sourceRef, Option<FPVector2> velocity, bool lockPosition);

    /// Collects the item, unless it is too new or gone already.
    static void collidedWithItem(Frame& f, Character& character, Item& item);
    /// Removes the item if `collectItem` takes it.
    static void collect(Frame& f, Character& character, Item& item);
    /// Gives the character what the item holds; false if it is refused, or left to the game mode.
    static bool collectItem(Frame& f, Character& character, Item& item);

    void GameUpdate(Frame& f) override;
    void GameControllerInitialized(Frame& f) override;
    void OnCollisionDynamicCharacterItem(Frame& f, Character& character, Item& item,
                                         DynamicCollisionInfo info) override;
    void OnCollisionDynamicAnchorableBodyItem(Frame& f, AnchorableBody& body, Item& item,
                                              DynamicCollisionInfo info) override;
    void EndOfFrame(Frame& f) override;
};

} // namespace detrix
