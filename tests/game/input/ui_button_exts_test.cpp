/*
 * Pins how the three queries on element sets differ, above all for an empty set.
 */
#include "game/input/ui_button_exts.h"

#include <gtest/gtest.h>

namespace game {
namespace {

TEST(UIButtonExts, TestsOfElementSets) {
    using namespace UIButtonExts;
    constexpr UIElement both = UIElement::Melee | UIElement::JumpButton;
    EXPECT_TRUE(has(both, UIElement::Melee));
    // The whole second set must lie in the first, and JumpButton does not.
    EXPECT_FALSE(has(UIElement::Melee, both));
    EXPECT_TRUE(has(UIElement::MiniMap, UIElement::None));
    // An empty first set restricts nothing here, whereas isSet below finds Ranged absent from it.
    EXPECT_TRUE(enabled(UIElement::None, UIElement::Ranged));
    // One shared element, JumpButton, is enough.
    EXPECT_TRUE(enabled(both, UIElement::JumpButton | UIElement::Ranged));
    EXPECT_FALSE(enabled(both, UIElement::Ranged));
    EXPECT_FALSE(isSet(UIElement::None, UIElement::Ranged));
    EXPECT_TRUE(isSet(both, UIElement::Melee));
}

} // namespace
} // namespace game
