/*
 * Reads skill trees from assets, gives their slots stable keys and adds up the effects of chosen
 * technologies. After reading, `deriveMissingGuids` has to run before slots are looked up by guid,
 * because until then slots without a written guid all share the empty one.
 */
#include "progression/metagame/technologies/technologies.h"

#include "core/fields/codecs.h"
#include "sim/values/out_of_range.h"

namespace game {

void TechnologySlot::readField(const AssetNode& node, const FieldContext& context) {
    // A missing guid is accepted and stays empty, while one that doesn't parse is an error.
    if (const auto* text = node.find("guid"); text && !QGuid::tryParseAllocating(text->scalar(), guid)) {
        text->failExpected("a guid");
    }
    if (const auto* flag = node.find("forceUnlockFirst")) readInto(forceUnlockFirst, *flag);
    // The slot's own two keys are taken out first, so that the technology's reader sees just the
    // keys of its long form.
    readInto(technology, node.isMap() ? node.without("guid").without("forceUnlockFirst") : node, context);
}

const TechnologySlot& TechnologySlots::operator[](TechRow row) const {
    // An enum can hold a number beyond its enumerators, so the check must come before the array is
    // indexed.
    if (row > TechRow::_2) failUnknownValue("row", row);
    return *slots()[static_cast<size_t>(row)];
}

std::uint32_t TechnologySlots::unlockedCount(const std::function<bool(QGuid)>& isUnlocked) const {
    std::uint32_t count = 0;
    for (const auto* slot : {&slot2, &slot3}) count += isUnlocked(slot->guid);
    return count;
}

TechnologyValues TechnologiesSelected::values() const {
    TechnologyValues sum;
    // Added in order of selection, which matters for variants.
    for (const auto& technology : technologies) sum = sum + technology.values();
    return sum;
}

TechnologiesSelected data::Technologies::defaultTechs() const {
    TechnologiesSelected selected;
    for (const auto& row : levels) selected.technologies.push_back(row.slot1.technology);
    return selected;
}

void data::Technologies::deriveMissingGuids(std::string_view ownerGuid) {
    int place = 0;
    for (auto& row : levels) {
        for (auto* slot : {&row.slot1, &row.slot2, &row.slot3}) {
            if (slot->guid == QGuid()) slot->guid = QGuid::fromName(format("{0}/technologies/{1}", ownerGuid, place));
            // Counts slots that have a guid too, so writing one by hand doesn't shift the others.
            // The third slot of the second row is place 1 * 3 + 2 = 5. Inserting or moving rows
            // does change derived guids, and with them the keys in players' states.
            ++place;
        }
    }
}

void data::Technologies::readField(const AssetNode& node, const FieldContext& context) {
    if (!node.isMap()) return readInto(levels, node, context);
    for (const AssetEntry& entry : node.entries()) {
        if (entry.name() == "levels") {
            readInto(levels, entry.value, context);
        } else if (entry.name() == "editor__distribution") {
            readInto(editor__distribution, entry.value, context);
        } else {
            // An unknown key is an error, so a misspelt one can't pass unnoticed.
            entry.key.failExpected("levels or editor__distribution");
        }
    }
}

} // namespace game
