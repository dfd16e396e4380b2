/*
 * Covers the questions that match rules put to a Frame: limits, ties and winners, spawn points,
 * targets in range, item spawners and the final results. A test first adjusts the fixture's map
 * extras or config, then calls start() for a mode, spawns characters and sets the clock. A later
 * start() replaces the frame behind the fixture's pointer, so checks through *frame concern the
 * latest match.
 */
#include "sim/data/match/match_results.h"
#include "sim/data/match/technologies.h"
#include "sim/state/state_test.h"

namespace detrix {
namespace {

using testing::ElementsAre;
using FrameQueries = StateTest;

TEST_F(FrameQueries, TheDescriptionsLimitsGoBeforeTheMaps) {
    TeamDeathMatchSettings settings;
    settings.matchTimeLimit.limit = Duration(100);
    settings.pointsLimit = some(uint16_t{20});
    extras.kestrumConfigureable.gameModes.teamDeathMatch = some(settings);
    config.matchOvertimeLimit = Duration(40);

    // Zero in the match description means no limit, and it wins over the map's 100 frames and 20
    // points set above.
    start(GameMode::TeamDeathmatch, some(uint16_t{0}), some(Duration(0)));
    EXPECT_TRUE(frame->timeLimit().isNone());
    EXPECT_TRUE(frame->pointsLimit().isNone());

    Frame& f = start();
    EXPECT_EQ(f.pointsLimit().get(), 20);
    // The map's limit is 100 and the overtime 40. At 98 there are 2 frames left, at 100 the
    // overtime opens with its full 40, and at 140 nothing is left, which is when the limit counts
    // as hit.
    for (const auto& [clock, left] : {std::pair(98, 2), std::pair(100, 40), std::pair(140, 0)}) {
        setClock(clock);
        EXPECT_EQ(f.framesLeftInGame(), some(left));
        EXPECT_EQ(f.timeLimitHit(), left == 0);
    }
}

TEST_F(FrameQueries, TiesGoByKillsOrByTeamScore) {
    int32_t top = 0;
    Frame& f = start(GameMode::Deathmatch);
    spawn(1).stats(f).kills = 5;
    spawn(2).stats(f).kills = 3;
    EXPECT_FALSE(f.hasEqualScores(top));
    // Kills are now 5, 3 and 5: two share the top, so it is a tie, and top reports the shared
    // value 5.
    spawn(3).stats(f).kills = 5;
    EXPECT_TRUE(f.hasEqualScores(top));
    EXPECT_EQ(top, 5);

    // Neither match has any score yet, but the two modes answer differently: Defender never
    // reports a tie here, Payload reports 0 to 0 as one.
    EXPECT_FALSE(start(GameMode::Defender).hasEqualScores(top));
    EXPECT_TRUE(start(GameMode::Payload).hasEqualScores(top));
    extras.kestrumConfigureable.teamBCanScore = false;
    FrameExts::increaseTeamScore(*frame, Team::B, 5);
    // The team score stops at 32767, the largest 16-bit signed value, instead of wrapping to a
    // negative one.
    FrameExts::increaseTeamScore(*frame, Team::A, 40000);
    EXPECT_EQ(FrameExts::teamScore(*frame, Team::B), 0);
    EXPECT_FALSE(frame->hasEqualScores(top));
    EXPECT_EQ(top, 32767);
}

TEST_F(FrameQueries, AModeWithoutTeamsIsWonByHeadingItsRows) {
    // Plays a match of two, each given as kills and deaths, and tells whether participant 1 won
    // it.
    const auto play = [&](GameMode mode, std::pair<int16_t, uint16_t> mine, std::pair<int16_t, uint16_t> theirs) {
        Frame& f = start(mode);
        for (const auto& [participant, figures] : {std::pair(1, mine), std::pair(2, theirs)}) {
            PlayerStats& stats = spawn(participant).stats(f);
            stats.kills = figures.first;
            stats.deaths = figures.second;
            // Participant 2 leads on points throughout, so a winner picked by score would fail the
            // cases below.
            stats.score = FP(participant == 2 ? 50 : 0);
        }
        return FrameExts::wonWithoutTeams(f, id(1));
    };
    EXPECT_TRUE(play(GameMode::Deathmatch, {3, 0}, {2, 0})) << "more kills, fewer points";
    EXPECT_FALSE(play(GameMode::Deathmatch, {2, 1}, {2, 0})) << "equal kills, more deaths";
    EXPECT_TRUE(play(GameMode::Deathmatch, {2, 0}, {2, 1}));
    EXPECT_TRUE(play(GameMode::Deathmatch, {2, 0}, {2, 0})) << "a tie goes to the row shown first";
    // Asks about the frame of the last play, where both have 2 kills and no deaths: the second of
    // two tied rows has not won.
    EXPECT_FALSE(FrameExts::wonWithoutTeams(*frame, id(2)));
    EXPECT_FALSE(FrameExts::wonWithoutTeams(*frame, id(3))) << "no character";
    EXPECT_FALSE(play(GameMode::Defender, {3, 0}, {0, 0})) << "Defender is always lost";
    EXPECT_TRUE(play(GameMode::Tutorial, {0, 5}, {3, 0})) << "a tutorial is always won";
}

TEST_F(FrameQueries, AModeThatTheMapLacksIsLogged) {
    extras.kestrumConfigureable.gameModes.harvest = None;
    Frame& f = start(GameMode::Harvest);
    // The mode is Harvest, so the payload question is a plain no. The two queries together leave a
    // single error in the log.
    EXPECT_EQ(FrameExts::isPayload(f), nullptr);
    EXPECT_EQ(FrameExts::isHarvest(f), nullptr);
    EXPECT_THAT(log.errors(), ElementsAre("Harvest run on non-harvest map map!"));
    log.clear();
}

TEST_F(FrameQueries, SpawnPointsGoRoundAndAvoidEnemies) {
    config.character.spawnClosenessDistance = 2;
    for (int i = 0; i < 40; ++i) {
        // Points lie 10 apart along x. Points 0 to 3 belong to team A and the other 36 to team B,
        // which takes the list past index 32.
        extras.spawnPoints.push_back({.position = {10 * i, 0}, .team = some(i < 4 ? Team::A : Team::B)});
    }
    Frame& f = start();
    for (int i = 0; i < 4; ++i) f.Global().spawnPointEnabled.Set(i);
    // It follows the set in memory, where an unchecked index 32 would find it.
    f.Global().staticColliderEnabled.Set(0);
    const auto after = [&](uint8_t last) { return FrameExts::findSpawnPoint(f, Team::A, some(last)).index; };

    // The enemy at x 22 is exactly 2 from point 2 at x 20, which is close enough to block it. The
    // ally standing right on point 3 blocks nothing.
    spawn(3, Team::B, {22, 0});
    spawn(1, Team::A, {30, 0});
    EXPECT_EQ(after(0), 1);
    // The search starts after the last point used: from 1 it skips the blocked 2 and takes 3, and
    // from 3 it wraps round to 0.
    EXPECT_EQ(after(1), 3);
    EXPECT_EQ(after(3), 0);

    // Enemies now stand on points 0 and 1 as well, so 3 is the one enabled point of team A that is
    // still clear.
    for (const int x : {0, 10}) spawn(4, Team::B, {x, 0});
    EXPECT_EQ(FrameExts::findSpawnPoint(f, Team::A, None).index, 3);
    EXPECT_NE(f.Global().rngSpawnPoints, RNGSession());
    f.Global().spawnPointEnabled.Clear(3);
    // With 3 disabled, the remaining points 0, 1 and 2 all have an enemy near. The search then
    // ignores closeness and takes the next enabled point after 1 rather than failing.
    EXPECT_EQ(after(1), 2);

    // None of team B's points is enabled. Point 32 is one of them, so reading past the enabled set
    // would hit the collider bit set above and find a point instead of throwing.
    EXPECT_THAT([&] { FrameExts::findSpawnPoint(f, Team::B, None); },
                testing::ThrowsMessage<Exception>(
                    testing::StrEq("There should be at least one enabled spawn point in the map for team=B!")));
    f.Global().spawnPointEnabled.ClearAll();
    EXPECT_THAT([&] { FrameExts::findSpawnPoint(f, None, None); },
                testing::ThrowsMessage<Exception>(
                    testing::StrEq("There should be at least one enabled spawn point in the map for team=no team!")));
}

TEST_F(FrameQueries, RangeTestsSeeOnlyEnemiesThatCanBeHit) {
    Frame& f = start(GameMode::Defender);
    const Character& you = spawn(1, Team::A);
    buildTurret(spawn(2, Team::A, {1, 0}));
    Character& enemy = spawn(3, Team::B, {3, 0});
    // The range is compared with the squared distance: the enemy is 3 away, so 9 reaches it and 8
    // does not. The optional least range is squared too.
    EXPECT_TRUE(f.anyEnemyCharactersInRange(you, 9));
    EXPECT_FALSE(f.anyEnemyCharactersInRange(you, 8));
    EXPECT_FALSE(f.anyEnemyCharactersInRange(you, 99, some(FP(10))));
    EXPECT_TRUE(f.anyEnemyCharactersInRange(you, 99, some(FP(9)))) << "at the least range";
    // A character that is inside another cannot be hit and drops out, though its position has not
    // changed.
    enemy.ability.insideOfCharacter = you.entityRef();
    EXPECT_FALSE(f.anyEnemyCharactersInRange(you, 9));

    // The turret built so far belongs to a teammate, so even a large range finds none.
    EXPECT_FALSE(f.anyEnemyTurretsInRange(you, 99));
    AnchorableBody& body = *buildTurret(enemy, {0, 2}).anchorableBodyOut(f);
    EXPECT_TRUE(f.anyEnemyTurretsInRange(you, 4));
    // A turret whose body has no health left no longer counts as a target, though it still stands
    // there.
    body.health.hp = 0;
    EXPECT_FALSE(f.anyEnemyTurretsInRange(you, 4));

    Mob& mob = *f.CreateMob();
    mob.dynamicBody.initDynamic(DynamicShape::createCircle(1), 1);
    mob.dynamicBody.layer = Layers::MOBS;
    mob.health.hp = 1;
    // This range is a plain radius and the mob's size counts: the reach is 2.5 plus the circle's
    // 1, so a distance of 3 is found and 4 is not.
    EXPECT_TRUE(f.anyMobsInRange({3, 0}, 2.5_fp));
    EXPECT_FALSE(f.anyMobsInRange({4, 0}, 2.5_fp));
}

TEST_F(FrameQueries, AnOverrideDestroysOnlyTheSpawnersOwnItems) {
    Frame& f = start();
    Item& own = *f.CreateItem();
    own.sourceRef = ItemSourceReference::itemSpawner(2);
    // Comes from a shooter rather than spawner 2, so it must survive the override.
    f.CreateItem()->sourceRef = ItemSourceReference::shooter({.character = {2, 2}});
    setClock(50);
    f.setItemSpawnerItemOverrideAndDestroyPreviousItems(f.Global().itemSpawnerState[2], {}, 2);
    EXPECT_TRUE(own.wasDestroyed);
    EXPECT_EQ(f.GetAllItems().count(), 1);
    // The removal is also reported as an item collected event that names the destroyed item.
    EXPECT_EQ(f.Events().all<EventItemCollected>().at(0).collected, own.entityRef());
    // The next spawn is due in the current frame, so the new item does not wait out an interval.
    EXPECT_EQ(f.Global().itemSpawnerState[2].nextSpawnFrame, 50);
}

TEST_F(FrameQueries, ResultsListValidatedUsersByTeamAndEveryoneForDisplay) {
    Frame& f = start();
    beginTick(1, true, {{0, joinData(3, 1)}, {1, joinData(1, 2)}});
    f.UpdatePlayerData();
    // Both slots hold join data, but only slot 0 is validated. That bit decides who enters the
    // results.
    f.Global().runtimePlayerDataValidated.Set(0);
    Character& validated = spawn(3, Team::B);
    validated.type.assignPlayer(0);
    validated.createdInFrame = 10;
    Character& unvalidated = spawn(1, Team::A);
    unvalidated.type.assignPlayer(1);
    spawn(4, Team::B);
    f.Global().teamBScore = 3;
    setClock(110);

    PlayerStats& stats = validated.stats(f);
    stats.score = 2.5_fp;
    // Damage earns half as much experience, and the two pistol entries add up: 3 + 2 and 5 both
    // give 2.5.
    for (const auto& [weapon, damage] : {std::pair(&pistol, 3), std::pair(&rifle, 5), std::pair(&pistol, 2)}) {
        stats.addWeaponXP(*weapon, damage, Technologies::empty());
    }
    for (const RangedWeaponData* weapon : {&pistol, &rifle}) {
        unvalidated.stats(f).addWeaponXP(*weapon, 6, Technologies::empty());
    }

    const auto [results, shown] = f.createMatchResults();
    EXPECT_EQ(results.teamB.score, 3);
    // Team A's one character is unvalidated and the second one on team B is a bot, so the single
    // entry is user 3.
    EXPECT_EQ(results.teamA.map.size(), 0);
    EXPECT_EQ(results.teamB.map.size(), 1);
    const MatchResults::PlayerStats& player = results.teamB.map.at(id(3));
    EXPECT_EQ(player.teamPoints, 3);
    // Created in frame 10 and asked at 110, hence 100 frames.
    EXPECT_EQ(player.timeInMatch.frames, 100);
    // The experience of 2.5 is rounded up to 3 in the results.
    EXPECT_EQ(player.weaponXPs.map.at("pistol"), 3);

    // The list for display leaves nobody out: validated, unvalidated and bot are all in it.
    EXPECT_EQ(shown.players.size(), 3);
    EXPECT_TRUE(shown.players.at(id(4)).isBot);
    EXPECT_TRUE(shown.players.at(id(4)).maybeWeaponWithMaxXp.isNone());
    // Both have 2.5, but the leader's is remembered as 2.
    EXPECT_EQ(shown.players.at(id(3)).maybeWeaponWithMaxXp.get().guid, "rifle");
    // Both weapons have 3 here, a whole number that loses nothing when remembered, so the second
    // is not greater and the first stays.
    EXPECT_EQ(shown.players.at(id(1)).maybeWeaponWithMaxXp.get().guid, "pistol") << "a tie keeps the first";

    // A validated user without a team fits neither team's map and is left out of both.
    validated.team = None;
    const auto [withoutTeam, _] = f.createMatchResults();
    EXPECT_EQ(withoutTeam.teamA.map.size() + withoutTeam.teamB.map.size(), 0u);
}

} // namespace
} // namespace detrix
