/*
 * Checks that a map guid parsed from either letter case keeps one lower-case text, and that the
 * helpers for sets of button elements tell containment from overlap.
 */
#include "game/data/map_guid.h"

#include "core/support/thrown.h"
#include "game/data/ui_button_exts.h"
#include "game/support/parsed.h"

namespace game {
namespace {

using testing::HasSubstr;

TEST(MapGuid, KeepsTheCanonicalTextOfItsGuid) {
    const std::string text = "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9";
    const MapGuid lower = MapGuid::fromString(text),
                  upper = MapGuid::fromString("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
    EXPECT_EQ(lower.asString(), text);
    EXPECT_EQ(upper.asString(), text);
    EXPECT_EQ(upper, lower);
    EXPECT_EQ(upper.GetHashCode(), lower.GetHashCode());
    EXPECT_EQ(toText(lower), "MapGuid(guid: " + text + ", asString_: " + text + ")");
    EXPECT_EQ(parsed(MapGuid::parser(), "\"" + text + "\""), lower);

    EXPECT_EQ(THROWN(Exception, MapGuid::fromString("foundry")), "Guid is a string 'foundry' instead of guid!");
    // A guid of zeros still has its full text, and a default-made MapGuid is not equal to it.
    const MapGuid empty(Guid{});
    EXPECT_EQ(empty.asString(), "00000000-0000-0000-0000-000000000000");
    EXPECT_NE(MapGuid(), empty);
}

TEST(UIButtonExts, TestsOfElementSets) {
    using namespace UIButtonExts;
    constexpr UIElement both = UIElement::Melee | UIElement::JumpButton;
    EXPECT_TRUE(has(both, UIElement::Melee));
    // The order of the arguments matters: the first set must contain the whole second one, and
    // Melee alone lacks JumpButton.
    EXPECT_FALSE(has(UIElement::Melee, both));
    EXPECT_TRUE(has(UIElement::MiniMap, UIElement::None));
    // An empty first set enables everything here, while isSet below answers false for the same
    // pair. Otherwise one shared element is enough, as JumpButton is in the next check.
    EXPECT_TRUE(enabled(UIElement::None, UIElement::Ranged));
    EXPECT_TRUE(enabled(both, UIElement::JumpButton | UIElement::Ranged));
    EXPECT_FALSE(enabled(both, UIElement::Ranged));
    EXPECT_FALSE(isSet(UIElement::None, UIElement::Ranged));
    EXPECT_TRUE(isSet(both, UIElement::Melee));
}

} // namespace
} // namespace game
