/*
 * Checks the initialised menu config from two sides: a skin item's guid has to lead back to the
 * character it was drawn from, and construction has to throw when a listed character has no
 * animations.
 */
#include "game/character/animations/game_config_init.h"

#include "core/values/rng.h"
#include "game/character/animations/character_animations_binding.h"
#include "game/support/game_test.h"

namespace game {
namespace {

using GameData = DatabaseTest;

TEST_F(GameData, ASkinItemLeadsBackToItsCharacter) {
    const GameConfigAsset::Init menus(GameConfigAsset::instance());
    const auto character = menus.characters.back().asset;
    const auto items = randomSkinItems(*character, None, true, Rng(Rng::Seed(1)));
    EXPECT_EQ(menus.characterForItem(items.at(0).guid).get().asset, character);
    EXPECT_TRUE(menus.characterForItem(QGuid()).isNone());
}

TEST_F(GameData, TheMenusRefuseACharacterWithoutAnimations) {
    const auto config = create<GameConfigAsset>();
    config->charactersData.characters = GameConfigAsset::instance()->charactersData.characters;
    const auto stranger = create<CharacterDataAsset>();
    stranger->setName("stranger");
    // The stranger joins the list that Init accepts in the test above, so the throw can be laid to
    // this one entry.
    config->charactersData.characters.push_back(stranger);
    try {
        (void)GameConfigAsset::Init(config);
        // Reached when the constructor returns without throwing.
        ADD_FAILURE() << "a character without animations was taken";
    } catch (const InvalidOperationException& error) {
        EXPECT_STREQ(error.what(), "Character stranger not found!");
    }
}

} // namespace
} // namespace game
