#include "sim/maps/game_content.h"

#include <set>
#include <typeindex>

#include <gtest/gtest.h>

#include "core/fields/assets_folder.h"
#include "sim/data/assets.h"

namespace detrix {
namespace {

struct ShippedContent : testing::Test {
    AssetFiles files{locateAssetsFolder()};
    GameContent content{files};
};

TEST_F(ShippedContent, HasOneCharacterForEachKindOfAbility) {
    std::set<std::type_index> kinds;
    for (const CharacterData* character : content.characters()) kinds.insert(typeid(*character->ability));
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

} // namespace
} // namespace detrix
