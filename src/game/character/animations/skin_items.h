#pragma once

#include <array>
#include <span>

#include "core/collections/dictionary.h"
#include "core/data/serializable_guid.h"
#include "core/values/either.h"
#include "progression/data/assets/character_data_asset.h"
#include "sim/data/match/match_values.h"

namespace kestrum {
class Skeleton;
}

namespace game {

class SkinItemUnlockCostSO;

enum class SkinItemType { Hat, Head, Torso, Hands, Legs, Feet, Backpack, Hair, Glasses };
QEL_ENUM_NAMES(SkinItemType, Hat, Head, Torso, Hands, Legs, Feet, Backpack, Hair, Glasses)

namespace SkinItemType_ {

using enum SkinItemType;
inline constexpr std::array all{Hat, Head, Torso, Hands, Legs, Feet, Backpack, Hair, Glasses};

/// In lower case.
std::string_view str(SkinItemType t);
Option<SkinItemType> stringToType(std::string_view text);
/// A slot belongs to the type that its name begins with, in any case.
bool ownsSlot(SkinItemType type, std::string_view slotName);

} // namespace SkinItemType_

/// One thing that a character can wear.
struct SkinItem {
    using Type = SkinItemType;
    Type type{};
    /// The names of its attachments end with this. With none it shows nothing.
    Option<std::string> attachmentSuffixOpt;
    Handle<SkinItemUnlockCostSO> unlockCost;
    /// Types whose slots stay empty while it is worn.
    std::vector<Type> blacklistTypes;
    bool isDefault = false;
    /// Left out, `guid` follows from the character and `generatedName`. Saved games hold it, so keep it here on a
    /// rename.
    Option<SerializableGUID> storedGuid;
    QEL_FIELDS(type, storedAs(attachmentSuffixOpt, "suffix"), unlockCost, blacklistTypes, isDefault,
               storedAs(storedGuid, "guid"))

    QGuid guid;

    std::string generatedName() const;
    bool isExclusive() const;

    bool operator==(const SkinItem& other) const { return guid == other.guid; }
    std::string ToString() const { return generatedName(); }
};

/// Takes everything off and puts `items` on; of two of one type the later wins. No items change nothing.
void dress(Skeleton& skeleton, std::span<const SkinItem> items);

/// A character's items, checked and indexed.
struct CharacterAnimationConfig {
    struct TypeItems {
        SkinItem defaultItem;
        std::vector<SkinItem> otherItems;
        QEL_RECORD(TypeItems, defaultItem, otherItems)
    };

    Dictionary<SkinItemType, TypeItems> byType;
    Dictionary<QGuid, SkinItem> byGuid;

    /// An error text unless each type has exactly one default item, which hides nothing. Throws for a shared guid.
    static Either<std::string, CharacterAnimationConfig> a(const CharacterAnimationsBinding& binding);
    /// Of every character; throws if any is invalid.
    static const Dictionary<Handle<CharacterDataAsset>, CharacterAnimationConfig>& db();

    /// In the order of the types. Unknown guids cover nothing.
    std::vector<SkinItem> defaultPartsOfMissingTypes(std::span<const QGuid> activeParts) const;
    /// Those defaults, then the active parts.
    std::vector<QGuid> addMissingDefaultParts(std::span<const QGuid> activeParts) const;
};

/// A character in a chosen skin.
class CharacterSkinPreset final : public Asset {
public:
    Handle<CharacterDataAsset> characterData;
    std::vector<SerializableGUID> skinParts;
    QEL_FIELDS(characterData, skinParts)

    SkinData getSkinData() const;
    /// The name and guid of each item that `skinParts` may hold.
    std::vector<std::pair<std::string, QGuid>> skinPartsValues() const;
};

} // namespace game
