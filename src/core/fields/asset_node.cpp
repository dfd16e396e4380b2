/*
 * Keeps each value of a file as shared, unchanging data and makes changed versions beside it. The
 * methods withScalar, withItems and withEntries build new nodes at the old one's place, so errors
 * about a merged value still point at a written line. overriddenBy decides between replacing and
 * merging, and is called again by overrideItems and overrideEntries for what lies below. The fail
 * methods turn the chain of places into the location in the message.
 */
#include "core/fields/asset_node.h"

#include <algorithm>

#include "core/text/format.h"

namespace qel::lib {

// Only the member that suits kind may be filled: find searches entries without looking at the
// kind.
struct AssetNode::Data {
    PlacePtr place;
    Kind kind = Kind::Null;
    std::string text;
    std::vector<AssetNode> items;
    std::vector<AssetEntry> entries;
};

namespace {

// Shared by all default nodes, so making one allocates nothing after the first. It is never freed,
// so nodes with static lifetime can still use it while the program ends.
const AssetNode& nowhere() {
    static const auto* node =
        new AssetNode(std::make_shared<AssetNode::Place>(AssetNode::Place{nullptr, "<none>"}), AssetNode::Kind::Null);
    return *node;
}

bool hasScalar(const AssetNode& map, std::string_view key, std::string_view text) {
    const auto* value = map.find(key);
    return value && value->isScalar() && value->scalar() == text;
}

// Laying type: Cannon over type: Laser replaces the whole map, so no fields of the Laser linger.
// When either side has no type, the maps merge.
bool changesType(const AssetNode& base, const AssetNode& overrides) {
    const auto* type = overrides.find("type");
    return type && type->isScalar() && base.find("type") && !hasScalar(base, "type", type->scalar());
}

// A name anywhere in the list beats a type, and a type beats an index; among equals the first item
// wins. Indices count from 0 and compare as text, so 1 finds the second item and 01 matches no
// index.
AssetNode& pickItem(std::vector<AssetNode>& items, const AssetNode& key) {
    for (const std::string_view label : {"name", "type"}) {
        const auto found =
            std::ranges::find_if(items, [&](const AssetNode& item) { return hasScalar(item, label, key.scalar()); });
        if (found != items.end()) return *found;
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (std::to_string(i) == key.scalar()) return items[i];
    }
    key.fail("the overridden list has no item of this name, type or index");
}

AssetNode overrideItems(const AssetNode& list, const AssetNode& overrides) {
    std::vector<AssetNode> items(list.items().begin(), list.items().end());
    for (const auto& [key, value] : overrides.entries()) {
        // Each key searches the items as the keys before it left them, so an item that one key
        // renames is found by the next under its new name.
        auto& item = pickItem(items, key);
        item = item.overriddenBy(value);
    }
    return list.withItems(std::move(items));
}

AssetNode appended(const AssetNode& list, const AssetNode& more) {
    std::vector<AssetNode> items(list.items().begin(), list.items().end());
    items.insert(items.end(), more.items().begin(), more.items().end());
    return more.withItems(std::move(items));
}

AssetNode overrideEntries(const AssetNode& map, const AssetNode& overrides) {
    std::vector<AssetEntry> entries(map.entries().begin(), map.entries().end());
    for (const auto& entry : overrides.entries()) {
        std::string name = entry.name();
        // Laying parts+: [c] over parts: [a, b] gives parts: [a, b, c], where parts: [c] would
        // give [c]. Without a list as its value, parts+ is an ordinary key. A replaced entry keeps
        // its position but takes the override's key, and with it the overriding line.
        const bool appends = name.ends_with('+') && entry.value.isList();
        if (appends) name.pop_back();
        const auto old = std::ranges::find(entries, name, &AssetEntry::name);
        AssetNode key = appends ? entry.key.withScalar(name) : entry.key;
        if (old == entries.end()) {
            entries.push_back({std::move(key), entry.value});
            continue;
        }
        *old = {std::move(key), appends ? appended(old->value, entry.value) : old->value.overriddenBy(entry.value)};
    }
    return overrides.withEntries(std::move(entries));
}

bool isListOfMaps(const AssetNode& node) {
    return node.isList() && std::ranges::any_of(node.items(), &AssetNode::isMap);
}

} // namespace

AssetNode::AssetNode() : AssetNode(nowhere()) {}

AssetNode::AssetNode(Data data) : data_(std::make_shared<const Data>(std::move(data))) {}

AssetNode::AssetNode(PlacePtr place, Kind kind, std::string text)
    : AssetNode(Data{.place = std::move(place), .kind = kind, .text = std::move(text)}) {}

AssetNode::Kind AssetNode::kind() const { return data_->kind; }

const std::string& AssetNode::scalar() const {
    if (!isScalar()) failExpected("a single value");
    return data_->text;
}

std::span<const AssetNode> AssetNode::items() const {
    if (!isList() && !isNull()) failExpected("a list");
    return data_->items;
}

std::span<const AssetEntry> AssetNode::entries() const {
    if (!isMap() && !isNull()) failExpected("a map");
    return data_->entries;
}

const AssetNode* AssetNode::find(std::string_view key) const {
    const auto found = std::ranges::find(data_->entries, key, &AssetEntry::name);
    return found == data_->entries.end() ? nullptr : &found->value;
}

const AssetNode& AssetNode::at(std::string_view key) const {
    if (const auto* value = find(key)) return *value;
    if (!isMap() && !isNull()) failExpected("a map");
    fail(format("the field '{0}' is missing", key));
}

AssetNode AssetNode::withScalar(std::string text) const { return {data_->place, Kind::Scalar, std::move(text)}; }

AssetNode AssetNode::withItems(std::vector<AssetNode> items) const {
    return AssetNode(Data{.place = data_->place, .kind = Kind::List, .items = std::move(items)});
}

AssetNode AssetNode::withEntries(std::vector<AssetEntry> entries) const {
    return AssetNode(Data{.place = data_->place, .kind = Kind::Map, .entries = std::move(entries)});
}

AssetNode AssetNode::without(std::string_view key) const {
    if (!find(key)) return *this;
    auto kept = data_->entries;
    std::erase_if(kept, [&](const AssetEntry& entry) { return entry.name() == key; });
    return withEntries(std::move(kept));
}

AssetNode AssetNode::overriddenBy(const AssetNode& overrides) const {
    // A null is no map either, so armor: null wipes the inherited value instead of leaving it. The
    // test for a list of maps must come before the one for a map, which would replace the list.
    if (!overrides.isMap()) return overrides;
    if (isListOfMaps(*this)) return overrideItems(*this, overrides);
    if (!isMap() || changesType(*this, overrides)) return overrides;
    return overrideEntries(*this, overrides);
}

const std::string& AssetNode::file() const {
    const Place* place = data_->place.get();
    while (place->parent) place = place->parent.get();
    return place->label;
}

int AssetNode::line() const { return data_->place->line; }

std::string AssetNode::path() const {
    std::string result;
    for (const Place* place = data_->place.get(); place->parent; place = place->parent.get()) {
        // For Settings.parts[2].damage the labels come as damage, [2], parts, Settings. A dot
        // follows [2] and Settings but not parts, since the result then starts with a bracket. The
        // root, whose label is the file name, is left out.
        const bool needsDot = !result.empty() && !result.starts_with('[');
        result.insert(0, needsDot ? place->label + '.' : place->label);
    }
    return result;
}

std::string AssetNode::location() const {
    const auto field = path();
    return format(field.empty() ? "{0}:{1}" : "{0}:{1}: {2}", file(), line(), field);
}

void AssetNode::fail(std::string_view problem) const { throw AssetException(format("{0}: {1}", location(), problem)); }

void AssetNode::failExpected(std::string_view what) const {
    const std::string found = isScalar() ? "'" + data_->text + "'"
                              : isList() ? "a list"
                              : isMap()  ? "a map"
                                         : "nothing";
    fail(format("expected {0}, found {1}", what, found));
}

} // namespace qel::lib
