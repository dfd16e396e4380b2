#pragma once

#include "game/input/input_elements.h"

/// Tests on sets of input and HUD elements: `mask` is the set tested, `value` the elements asked about.
namespace game::UIButtonExts {

/// Every element of `value` is in `mask`.
constexpr bool has(UIElement mask, UIElement value) { return (mask & value) == value; }
/// An empty mask enables everything; otherwise the two share an element.
constexpr bool enabled(UIElement mask, UIElement value) {
    return mask == UIElement::None || (mask & value) != UIElement::None;
}
constexpr bool isSet(UIElement mask, UIElement value) { return (mask & value) != UIElement::None; }

} // namespace game::UIButtonExts
