/*
 * Checks each character's wearable items, indexes them by type and guid, and fills the slots of a
 * skeleton from a list of items. `a` builds the index of one character and reports bad data as an
 * error text, while the table behind `db` builds them all and throws on such an error. The index
 * completes a selection of guids with defaults; `dress` takes items already looked up and adds no
 * defaults itself.
 */
#include "game/character/animations/skin_items.h"

#include "game/character/animations/character_animations_binding.h"
#include "progression/data/match_assets.h"
#include "toolkit/runtime.h"

namespace game {
namespace {

// `lowerPrefix` must already be in lower case, as only `text` is folded. The unsigned parameter
// keeps `tolower` defined for bytes above 127.
bool startsIgnoringCase(std::string_view text, std::string_view lowerPrefix) {
    return text.size() >= lowerPrefix.size() &&
           std::equal(lowerPrefix.begin(), lowerPrefix.end(), text.begin(),
                      [](char lower, unsigned char any) { return lower == std::tolower(any); });
}

const Attachment* attachmentEndingWith(const Slot& slot, std::string_view suffix) {
    for (const auto& [name, attachment] : slot.data->attachments) {
        if (name.ends_with(suffix)) return &attachment;
    }
    return nullptr;
}

Either<std::string, CharacterAnimationConfig::TypeItems> itemsOfType(std::span<const SkinItem> items,
                                                                     SkinItemType type) {
    CharacterAnimationConfig::TypeItems found;
    int defaults = 0;
    for (const auto& item : items) {
        if (item.type != type) continue;
        defaults += item.isDefault;
        (item.isDefault ? found.defaultItem : found.otherItems.emplace_back()) = item;
    }
    // A second default overwrites the first in `defaultItem`, but the count of 2 then fails here,
    // so such a result is never returned.
    if (defaults != 1) return format("Should have had 1 default body part, but found {0}!", defaults);
    // Defaults fill in for types that were not chosen, and one with a blacklist would make `dress`
    // hide a chosen part.
    if (!found.defaultItem.blacklistTypes.empty()) return std::string("Default part should have empty blacklist");
    return found;
}

struct ConfigTable {
    ConfigTable() {
        KestrumDB::Init();
        for (const auto& character : KestrumDB::AllOf<CharacterDataAsset>()) {
            configs.add(character, CharacterAnimationConfig::a(*character->animationsBindingTemplate).rightOrThrow());
        }
    }

    Dictionary<Handle<CharacterDataAsset>, CharacterAnimationConfig> configs;
};

} // namespace

std::string_view SkinItemType_::str(SkinItemType t) {
    // Indexed by the enum value, so the order must match `SkinItemType`. No text is the beginning
    // of another, which gives a slot at most one type in `ownsSlot`; a new text has to keep that.
    constexpr std::string_view texts[] = {"hat",  "head",     "torso", "hands",  "legs",
                                          "feet", "backpack", "hair",  "glasses"};
    if (static_cast<size_t>(t) >= all.size()) failUnknownValue("t", t);
    return texts[static_cast<size_t>(t)];
}

Option<SkinItemType> SkinItemType_::stringToType(std::string_view text) {
    for (const auto type : all) {
        // Equal length turns the prefix test into a whole match: `HAT` gives Hat, `hats` gives
        // None.
        if (text.size() == str(type).size() && ownsSlot(type, text)) return some(type);
    }
    return None;
}

bool SkinItemType_::ownsSlot(SkinItemType type, std::string_view slotName) {
    return startsIgnoringCase(slotName, str(type));
}

// Guids can follow from this text, so changing its format changes them.
std::string SkinItem::generatedName() const {
    return format("{0} {1}", SkinItemType_::str(type), attachmentSuffixOpt.getOrElse("empty"));
}

bool SkinItem::isExclusive() const { return unlockCost && unlockCost->isExclusive; }

void dress(Skeleton& skeleton, std::span<const SkinItem> items) {
    if (items.empty()) return;
    std::array<const SkinItem*, SkinItemType_::all.size()> kept{};
    for (const auto& item : items) kept[static_cast<size_t>(item.type)] = &item;
    // Blacklists are read from `kept` and applied to this copy, so a hidden item still hides
    // others. If the hat hides hair and the hair hides glasses, both disappear, whatever the order
    // of the types.
    auto shown = kept;
    for (const auto* item : kept) {
        if (!item) continue;
        for (const auto hidden : item->blacklistTypes) shown[static_cast<size_t>(hidden)] = nullptr;
    }

    for (auto& slot : skeleton.slots()) {
        // Slots that belong to no type are emptied too.
        slot.attachment = nullptr;
        for (const auto* item : shown) {
            if (!item || !item->attachmentSuffixOpt || !SkinItemType_::ownsSlot(item->type, slot.name)) continue;
            slot.attachment = attachmentEndingWith(slot, item->attachmentSuffixOpt.get());
        }
    }
}

Either<std::string, CharacterAnimationConfig> CharacterAnimationConfig::a(const CharacterAnimationsBinding& binding) {
    CharacterAnimationConfig config;
    for (const auto& item : binding.items) config.byGuid.add(item.guid, item);
    for (const auto type : SkinItemType_::all) {
        const auto items = itemsOfType(binding.items, type);
        if (items.isLeft())
            return format("{0}\n\nCharacter: {1}\nType: {2}", items.leftOrThrow(), binding.name(), type);
        config.byType.add(type, items.rightOrThrow());
    }
    return config;
}

const Dictionary<Handle<CharacterDataAsset>, CharacterAnimationConfig>& CharacterAnimationConfig::db() {
    return untilReset<ConfigTable>().configs;
}

std::vector<SkinItem> CharacterAnimationConfig::defaultPartsOfMissingTypes(std::span<const QGuid> activeParts) const {
    std::vector<SkinItem> missing;
    for (const auto& [type, items] : byType) missing.push_back(items.defaultItem);
    for (const auto& guid : activeParts) {
        const SkinItem* worn = byGuid.find(guid);
        // A type is struck off once a known part covers it: a single known torso leaves the
        // defaults of the other eight types.
        std::erase_if(missing, [&](const SkinItem& item) { return worn && item.type == worn->type; });
    }
    return missing;
}

std::vector<QGuid> CharacterAnimationConfig::addMissingDefaultParts(std::span<const QGuid> activeParts) const {
    std::vector<QGuid> parts;
    for (const auto& item : defaultPartsOfMissingTypes(activeParts)) parts.push_back(item.guid);
    // Unknown guids are passed on as they are.
    parts.insert(parts.end(), activeParts.begin(), activeParts.end());
    return parts;
}

SkinData CharacterSkinPreset::getSkinData() const {
    SkinData skin{characterData->link()};
    for (const auto& part : skinParts) skin.skinItems.push_back(QGuid::fromStringAllocatingThrowing(part.GUID()));
    return skin;
}

std::vector<std::pair<std::string, QGuid>> CharacterSkinPreset::skinPartsValues() const {
    std::vector<std::pair<std::string, QGuid>> values;
    if (!characterData) return values;
    for (const auto& item : characterData->animationsBindingTemplate->items) {
        values.emplace_back(item.generatedName(), item.guid);
    }
    return values;
}

} // namespace game
