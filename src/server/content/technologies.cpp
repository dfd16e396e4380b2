/*
 * Reads skill-tree rows from an asset and adds up their effects into the JSON values of a match
 * record. The kind stored beside each key of `TechnologyValueTable` decides how an amount is
 * parsed in `readEffect`, combined in `TechnologySum::add` and written in `toJson`, so a new kind
 * needs a branch in all three. Percentages stay integers in billionths throughout, which keeps
 * sums exact and independent of their order.
 */
#include "server/content/technologies.h"

#include <algorithm>

#include "core/fields/scalars.h"
#include "sim/values/qguid.h"

namespace server {
namespace {

constexpr std::int64_t billion = 1'000'000'000;
constexpr std::int64_t ushortMax = 65535;

bool allDigits(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

/// `0.25` or `25%`, exactly, in billionths of the whole.
std::int64_t readBillionths(const AssetNode& node) {
    std::string_view text = node.scalar();
    // Digits to keep after the point. A percent sign already divides by a hundred, which takes up
    // two of the nine: `5%` is 5 followed by seven zeros, and `0.05` gives the same 50000000.
    std::size_t places = 9;
    if (text.ends_with('%')) {
        text.remove_suffix(1);
        places = 7;
    }
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+')) text.remove_prefix(1);
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == text.npos ? std::string_view() : text.substr(point + 1);
    // Seven whole digits keep any sum of a tree far from the 64-bit limit.
    if ((whole.empty() && fraction.empty()) || !allDigits(whole) || !allDigits(fraction) || whole.size() > 7)
        node.failExpected("a percentage such as '5%' or '0.05'");
    // Extra places are accepted while they are zeros, since dropping them changes nothing; any
    // other digit there would be lost.
    if (fraction.size() > places && fraction.find_first_not_of('0', places) != fraction.npos)
        node.failExpected("a percentage of at most nine decimal places of the whole");
    std::int64_t value = 0;
    for (const char digit : whole) value = value * 10 + (digit - '0');
    // Runs over all the places, not just the digits given, so a short fraction is filled up with
    // zeros.
    for (std::size_t i = 0; i < places; ++i) value = value * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    return negative ? -value : value;
}

std::int64_t readVariant(const AssetNode& node) {
    static constexpr std::array<std::string_view, 3> names = {"A", "B", "C"};
    const auto found = std::ranges::find(names, node.scalar());
    if (found == names.end()) node.failExpected("A, B or C");
    return found - names.begin();
}

std::string billionthsText(std::int64_t value) {
    // Negated as unsigned, because the lowest 64-bit value has no positive counterpart.
    const std::uint64_t magnitude = value < 0 ? 0 - std::uint64_t(value) : std::uint64_t(value);
    std::string text = (value < 0 ? "-" : "") + std::to_string(magnitude / billion);
    if (const std::uint64_t fraction = magnitude % billion) {
        std::string digits = std::to_string(fraction);
        // Restores the zeros that `to_string` leaves out: -50000000 has the fraction 50000000,
        // padded to 050000000 and then trimmed to 05, which gives `-0.05`. The fraction is below a
        // billion, so it never has more than nine digits.
        digits.insert(0, 9 - digits.size(), '0');
        digits.erase(digits.find_last_not_of('0') + 1);
        text += "." + digits;
    }
    return text;
}

TechnologyEffect readEffect(const AssetNode& slot, const TechnologyValueTable& table) {
    // A slot is either the text itself or a map that holds it under `effect`.
    const AssetNode* effect = slot.isMap() ? slot.find("effect") : &slot;
    if (!effect || !effect->isScalar()) slot.failExpected("a technology such as 'MoveSpeed 5%'");
    const std::string& text = effect->scalar();
    const std::size_t space = text.find(' ');
    if (space == text.npos) effect->failExpected("a kind and a value, such as 'MoveSpeed 5%'");
    const auto kind = table.kinds.find(std::string_view(text).substr(0, space));
    if (kind == table.kinds.end()) effect->failExpected("a technology kind that technology_values.yaml names");
    // Only the part after the first space goes to the value readers.
    const AssetNode value = effect->withScalar(text.substr(space + 1));
    const std::string& valueKind = table.keys[kind->second].second;
    TechnologyEffect read{kind->second};
    if (valueKind == "percentage")
        read.amount = readBillionths(value);
    else if (valueKind == "ushort")
        read.amount = std::int64_t(asset_scalars::readUnsigned(value, ushortMax));
    else if (valueKind == "bool")
        read.amount = asset_scalars::readBool(value);
    else
        read.amount = readVariant(value);
    return read;
}

} // namespace

// A sum with nothing added gives each percentage as "0", each switch as false and the rest as 0.
JsonNode TechnologyValueTable::emptyJson() const { return TechnologySum(*this).toJson(); }

// Keeps a pointer to the table, which must outlive the sum. `amounts_` runs parallel to `keys`,
// one entry for each.
TechnologySum::TechnologySum(const TechnologyValueTable& table) : table_(&table), amounts_(table.keys.size(), 0) {}

void TechnologySum::add(const TechnologyEffect& effect) {
    // `at` throws on an entry outside the table, before the unchecked `keys[...]` below uses the
    // same index.
    std::int64_t& sum = amounts_.at(effect.value);
    // The last branch handles variants and depends on order: B then C gives C, while B then A
    // stays B, as A is 0.
    const std::string& kind = table_->keys[effect.value].second;
    if (kind == "percentage")
        sum += effect.amount;
    else if (kind == "ushort")
        sum = std::min(sum + effect.amount, ushortMax);
    else if (kind == "bool")
        sum = sum || effect.amount;
    else if (effect.amount != 0)
        sum = effect.amount;
}

JsonNode TechnologySum::toJson() const {
    JsonObject values;
    for (std::size_t i = 0; i < amounts_.size(); ++i) {
        const auto& [key, kind] = table_->keys[i];
        if (kind == "percentage")
            values.set(key, billionthsText(amounts_[i]));
        else if (kind == "bool")
            values.set(key, amounts_[i] != 0);
        else
            values.set(key, std::uint32_t(amounts_[i]));
    }
    return values;
}

std::vector<TechnologyRow> readTechnologyRows(const AssetNode& asset, const std::string& ownerGuid,
                                              const TechnologyValueTable& table) {
    std::vector<TechnologyRow> rows;
    const AssetNode* tree = asset.find("technologies");
    if (!tree || tree->isNull()) return rows;
    // The rows stand either directly under `technologies` or under its `levels`.
    const AssetNode* levels = tree->isMap() ? tree->find("levels") : tree;
    if (!levels || levels->isNull()) return rows;
    // Counts slots through the whole tree, not within a row: the first slot of the second row has
    // place 3. It also advances past slots with a stored guid, so storing one leaves the derived
    // guids of the others as they are. Inserting or moving a row does change the derived guids of
    // the slots that shift.
    std::size_t place = 0;
    for (const AssetNode& item : levels->items()) {
        const auto items = item.items();
        if (items.size() != 3 && items.size() != 4)
            item.failExpected("a row of three technologies, perhaps then false");
        TechnologyRow& row = rows.emplace_back();
        for (std::size_t i = 0; i < 3; ++i, ++place) {
            const AssetNode* stored = items[i].isMap() ? items[i].find("guid") : nullptr;
            row.slots[i] = stored && !stored->isNull()
                               ? stored->scalar()
                               : detrix::QGuid::fromName(format("{0}/technologies/{1}", ownerGuid, place)).asString();
            row.effects[i] = readEffect(items[i], table);
        }
        if (items.size() == 4) row.canBeAdditive = asset_scalars::readBool(items[3]);
    }
    return rows;
}

} // namespace server
