#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/engine/scene/handle.h"

namespace kestrum {

constexpr int layerCount = 32;

/// Reads a layer's name or number.
int readLayer(const AssetNode& node);

/// A set of node layers, one bit each.
struct LayerMask {
    uint32_t bits = 0;

    static constexpr LayerMask everything() { return {~0u}; }
    static constexpr LayerMask only(int layer) { return {1u << (layer & 31)}; }
    /// Unknown names add nothing.
    static LayerMask named(std::initializer_list<std::string_view> names);

    constexpr bool contains(int layer) const { return (bits & only(layer).bits) != 0; }
    constexpr LayerMask operator|(LayerMask other) const { return {bits | other.bits}; }
    constexpr LayerMask operator&(LayerMask other) const { return {bits & other.bits}; }
    constexpr LayerMask operator~() const { return {~bits}; }
    constexpr bool operator==(const LayerMask&) const = default;

    /// A layer, a list of layers or `everything`.
    void readField(const AssetNode& node, const FieldContext& context);
};

/// The names of the node layers and which of them collide, from `engine.yaml`.
namespace Layers {

/// -1 for an unknown name.
int nameToLayer(std::string_view name);
const std::string& layerToName(int layer);
void setName(int layer, std::string name);

/// At first every layer collides with every other.
LayerMask collisionMask(int layer);
void setCollides(int a, int b, bool collides);
void reset();

} // namespace Layers

/// The coarsest key of the draw order: higher draws later. `engine.yaml` names them; "Default" is 0.
struct SortingLayer {
    int value = 0;

    /// Throws `KeyNotFoundException` for an unknown name.
    static SortingLayer named(std::string_view name);
    static bool isDefined(std::string_view name);
    static void define(std::string name, int value);
    /// The number, when it has no name.
    std::string name() const;

    constexpr auto operator<=>(const SortingLayer&) const = default;
    void readField(const AssetNode& node, const FieldContext& context);
};

} // namespace kestrum
