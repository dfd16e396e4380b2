#include "game/character/display/character_display.h"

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
    display->setCharacter(character("pip"), {}, weapon("arc_gun"), true);
    const auto first = display->activeWeapon();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->layer(), display->node().layer());
    display->setCharacter(character("pip"), {}, weapon("arc_gun"), true, some(Color::red));
    step();
    EXPECT_FALSE(first);
    ASSERT_TRUE(display->activeWeapon());
    EXPECT_EQ(display->currentChar().get().view->animation->skeleton().color, Color::red);
    display->setCharacter(character("pip"), {}, nullptr, true);
    step();
    EXPECT_FALSE(display->activeWeapon());
    display->clear();
    EXPECT_TRUE(display->currentChar().isNone());
}

TEST_F(CharacterDisplayTest, WithoutASpawnAnimationTheCharacterShowsAtOnceWithAWarning) {
    display->startRoutine(display->setCharacterWithSpawnAnimation(character("ohm"), {}, nullptr, true, true));
    EXPECT_THAT(takeWarnings(), ElementsAre(HasSubstr("Trying to play _spawnAnimation on none!")));
    ASSERT_TRUE(display->currentChar());
    EXPECT_TRUE(display->currentChar().get().view->node().activeSelf());
}

TEST_F(CharacterDisplayTest, AFrozenDisplayDoesNotAnimate) {
    display->animate = false;
    display->setCharacter(character("pip"), {}, nullptr, false);
    EXPECT_EQ(display->currentChar().get().view->animation->timeScale, 0);
}

} // namespace
} // namespace game
