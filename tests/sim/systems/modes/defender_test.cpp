/*
 * Runs the defender mode in the shared arena with one player and checks its waves, core, coins and
 * flyer paths. Each test changes settings first, then calls start and steps the simulation. The
 * helpers wait for a living mob and then either report its death or let it walk on to the core.
 */
#include "sim/data/assets/mob_data.h"
#include "sim/data/assets/randomness_tables.h"
#include "sim/systems/modes/defender_system.h"
#include "sim/systems/modes/mode_scenario.h"

namespace detrix {
namespace {

using testing::ElementsAre;

class Defender : public ModeScenario {
protected:
    Defender() { addPlayer({22, 0}); }

    const DefenderState& state() { return f().Global().gameModeState.defender(); }
    Mob* mob() {
        return f().GetAllMobs().find([](const Mob&) { return true; });
    }
    void awaitMob() {
        ASSERT_TRUE(stepUntil([&] { return mob() != nullptr; }));
    }

    void killNextMob() {
        awaitMob();
        // Raises the death signal directly, so the mob's health plays no part.
        f().Signals().MobDied(*mob(), MobDeathType::Normal);
    }

    void letNextMobReachTheCore() {
        awaitMob();
        // Sixty steps are two seconds, enough at speed 4 for the 4 units from x = 30 to the core
        // at x = 26.
        ASSERT_TRUE(stepUntil([&] { return mob() == nullptr; }, 60));
    }

    MobSpawner& spawner() { return extras.mobSpawners.front(); }
};

TEST_F(Defender, MobsThatReachTheCoreEndTheMatchButTimeDoesNot) {
    edit(modes.defender).matchTimeLimit = {Duration{10}};
    config.matchOvertimeLimit = {};
    asset<MobData>("walker").speed = 4;
    start(GameMode::Defender);
    letNextMobReachTheCore();
    // The core starts at 8 and a walker takes 5, so the first leaves 3 and the second -2, which
    // ends the match.
    EXPECT_EQ(state().coreHP, 3);
    EXPECT_FALSE(hasEnded());
    letNextMobReachTheCore();
    EXPECT_EQ(state().coreHP, -2);
    EXPECT_EQ(state().waveIndex, 1);
    EXPECT_EQ(countItems("coin1"), 0);
    EXPECT_EQ(ending().matchResultsForKestrum.players.size(), 1u);
}

TEST_F(Defender, KilledMobsDropCoinsThatTheNextWaveBanks) {
    edit(modes.defender).pauseBetweenWavesTime = Duration{300};
    start(GameMode::Defender);
    step(100);
    EXPECT_EQ(state().nextWaveAt, neverFrame);
    killNextMob();
    // The walker is worth 7, paid out as 5 + 1 + 1.
    EXPECT_EQ(countItems("coin5"), 1);
    EXPECT_EQ(countItems("coin1"), 2);

    step(30);
    walkTo(0, 40);
    const FP collected = score(0);
    EXPECT_GE(collected, 7);
    awaitMob();
    EXPECT_THAT(teamEvents(), ElementsAre(TeamEventType::WaveStarted));
    EXPECT_EQ(character(0).stats(f()).counter1, collected.asInt());
    EXPECT_EQ(score(0), 0);
}

TEST_F(Defender, WavesRunTheirSubWavesAndRepeatOneLevelHigher) {
    const MobSpawner::SubWave one = spawner().waves[0].subWaves[0];
    spawner().waves.push_back({{one, one}});
    extras.mobSpawners.push_back(spawner());
    // This copy stays idle with a single player; mobs from it would upset the sequence below.
    extras.mobSpawners.back().kestrum.minPlayers = 2;
    start(GameMode::Defender);

    std::vector<std::tuple<int, int, int>> waveLevelAndHp;
    for (int count = 0; count < 4; ++count) {
        awaitMob();
        waveLevelAndHp.emplace_back(state().waveIndex, mob()->level, mob()->health.hp);
        killNextMob();
    }
    // Wave 1 shows up twice for its two subwaves. Index 2 is past the last wave, so wave 0 runs
    // again at level 1 with 50 hp.
    EXPECT_EQ(waveLevelAndHp, (decltype(waveLevelAndHp){{0, 0, 25}, {1, 0, 25}, {1, 0, 25}, {2, 1, 50}}));
}

TEST_F(Defender, ADeathCostsCoins) {
    start(GameMode::Defender);
    // Half the coins are lost, within the limits of 1 and 10: 7.875 loses a whole 4, 0.5 cannot
    // pay the minimum and loses nothing, and 100 loses 10 instead of 50.
    const std::pair<FP, FP> beforeAndAfter[] = {{7.875_fp, 3.875_fp}, {0.5_fp, 0.5_fp}, {100, 90}};
    for (const auto& [before, after] : beforeAndAfter) {
        character(0).stats(f()).score = before;
        f().Signals().CharacterDied(character(0));
        EXPECT_EQ(score(0), after);
    }
    EXPECT_EQ(countItems("coin1"), 4);
    EXPECT_EQ(countItems("coin5"), 2);
}

TEST_F(Defender, AFlyerNeedsAPath) {
    spawner().waves[0].subWaves[0].table = &asset<MobSpawnerMobWeightsTable>("flyers");
    expectError("Spawner wanted to spawn a MobDataFlyer mob, but it did not have any possible paths");
    start(GameMode::Defender);
    step(20);
    ASSERT_EQ(mob(), nullptr);

    GameModeDefenderSystem& system = *f().FindSystem<GameModeDefenderSystem>();
    const auto& flyers = asset<MobSpawnerMobWeightsTable>("flyers");
    EXPECT_EQ(system.spawnMobs(f(), {.position = {-5, 5}}, flyers), 1);
    EXPECT_EQ(mob()->typeState.flyer().target(f()), FPVector2(0, 5));
    EXPECT_EQ(system.spawnMobs(f(), {.position = {-5, 5}}, flyers), 0);
}

} // namespace
} // namespace detrix
