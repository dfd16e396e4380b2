/*
 * Expands shorthand in asset files into full records, choosing by the shape of the node or by what
 * the catalog holds under a name. The long forms go through `readRecord`.
 */
#include "sim/data/assets/item_data.h"
#include "sim/data/assets/randomness_tables.h"
#include "sim/data/loading/asset_codecs.h"
#include "sim/data/map/body_data.h"

// The records that files write more briefly than field by field.

namespace detrix {

void RandomnessTable::ItemOrEntry::readField(const AssetNode& node, const FieldContext& context) {
    if (node.isScalar()) {
        // A bare name does not tell its class, so the catalog is asked for both. A name that fits
        // both fails instead of quietly becoming the item.
        const auto& catalog = context.get<const AssetCatalog>();
        isItem = catalog.contains<ItemTypeData>(node.scalar());
        if (isItem && catalog.contains<RandomnessTable>(node.scalar()))
            node.fail("both an item and a table have this name");
        if (!isItem && !catalog.contains<RandomnessTable>(node.scalar())) node.failExpected("an item or a table");
        return isItem ? readInto(item, node, context) : readInto(table, node, context);
    }
    isItem = node.find("item") != nullptr;
    readRecord(FieldRef::to(*this).parts(), node, context);
}

void ToggleStateOption::readField(const AssetNode& node, const FieldContext& context) {
    // The explicit argument reads the value as the base option; a deduced one would be
    // `ToggleStateOption`, whose reader is this method.
    readInto<Option<ToggleState>>(*this, node, context);
}

void Effect::readField(const AssetNode& node, const FieldContext& context) {
    const std::vector<Field> fields = FieldRef::to(*this).parts();
    if (!node.isMap()) node.failExpected("a map");
    readRecord(fields, node, context);
    // A written `type` is kept, and the check for a single entry below is skipped.
    if (node.find("type")) return;
    if (node.entries().size() != 1) node.failExpected("exactly one kind of effect");
    // After `type`, the members stand in the order of the enumeration.
    for (std::size_t i = 1; i < fields.size(); ++i) {
        // Field 0 is `type`, so `trigger` at position 5 gives 4, which is `Type::Trigger`.
        if (node.find(fields[i].name)) type = static_cast<Type>(i - 1);
    }
}

void GameModeBlacklist::GameModes::readField(const AssetNode& node, const FieldContext&) {
    *this = {};
    // Starting from cleared flags, a mode listed twice has the same result as once.
    for (const AssetNode& mode : node.items()) add(readAsset<GameMode>(mode));
}

void GameModeBlacklist::readField(const AssetNode& node, const FieldContext& context) {
    if (node.isMap()) return readRecord(FieldRef::to(*this).parts(), node, context);
    // The list is read once and copied to all three team sizes.
    _2 = _3 = _4 = readAsset<GameModes>(node);
}

} // namespace detrix
