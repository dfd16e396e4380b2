#pragma once

#include "core/collections/dictionary.h"
#include "core/collections/immutable_set.h"
#include "game/character/animations/skin_items.h"
#include "online/base.h"
#include "progression/data/assets/character_data_asset.h"

namespace online {

/// The skin parts that one character has unlocked and wears. Changed in place, and shared by reference; each change
/// replaces a set, so a set seen earlier still holds what it held.
class SkinParts {
public:
    SkinParts() = default;
    SkinParts(ImmutableHashSet<QGuid> active, ImmutableHashSet<QGuid> all)
        : active(std::move(active)), all(std::move(all)) {}

    /// Reads "active" and "inactive"; `all` is both.
    static const ConfigParser<std::shared_ptr<SkinParts>>& parser();

    /// Worn.
    ImmutableHashSet<QGuid> active;
    /// Unlocked, the worn ones included.
    ImmutableHashSet<QGuid> all;

    void unlockItem(QGuid itemGuid);
    /// Wears the part in place of the first worn part of the same type; neither unlocks nor checks it.
    void activate(QGuid itemGuid, SkinItemType type, const CharacterDataAsset::Init& characterData);
    void activate(const SkinItem& item, const CharacterDataAsset::Init& characterData);

    /// The same object, or both sets the same set objects.
    bool Equals(const SkinParts& other) const;
    std::int32_t GetHashCode() const;
    std::string ToString() const;
};

namespace ParsersU {
/// An object from character ids to skin-parts objects.
const ConfigParser<Dictionary<UpgradableGuid, std::shared_ptr<SkinParts>>>& skinPartsDictParser();
} // namespace ParsersU

} // namespace online
