/*
 * Checks three lookups that a match relies on: baked particles by their template, a map's picture
 * by team, mode and team size, and assets by number after the database has been put into a given
 * order. Each test covers the normal answer and then a missing, duplicate or invalid key, since
 * some of these log an error and return nothing while others throw.
 */
#include "core/support/thrown.h"
#include "platform/engine/render/assets/sprite.h"
#include "platform/engine/render/assets/texture.h"
#include "progression/data/assets/game_config_asset.h"
#include "progression/data/assets/map_asset.h"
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
    // Spark is in both lists on purpose: impacts and projectiles are separate tables, so the same
    // template may appear once in each.
    baked.impacts = {{spark, {}}, {smoke, {}}};
    baked.projectiles = {{spark, {}}};
    const BakedParticlesSO::Init init(baked);
    // The interval depends on the table: 0.05 for impacts and 0.1 for projectiles, with nothing
    // set in the entries themselves.
    EXPECT_FLOAT_EQ(init.impacts.at(smoke).interval, 0.05f);
    EXPECT_FLOAT_EQ(init.projectiles.at(spark).interval, 0.1f);
    EXPECT_FALSE(init.projectiles.find(smoke));

    // A second entry for spark within one list is ambiguous, so building the lookup throws and
    // does not silently keep one of the two.
    baked.impacts.push_back({spark, {}});
    EXPECT_ANY_THROW(BakedParticlesSO::Init{baked});
}

// A match's mini-map shows each team its own picture, the first one that the map has for the mode and team size.
TEST_F(ProgressionTest, AMapsMiniMapIsItsFirstPictureForTheModeAndTeamSizeInTheTeamsOwnSide) {
    // Each call creates a new sprite, so equal handles mean the very same picture even though all
    // have the same size.
    const auto picture = [] { return create<Sprite>(create<Texture>(4, 4), Rect(0, 0, 4, 4)); };
    const auto a3 = picture(), b3 = picture(), a4 = picture(), b4 = picture(), later = picture(), flag = picture();
    MapExtraDataAsset extras;
    extras.setName("glacier");
    // The third row repeats the mode and size of the first, so its picture must never be shown.
    // The last row uses one picture for both sides.
    extras.gameModeTextures = {{GameMode::Payload, PlayersInTeam::_3, a3, b3},
                               {GameMode::Payload, PlayersInTeam::_4, a4, b4},
                               {GameMode::Payload, PlayersInTeam::_3, later, later},
                               {GameMode::CaptureTheFlag, PlayersInTeam::_3, flag, flag}};
    const struct {
        Team team;
        GameMode mode;
        PlayersInTeam size;
        Handle<Sprite> shown;
    } cases[] = {{Team::A, GameMode::Payload, PlayersInTeam::_3, a3},
                 {Team::B, GameMode::Payload, PlayersInTeam::_3, b3},
                 {Team::A, GameMode::Payload, PlayersInTeam::_4, a4},
                 {Team::B, GameMode::Payload, PlayersInTeam::_4, b4},
                 {Team::B, GameMode::CaptureTheFlag, PlayersInTeam::_3, flag}};
    for (const auto& c : cases) {
        EXPECT_EQ(extras.miniMapForTeam(c.team, c.mode, c.size), c.shown)
            << toText(c.team) << " " << toText(c.mode) << " " << toText(c.size);
    }
    // The mode has a row, but not for two players, so the result is empty and one error names the
    // mode, size and map. The lookups above must have logged nothing.
    EXPECT_FALSE(extras.miniMapForTeam(Team::A, GameMode::CaptureTheFlag, PlayersInTeam::_2));
    EXPECT_THAT(takeErrors(),
                testing::ElementsAre(HasSubstr("Could not find mini map textures for CaptureTheFlag _2 on glacier")));
    // A team other than A or B throws, although a row for this mode and size exists.
    EXPECT_THROW((void)extras.miniMapForTeam(Team(2), GameMode::Payload, PlayersInTeam::_3),
                 ArgumentOutOfRangeException);
}

TEST_F(DatabaseTest, RemappingFollowsTheGivenOrderAndReportsGaps) {
    // Takes a copy, because remapping changes the list that All() returns.
    const std::vector<Handle<AssetBase>> before = KestrumDB::All();
    // An object's position becomes its new id: the former number 2 moves to 1 and the former 1 to
    // 2. The null at index 0 is the reserved empty slot, while the one at index 3 is a real gap.
    std::vector<const AssetObject*> objects = {nullptr, &before[2]->AssetObject(), &before[1]->AssetObject(), nullptr};
    KestrumDB::RemapDatabase(objects);
    ASSERT_EQ(KestrumDB::All().size(), 4u);
    EXPECT_EQ(KestrumDB::FindAsset(1), before[2]);
    EXPECT_EQ(KestrumDB::FindAsset(2), before[1]);
    EXPECT_FALSE(KestrumDB::FindAsset(3));
    // Only index 3 is reported; it keeps its place in the list, so the numbers of the other
    // entries do not shift.
    EXPECT_THAT(takeErrors(), testing::ElementsAre("KestrumDB.RemapDatabase - failed to resolve asset with index 3"));

    ZipLineData stranger;
    stranger.guid = "no such guid";
    objects.push_back(&stranger);
    // An object whose guid has no wrapper stops the remapping with an exception, whereas a null is
    // merely logged.
    EXPECT_THAT(THROWN(KeyNotFoundException, KestrumDB::RemapDatabase(objects)), HasSubstr("no such guid"));
    takeErrors();
}

} // namespace
} // namespace game
