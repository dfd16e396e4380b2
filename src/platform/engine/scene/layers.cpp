/*
 * Holds the process-wide tables of layer names, ignored collisions and sorting layers, and reads
 * layer fields of assets by looking names up in them. A name must therefore be set or defined
 * before a field that uses it is read.
 */
#include "platform/engine/scene/layers.h"

#include <algorithm>
#include <array>
#include <map>

#include "core/fields/scalars.h"

namespace kestrum {
namespace {

// `ignored` stores the pairs that do not collide, so that empty masks let everything collide. A
// layer without a name has an empty string.
struct Tables {
    std::array<std::string, layerCount> names{"Default"};
    std::array<LayerMask, layerCount> ignored;
    std::map<std::string, int, std::less<>> sortingLayers{{"Default", 0}};
};

Tables& tables() {
    // Never deleted, so the tables stay usable while other statics are destroyed at exit.
    static auto& instance = *new Tables;
    return instance;
}

int checked(int layer) {
    checkIndex(layer, layerCount);
    return layer;
}

} // namespace

int readLayer(const AssetNode& node) {
    // Names go first: a layer named "7" wins over the number 7.
    if (const int layer = Layers::nameToLayer(node.scalar()); layer >= 0) return layer;
    if (node.scalar().find_first_not_of("0123456789") != std::string::npos) node.failExpected("a layer of engine.yaml");
    return static_cast<int>(asset_scalars::readUnsigned(node, layerCount - 1));
}

void LayerMask::readField(const AssetNode& node, const FieldContext&) {
    if (node.isScalar()) {
        *this = node.scalar() == "everything" ? everything() : only(readLayer(node));
        return;
    }
    // The old bits are cleared, so an empty list gives an empty mask; layers 0 and 3 give 1 | 8 =
    // 9.
    bits = 0;
    for (const auto& item : node.items()) bits |= only(readLayer(item)).bits;
}

void SortingLayer::readField(const AssetNode& node, const FieldContext&) {
    // Checked here so that the error is reported through the node, not as the exception of
    // `named`.
    if (!isDefined(node.scalar())) node.failExpected("a sorting layer of engine.yaml");
    *this = named(node.scalar());
}

LayerMask LayerMask::named(std::initializer_list<std::string_view> names) {
    LayerMask mask;
    for (const auto name : names) {
        if (const int layer = Layers::nameToLayer(name); layer >= 0) mask = mask | only(layer);
    }
    return mask;
}

int Layers::nameToLayer(std::string_view name) {
    const auto& names = tables().names;
    const auto found = std::ranges::find(names, name);
    // An empty name would otherwise match the first unnamed layer. Of equal names the lowest layer
    // wins.
    return name.empty() || found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

const std::string& Layers::layerToName(int layer) { return tables().names[checked(layer)]; }
void Layers::setName(int layer, std::string name) { tables().names[checked(layer)] = std::move(name); }
LayerMask Layers::collisionMask(int layer) { return ~tables().ignored[checked(layer)]; }

void Layers::setCollides(int a, int b, bool collides) {
    // Both rows change, which keeps the relation symmetric: for 3 and 5, row 3 changes bit 5 and
    // row 5 bit 3. The first pair checks both numbers before the second reuses them.
    for (const auto& [layer, other] : {std::pair(checked(a), checked(b)), std::pair(b, a)}) {
        auto& ignored = tables().ignored[layer];
        ignored = collides ? ignored & ~LayerMask::only(other) : ignored | LayerMask::only(other);
    }
}

// Brings back the defaults of `Tables`, dropping the sorting layers defined since.
void Layers::reset() { tables() = {}; }

SortingLayer SortingLayer::named(std::string_view name) {
    if (!isDefined(name)) fail<KeyNotFoundException>("There is no sorting layer '{0}'.", name);
    return {tables().sortingLayers.find(name)->second};
}

bool SortingLayer::isDefined(std::string_view name) { return tables().sortingLayers.contains(name); }
void SortingLayer::define(std::string name, int value) { tables().sortingLayers[std::move(name)] = value; }

std::string SortingLayer::name() const {
    // The map runs in name order, so of several names for one number the alphabetically first is
    // given.
    for (const auto& [name, number] : tables().sortingLayers) {
        if (number == value) return name;
    }
    return std::to_string(value);
}

} // namespace kestrum
