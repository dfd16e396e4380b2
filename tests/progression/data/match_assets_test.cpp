#include "core/support/thrown.h"
#include "platform/engine/render/assets/sprite.h"
#include "progression/data/assets/game_config_asset.h"
#include "progression/data/assets/weapon_data_asset.h"
#include "progression/data/baked_particles.h"
#include "progression/support/progression_test.h"
#include "sim/data/assets.h"

namespace game {
namespace {

using testing::HasSubstr;

TEST_F(ProgressionTest, BakedParticlesAreLookedUpByTemplateAtTheirOwnPace) {
    const auto spark = spawn("name: Spark"), smoke = spawn("name: Smoke");
    BakedParticlesSO baked;
    baked.impacts = {{spark, {}}, {smoke, {}}};
    baked.projectiles = {{spark, {}}};
    const BakedParticlesSO::Init init(baked);
    EXPECT_FLOAT_EQ(init.impacts.at(smoke).interval, 0.05f);
    EXPECT_FLOAT_EQ(init.projectiles.at(spark).interval, 0.1f);
    EXPECT_FALSE(init.projectiles.find(smoke));

    baked.impacts.push_back({spark, {}});
    EXPECT_ANY_THROW(BakedParticlesSO::Init{baked});
}

TEST_F(DatabaseTest, RemappingFollowsTheGivenOrderAndReportsGaps) {
    const std::vector<Handle<AssetBase>> before = KestrumDB::All();
    std::vector<const AssetObject*> objects = {nullptr, &before[2]->AssetObject(), &before[1]->AssetObject(), nullptr};
    KestrumDB::RemapDatabase(objects);
    ASSERT_EQ(KestrumDB::All().size(), 4u);
    EXPECT_EQ(KestrumDB::FindAsset(1), before[2]);
    EXPECT_EQ(KestrumDB::FindAsset(2), before[1]);
    EXPECT_FALSE(KestrumDB::FindAsset(3));
    EXPECT_THAT(takeErrors(), testing::ElementsAre("KestrumDB.RemapDatabase - failed to resolve asset with index 3"));

    ZipLineData stranger;
    stranger.guid = "no such guid";
    objects.push_back(&stranger);
    EXPECT_THAT(THROWN(KeyNotFoundException, KestrumDB::RemapDatabase(objects)), HasSubstr("no such guid"));
    takeErrors();
}

} // namespace
} // namespace game
