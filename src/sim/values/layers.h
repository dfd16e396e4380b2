/*
 * Numbers the physics layers and combines them into bit masks that say what can meet what. A layer
 * number becomes a single bit through `Layer::mask`, and `isIn` tests that bit against a mask. The
 * functions taking a layer first work out which plane it belongs to, then return the mask for that
 * plane, from which the narrower variants remove players or items.
 */
#pragma once

#include "sim/base.h"

namespace detrix {

/// A physics layer's number.
struct Layer {
    std::int32_t layer = 0;

    constexpr Layer() = default;
    constexpr explicit Layer(std::int32_t layer) : layer(layer) {}
    // Lets a `Layer` be passed where a layer number is expected; the explicit constructor keeps
    // plain numbers from turning into layers unnoticed.
    constexpr operator std::int32_t() const { return layer; }

    // The `& 31` keeps the shift within the 32 bits, so numbers wrap: 8 gives 256, and 32 gives 1,
    // the same as layer 0.
    constexpr std::int32_t mask() const { return 1 << (layer & 31); }

    /// In files: a name from `Layers`, or a number.
    static Layer fromFieldText(std::string_view text);

    bool operator==(const Layer&) const = default;
    std::int32_t GetHashCode() const { return layer; }
    std::string ToString() const { return format("Layer({0})", layer); }
};

/// A map has a front plane, a back plane, and things that exist in both.
namespace Layers {

inline constexpr Layer FRONT{0}, BACK{8}, BOTH{9};
inline constexpr Layer ONE_WAY_PLATFORM_FRONT{10}, ONE_WAY_PLATFORM_BACK{11}, ONE_WAY_PLATFORM_BOTH{15};
inline constexpr Layer PLAYER_FRONT{12}, PLAYER_BACK{13}, PLAYER_BOTH{14};
inline constexpr Layer MOBS{16}, ITEMS{17};

using Mask = std::int32_t;

inline constexpr Mask MASK_MOBS = MOBS.mask();
inline constexpr Mask MASK_NOT_MOBS = ~MASK_MOBS;
inline constexpr Mask MASK_ITEMS = ITEMS.mask();
inline constexpr Mask MASK_NOT_ITEMS = ~MASK_ITEMS;
// `PLAYER_BOTH` is in the front and the back mask alike, so a search of either plane also finds
// characters that exist in both.
inline constexpr Mask MASK_PLAYER_FRONT = PLAYER_FRONT.mask() | PLAYER_BOTH.mask();
inline constexpr Mask MASK_PLAYER_BACK = PLAYER_BACK.mask() | PLAYER_BOTH.mask();
inline constexpr Mask MASK_PLAYER = MASK_PLAYER_FRONT | MASK_PLAYER_BACK;
inline constexpr Mask MASK_NOT_PLAYER = ~MASK_PLAYER;
// Mobs and items appear here and in `MASK_ONLY_BOTH` but not in `MASK_ONLY_BACK`, so a plane test
// finds them in front.
inline constexpr Mask MASK_ONLY_FRONT =
    PLAYER_FRONT.mask() | FRONT.mask() | ONE_WAY_PLATFORM_FRONT.mask() | MASK_MOBS | MASK_ITEMS;
inline constexpr Mask MASK_ONLY_BACK = PLAYER_BACK.mask() | BACK.mask() | ONE_WAY_PLATFORM_BACK.mask();
inline constexpr Mask MASK_ONLY_BOTH =
    PLAYER_BOTH.mask() | BOTH.mask() | ONE_WAY_PLATFORM_BOTH.mask() | MASK_MOBS | MASK_ITEMS;
inline constexpr Mask MASK_ALL = MASK_ONLY_FRONT | MASK_ONLY_BACK | MASK_ONLY_BOTH;
inline constexpr Mask MASK_ENV_BOTH = BOTH.mask() | ONE_WAY_PLATFORM_BOTH.mask();
inline constexpr Mask MASK_ENV_FRONT = FRONT.mask() | ONE_WAY_PLATFORM_FRONT.mask() | MASK_ENV_BOTH;
inline constexpr Mask MASK_ENV_BACK = BACK.mask() | ONE_WAY_PLATFORM_BACK.mask() | MASK_ENV_BOTH;
inline constexpr Mask MASK_ALL_BOTH = MASK_ENV_BOTH | PLAYER_BOTH.mask();
// Bits 0, 9, 10, 12 and 15: unlike `MASK_ONLY_FRONT`, this includes the surroundings shared by
// both planes but leaves out mobs and items.
inline constexpr Mask MASK_ALL_FRONT = MASK_ENV_FRONT | PLAYER_FRONT.mask();
inline constexpr Mask MASK_ALL_BACK = MASK_ENV_BACK | PLAYER_BACK.mask();
inline constexpr Mask MASK_ONE_WAY_PLATFORM =
    ONE_WAY_PLATFORM_FRONT.mask() | ONE_WAY_PLATFORM_BACK.mask() | ONE_WAY_PLATFORM_BOTH.mask();
// A complement also sets the bits of numbers that have no named layer, which `MASK_ALL` does not.
inline constexpr Mask MASK_NOT_PLAYER_AND_NOT_ONE_WAY_PLATFORM = ~(MASK_PLAYER | MASK_ONE_WAY_PLATFORM);

constexpr bool isIn(std::int32_t layer, Mask mask) { return (Layer(layer).mask() & mask) != 0; }

/// All that something on `layer` can meet. Mobs and items count as being in front.
constexpr Mask layerMaskForEverything(std::int32_t layer) {
    if (isIn(layer, MASK_ONLY_FRONT)) return MASK_ONLY_FRONT | MASK_ONLY_BOTH;
    // Layer 13 gets the back and shared masks, and through the shared one still meets mobs and
    // items. A layer in neither plane, such as 9, gets `MASK_ALL`.
    return isIn(layer, MASK_ONLY_BACK) ? MASK_ONLY_BACK | MASK_ONLY_BOTH : MASK_ALL;
}

constexpr Mask layerMaskForEverythingButPlayer(std::int32_t layer) {
    return layerMaskForEverything(layer) & MASK_NOT_PLAYER;
}

constexpr Mask layerMaskForEverythingButItems(std::int32_t layer) {
    return layerMaskForEverything(layer) & MASK_NOT_ITEMS;
}

constexpr Mask layerMaskForEverythingButItemsAndPlayers(std::int32_t layer) {
    return layerMaskForEverythingButItems(layer) & MASK_NOT_PLAYER;
}

/// The characters that something on `layer` can meet.
constexpr Mask layerMaskForPlayer(std::int32_t layer) {
    if (isIn(layer, MASK_ONLY_FRONT)) return MASK_PLAYER_FRONT;
    return isIn(layer, MASK_ONLY_BACK) ? MASK_PLAYER_BACK : MASK_PLAYER;
}

constexpr Layer fromPlayerToEnvLayer(std::int32_t playerLayer) {
    if (playerLayer == PLAYER_FRONT.layer) return FRONT;
    // Any number other than the front and back player layers ends up as `BOTH`, not just
    // `PLAYER_BOTH`.
    return playerLayer == PLAYER_BACK.layer ? BACK : BOTH;
}

constexpr bool isLayerOneWayPlatform(std::int32_t layer) { return isIn(layer, MASK_ONE_WAY_PLATFORM); }

} // namespace Layers

/// Tags of map objects.
namespace Tags {
inline constexpr std::string_view LADDER = "ladder";
inline constexpr std::string_view SIDEWAYS_LADDER = "sideways_ladder";
} // namespace Tags

} // namespace detrix
