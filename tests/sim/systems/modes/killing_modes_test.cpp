/*
 * Checks how kills, respawns and the clock decide deathmatch and team deathmatch. Players 0 and 2
 * form one team against player 1, who stands to the right of player 0 while player 2 stays behind
 * the shooter. Kills come either from real shots or from damage applied directly, and the results
 * are read from the single match end event.
 */
#include "sim/systems/modes/mode_scenario.h"

namespace detrix {
namespace {

class KillingModes : public ModeScenario {
protected:
    KillingModes() {
        addPlayer({-10, 0});
        addPlayer({-5, 0}, Team::B);
        addPlayer({-15, 0});
    }

    int kills(int who) { return character(who).stats(f()).kills; }
    // One step advances the game clock by two, and an odd difference is rounded down.
    void stepToClock(int32_t clock) { step((clock - f().NumberGame()) / 2); }
};

TEST_F(KillingModes, DeathmatchEndsAtThePointsLimitAndThenSlowsDown) {
    edit(modes.deathmatch).pointsLimit = some<uint16_t>(2);
    start();
    shootDead(0, 1);
    ASSERT_TRUE(stepUntil([&] { return character(1).isAlive() && character(1).health.isAlive(); }));
    EXPECT_FALSE(hasEnded());
    // The respawn moved the victim to a spawn point, so it has to be put back in the line of fire.
    place(1, {-5, 0});
    shootDead(0, 1);
    step();
    EXPECT_EQ(kills(0), 2);
    EXPECT_EQ(ending().matchResultsForKestrum.players.size(), 3u);

    step(15);
    EXPECT_EQ(f().Global().timescale, 0.625_fp);
    step(30);
    EXPECT_EQ(f().Global().timescale, 1);
    EXPECT_EQ(events<EventMatchEnded>().size(), 1u);
}

TEST_F(KillingModes, ADeadCharacterRespawnsOnTimeAtTheNextPoint) {
    start();
    const uint8_t lastPoint = character(1).spawnerIdx;
    kill(1, some(1));
    // Killing oneself costs a kill instead of earning one.
    EXPECT_EQ(kills(1), -1);
    // The respawn is due 60 frames after the death, so at 58 one step is left.
    stepToClock(character(1).diedInFrame + 58);
    EXPECT_EQ(character(1).spawnState, SpawnState::Dead);
    step();
    EXPECT_EQ(character(1).spawnState, SpawnState::Spawning);
    EXPECT_EQ(character(1).health.hp, 100);
    EXPECT_EQ(character(1).incarnationNumber.number, 2);
    // The points are used in turn, and after index 2 comes 0 again.
    EXPECT_EQ(position(1), extras.spawnPoints[(lastPoint + 1) % 3].position + FPVector2(0, 1));
}

TEST_F(KillingModes, TheLeadingTeamWinsAtTheTimeLimit) {
    edit(modes.teamDeathMatch).matchTimeLimit = {Duration{200}};
    config.teamDeathmatch.points.kill._2v2 = {10, 4};
    start(GameMode::TeamDeathmatch);
    shootDead(0, 1);
    stepToClock(198);
    EXPECT_FALSE(hasEnded());
    step();

    const MatchResults results = ending().matchResults;
    EXPECT_EQ(results.teamA.score, 1);
    EXPECT_TRUE(results.isWinner(id(2)));
    EXPECT_FALSE(results.isWinner(id(1)));
    // The killer earns 10 points and the teammate 4, while the team's score rises by 1.
    EXPECT_EQ(results.getPlayerStats(id(0)).get().teamPoints, 10u);
    EXPECT_EQ(results.getPlayerStats(id(2)).get().teamPoints, 4u);
}

TEST_F(KillingModes, ALevelMatchEndsWithTheFirstLeadInOvertime) {
    edit(modes.teamDeathMatch).matchTimeLimit = {Duration{20}};
    start(GameMode::TeamDeathmatch);
    stepToClock(60);
    EXPECT_FALSE(hasEnded());
    // A team kill takes a point from the killer's own team, so -1 against 0 is the first lead.
    kill(2, some(0));
    step();
    EXPECT_EQ(teamScores(), std::pair(-1, 0));
    EXPECT_EQ(kills(0), -1);
    EXPECT_TRUE(ending().matchResults.isWinner(id(1)));
}

TEST_F(KillingModes, OvertimeRunsOutInADrawWhereTeamBCannotScore) {
    edit(modes.teamDeathMatch).matchTimeLimit = {Duration{20}};
    extras.kestrumConfigureable.teamBCanScore = false;
    start(GameMode::TeamDeathmatch);
    kill(0, some(1));
    EXPECT_EQ(kills(1), 1);
    ASSERT_TRUE(stepUntil([&] { return hasEnded(); }));
    EXPECT_EQ(f().NumberGame(), 20 + config.matchOvertimeLimit);
    EXPECT_TRUE(ending().matchResults.isDraw());
}

} // namespace
} // namespace detrix
