/*
 * Loads the game's own assets from their folder and checks rules that the content as a whole has
 * to keep. The fixture builds the content anew for each test. The loops go over whatever the
 * content lists, so a new weapon or map is checked without a change here.
 */
#include "sim/maps/game_content.h"

#include <set>
#include <typeindex>

#include <gtest/gtest.h>

#include "core/fields/assets_folder.h"
#include "sim/data/assets.h"

namespace detrix {
namespace {

struct ShippedContent : testing::Test {
    // Has to stand before the content, because members are built in the order of their declaration
    // and the content is made from it.
    AssetFiles files{locateAssetsFolder()};
    GameContent content{files};
};

TEST_F(ShippedContent, HasOneCharacterForEachKindOfAbility) {
    std::set<std::type_index> kinds;
    for (const CharacterData* character : content.characters()) kinds.insert(typeid(*character->ability));
    // Twelve characters and twelve kinds leave no room for a repeat: two characters sharing an
    // ability class would make this 11.
    EXPECT_EQ(kinds.size(), 12u);
    EXPECT_EQ(content.characters().size(), 12u);
}

TEST_F(ShippedContent, EveryWeaponCanFireAndIsWhatItsItemGives) {
    EXPECT_EQ(content.starterWeapons().size(), 2u);
    for (const RangedWeaponData* weapon : content.catalog().all<RangedWeaponData>()) {
        SCOPED_TRACE(weapon->name);
        EXPECT_GE(weapon->_startingClipSize, weapon->ammoPerShot);
        EXPECT_GE(weapon->projectiles.from, 1);
        EXPECT_NE(weapon->projectile_(ThreeAType::C), nullptr);
        if (weapon->item.isEmpty()) continue;
        EXPECT_EQ(assetCast<ItemTypeDataRangedWeapon>(&*weapon->item)->rangedWeapon.instance(), weapon);
    }
}

TEST_F(ShippedContent, ListedMapsOfferEveryModeAndEachTeamModeTwice) {
    // Relies on Conquest having the highest number; a mode numbered after it would go untested.
    for (int number = 0; number <= static_cast<int>(GameMode::Conquest); ++number) {
        const auto mode = static_cast<GameMode>(number);
        if (mode == GameMode::Tutorial) continue;
        const auto offers = [&](const BakedMap& map) { return map.listed && map.supports(mode); };
        EXPECT_GE(std::ranges::count_if(content.maps(), offers), GameModeExts::isTeamBased(mode) ? 2 : 1)
            << toText(mode);
    }
}

TEST_F(ShippedContent, TheTestRangeHoldsEveryKindOfObject) {
    for (int kind = 0; kind <= static_cast<int>(MapObjectKind::MobPath); ++kind)
        EXPECT_FALSE(content.findMap("test_range")->all(static_cast<MapObjectKind>(kind)).empty()) << kind;
}

} // namespace
} // namespace detrix
