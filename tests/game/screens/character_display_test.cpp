/*
 * Puts characters and weapons on a CharacterDisplay spawned from scene text and checks what each
 * call leaves in the scene. The fixture looks the assets up in the database by path; a test passes
 * them to the display, then reads the outcome through currentChar() and activeWeapon(). Where a
 * weapon is replaced or removed, a frame is run with step() before the old one is expected to be
 * gone.
 */
#include "game/character/display/character_display.h"

#include "game/character/animations/character_animations_binding.h"
#include "game/components/items/weapon_item.h"
#include "game/support/game_test.h"
#include "progression/data/assets/weapon_data_asset.h"

namespace game {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class CharacterDisplayTest : public DatabaseTest {
protected:
    static Handle<CharacterDataAsset> character(std::string name) {
        return KestrumDB::findByPath("db/characters/" + name).as<CharacterDataAsset>();
    }
    static Handle<RangedWeaponDataAsset> weapon(std::string name) {
        return KestrumDB::findByPath("db/weapons/" + name).as<RangedWeaponDataAsset>();
    }

    Handle<CharacterDisplay> display =
        spawn("CharacterDisplay: {characterParent: ., characterScale: 2}")->getComponent<CharacterDisplay>();
};

TEST_F(CharacterDisplayTest, AWeaponIsReplacedOrRemovedWithEveryCall) {
    // The layer is set before the character is, so the body and the weapon have to pick it up from
    // the display's node as they are created.
    display->node().setLayer(5);
    display->setCharacter(character("pip"), {}, weapon("arc_gun"), true);
    const auto first = display->activeWeapon();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->layer(), 5);
    EXPECT_EQ(display->currentChar().get().view->node().layer(), 5);
    // Passing the same weapon again must still end the first instance: the old handle turns false
    // and activeWeapon() gives another one.
    display->setCharacter(character("pip"), {}, weapon("arc_gun"), true, some(Color::red));
    step();
    EXPECT_FALSE(first);
    ASSERT_TRUE(display->activeWeapon());
    const auto& view = *display->currentChar().get().view;
    EXPECT_EQ(view.animation->skeleton().color, Color::red);
    const auto held = display->activeWeapon()->getComponent<RangedWeaponItem>();
    EXPECT_EQ(held->renderer->color, Color::red) << "the weapon takes the character's tint";
    // The weapon keeps the display's scale whatever scale the body's template has.
    const float templateScale = weapon("arc_gun")->weaponTemplate.get()->transform().localScale().x;
    // The body's own scale is divided out. With a template scale of 1 and a body scale of 0.5, the
    // weapon's local scale must be 1 * 2 / 0.5 = 4.
    EXPECT_FLOAT_EQ(held->transform().localScale().x, templateScale * 2 / view.transform().localScale().x);
    display->setCharacter(character("pip"), {}, nullptr, true);
    step();
    EXPECT_FALSE(display->activeWeapon());
    display->clear();
    EXPECT_TRUE(display->currentChar().isNone());
}

TEST_F(CharacterDisplayTest, WithoutASpawnAnimationTheCharacterShowsAtOnceWithAWarning) {
    // No frame is stepped after the start, so the warning and the visible body must both come from
    // the routine's first run.
    display->startRoutine(display->setCharacterWithSpawnAnimation(character("ohm"), {}, nullptr, true, true));
    EXPECT_THAT(takeWarnings(), ElementsAre(HasSubstr("Trying to play _spawnAnimation on none!")));
    ASSERT_TRUE(display->currentChar());
    EXPECT_TRUE(display->currentChar().get().view->node().activeSelf());
}

TEST_F(CharacterDisplayTest, DefaultPartsDressTheTypesNotGivenAndTheFaceKeepsBlinking) {
    const auto dressedSlots = [&] {
        const auto slots = display->currentChar().get().view->animation->skeleton().slots();
        return std::count_if(slots.begin(), slots.end(), [](const auto& slot) { return slot.attachment; });
    };
    // This first call only serves to find the guid of an item the character can wear; the next two
    // calls wear that one item without and with the default parts.
    display->setCharacter(character("pip"), {}, nullptr, false);
    const std::vector one{display->currentChar().get().view->items.front().guid};
    display->setCharacter(character("pip"), one, nullptr, false);
    const auto alone = dressedSlots();
    display->setCharacter(character("pip"), one, nullptr, true);
    EXPECT_GT(dressedSlots(), alone);
    const auto& face =
        display->currentChar().get().view->animation->state().current(CharacterAnimationsBinding::TRACK_FACE);
    ASSERT_TRUE(face);
    EXPECT_TRUE(face->loop);
}

TEST_F(CharacterDisplayTest, AFrozenDisplayDoesNotAnimate) {
    // The flag is cleared before the character is set, and the new view must start with a time
    // scale of 0.
    display->animate = false;
    display->setCharacter(character("pip"), {}, nullptr, false);
    EXPECT_EQ(display->currentChar().get().view->animation->timeScale, 0);
}

} // namespace
} // namespace game
